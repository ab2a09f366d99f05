/*
 * Tests the loading shutter that covers the screen: closing and opening over time, the progress
 * display and the background pictures. Pictures go through a fake whose loads, unloads and waiting
 * callbacks are kept in a shared log, so a test decides when one arrives. Close and Open start a
 * transition, and Settle lets it finish before the end state is checked. Several tests interrupt a
 * transition after a few frames, or deliver a picture late, to check that the newest request wins.
 */
#include "ui/shutter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/label.h"
#include "tests/ui/ui_fixture.h"

namespace folio::UI {
namespace {

// Background pictures that arrive when the test says so, with every load and unload counted.
struct PictureLog {
    std::vector<std::string> loads;
    std::vector<std::string> unloads;
    std::map<std::string, std::function<void(std::shared_ptr<const Engine::Sprite>)>> pending;
    void Arrive(const std::string& url) {
        // Calls a copy, so a load that replaces the entry meanwhile cannot destroy the running
        // function. The url must have been loaded before, or at throws.
        auto callback = pending.at(url);
        callback(std::make_shared<Engine::Sprite>(Engine::Sprite{url, {4, 4}, nullptr}));
    }
};

class FakePicture final : public IUrlPicture {
public:
    FakePicture(std::shared_ptr<PictureLog> log, std::string url) : log_(std::move(log)), url_(std::move(url)) {}
    void Load(std::function<void(std::shared_ptr<const Engine::Sprite>)> onLoad) override {
        log_->loads.push_back(url_);
        log_->pending[url_] = std::move(onLoad);
    }
    // Leaves the waiting callback in the log, so a picture can still arrive after its unload and
    // the shutter itself has to ignore it.
    void Unload() override { log_->unloads.push_back(url_); }

private:
    // Shared: the shutter unloads its picture when the world goes, after the fixture's fields.
    std::shared_ptr<PictureLog> log_;
    std::string url_;
};

class ShutterTest : public testing::UiFixture {
protected:
    std::shared_ptr<PictureLog> log = std::make_shared<PictureLog>();
    PictureLog& pictures = *log;
    Shutter& shutter = BuildShutter(canvasObject, skin, [log = log](const std::string& url) {
        return std::make_unique<FakePicture>(log, url);
    });
    int closedEvents = 0;
    void CountClosed() {
        shutter.onClosed.Add([this] { ++closedEvents; });
    }
    bool up() const { return shutter.sceneObject().activeSelf(); }
    // Counts a disabled image as no background; otherwise the sprite's name is the url it came
    // from.
    std::string background() const {
        return shutter.backImg->sprite && shutter.backImg->enabled() ? shutter.backImg->sprite->name : "";
    }
};

TEST_F(ShutterTest, ClosingFiresOnClosedOnceAndLateListenersWaitForTheNextClosing) {
    CountClosed();
    shutter.Close("Loading", true);
    EXPECT_TRUE(up());
    EXPECT_TRUE(shutter.loadingSpinner->activeSelf());
    EXPECT_EQ(shutter.tooltipText->text(), "Loading");
    EXPECT_FALSE(shutter.isClosed());
    Settle();
    EXPECT_TRUE(shutter.isClosed());
    EXPECT_EQ(closedEvents, 1);
    CountClosed();  // added after the closing: waits
    Settle();
    EXPECT_EQ(closedEvents, 1);
    shutter.Open();
    EXPECT_FALSE(shutter.isClosed());
    Settle();
    EXPECT_FALSE(up());
    shutter.Close("Again", false);
    EXPECT_FALSE(shutter.loadingSpinner->activeSelf());
    Settle();
    // Two listeners have been added and two closings finished, each firing one. Had the first
    // listener stayed on after its closing, this would be 3.
    EXPECT_EQ(closedEvents, 2);
    EXPECT_TRUE(shutter.isClosed());
}

TEST_F(ShutterTest, ProgressIsClampedAndShownAsAPercentage) {
    struct Case {
        float value;
        float fill;
        const char* text;
    };
    // The fill is limited to 0 to 1 before the text is made, with two decimals. NaN passes no
    // ordinary comparison, so it needs its own path to 0.
    const Case cases[] = {
        {0.1234f, 0.1234f, "12.34 %"},
        {0.42f, 0.42f, "42.00 %"},
        {1.5f, 1, "100.00 %"},
        {-0.2f, 0, "0.00 %"},
        {std::numeric_limits<float>::quiet_NaN(), 0, "0.00 %"},
    };
    for (const Case& c : cases) {
        shutter.SetProgress(c.value);
        EXPECT_FLOAT_EQ(shutter.progressBar->fillAmount(), c.fill) << c.text;
        EXPECT_EQ(shutter.progressText->text(), c.text);
    }
    shutter.SetProgress(0.5f);
    shutter.Close("x", false);
    EXPECT_EQ(shutter.progressText->text(), "0.00 %");
}

TEST_F(ShutterTest, OpeningDuringAClosingMarksNothingClosedAndClosingDuringAnOpeningStaysUp) {
    CountClosed();
    shutter.Close("x", false);
    Frames(5, DT);
    shutter.Open();
    Settle();
    EXPECT_FALSE(shutter.isClosed());
    EXPECT_EQ(closedEvents, 0);
    EXPECT_FALSE(up());

    // The listener from the top of the test did not fire in the interrupted closing and is still
    // waiting, so this completed one brings the count to 1.
    shutter.Close("x", false);
    Settle();
    EXPECT_EQ(closedEvents, 1);
    shutter.Open();
    Frames(5, DT);
    shutter.Close("y", false);  // the opening's end must not take the shutter down
    Settle();
    EXPECT_TRUE(up());
    EXPECT_TRUE(shutter.isClosed());
}

TEST_F(ShutterTest, BackgroundsLoadUnloadAndLateArrivalsAreNotShown) {
    shutter.Close("x", "http://pics/a.png");
    EXPECT_EQ(pictures.loads, std::vector<std::string>{"http://pics/a.png"});
    pictures.Arrive("http://pics/a.png");
    EXPECT_EQ(background(), "http://pics/a.png");

    // The old picture is dropped as soon as another is asked for, which leaves the background
    // empty until the new one arrives.
    shutter.UpdateInfo("y", "http://pics/b.png", nullptr);
    EXPECT_EQ(pictures.unloads, std::vector<std::string>{"http://pics/a.png"});
    EXPECT_EQ(background(), "");
    EXPECT_EQ(shutter.tooltipText->text(), "y");
    shutter.SetImage("http://pics/c.png");
    EXPECT_EQ(pictures.unloads, (std::vector<std::string>{"http://pics/a.png", "http://pics/b.png"}));
    pictures.Arrive("http://pics/b.png");  // replaced before it came
    EXPECT_EQ(background(), "");
    pictures.Arrive("http://pics/c.png");
    EXPECT_EQ(background(), "http://pics/c.png");

    shutter.Open();
    Settle();
    EXPECT_FALSE(up());
    EXPECT_EQ(pictures.unloads.back(), "http://pics/c.png");  // dropped when the shutter went
    EXPECT_EQ(background(), "");
    // Nothing is covered now, so the url is not even requested: loads and unloads both stay at a,
    // b and c.
    shutter.SetImage("http://pics/d.png");  // not while open
    EXPECT_EQ(pictures.loads.size(), 3u);
    EXPECT_EQ(pictures.unloads.size(), 3u);
}

TEST_F(ShutterTest, AnUprightBackgroundIsShownAsGiven) {
    auto upright = std::make_shared<Engine::Sprite>(Engine::Sprite{"upright", {9, 16}, nullptr});
    // The upright sprite is there at once, without an arrival, and the url is still loaded beside
    // it.
    shutter.Close("x", "http://pics/a.png", upright);
    EXPECT_EQ(shutter.backVertImg->sprite, upright);
    EXPECT_TRUE(shutter.backVertImg->enabled());
    EXPECT_EQ(pictures.loads.size(), 1u);
}

}  // namespace
}  // namespace folio::UI

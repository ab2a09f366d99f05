// The resource panel on the real gems and keys (a fake clock for the keys' timers): the
// visibility stack, counts, countdowns, preview, unlimited keys and the flying icons.

#include <gtest/gtest.h>

#include "engine/canvas_group.h"
#include "engine/label.h"
#include "engine/scene_object.h"
#include "loading/pool.h"
#include "menu/countdown_text.h"
#include "menu/fly_particle.h"
#include "menu/resource_icon.h"
#include "menu/resources_panel.h"
#include "tests/support/fake_clock.h"
#include "tests/ui/ui_fixture.h"
#include "ui/animated_object.h"
#include "ui/animation_modifiers.h"
#include "ui/build.h"
#include "user/gems_resource.h"
#include "user/keys_resource.h"

namespace folio::testing {
namespace {

using namespace std::chrono_literals;
using Menu::UI::ResourceIcon;

// The resources outlive the scene, as the user storage does.
struct Resources {
    FakeClock clock;
    User::GemsResource gems;
    User::KeysResource keys{clock};
};

// Bases are built in the order listed and destroyed in reverse, so naming Resources first keeps
// the gems and keys alive until the scene of UiFixture is gone.
class PanelTest : public Resources, public UiFixture {
protected:
    PanelTest() {
        // A fixed seed makes the random part of the wave motion the same on every run.
        Animation::Modifiers::WaveMotion::SeedRandom(7);
        parts = Menu::UI::BuildResourcesPanel(canvasObject, skin, gems, keys, pool);
        panel = parts.panel;
        Frames(1, DT);
    }
    ResourceIcon& Gems() { return *panel->gemsIconView; }
    ResourceIcon& Keys() { return *panel->keysIconView; }
    // Keys from a user record: `count` of `max`, the next one in `left` seconds.
    void KeysRecord(int32_t count, int32_t max, int32_t left, int32_t infiniteSeconds = 0) {
        std::vector<std::shared_ptr<Server::ResourceModifier>> mods;
        if (infiniteSeconds > 0) {
            mods.push_back(std::make_shared<Server::InfiniteModifier>(infiniteSeconds));
        }
        // Update takes the seconds left before the maximum, the reverse of this helper's own
        // parameters. Without unlimited seconds the modifier list stays empty, which makes an
        // ordinary record.
        keys.Update(count, left, 1700, max, mods);
    }
    // Counts the object itself and everything below it: an object with two childless children
    // gives 3.
    static size_t CountObjects(const Engine::SceneObject& o) {
        size_t n = 1;
        for (size_t i = 0; i < o.childCount(); ++i) {
            n += CountObjects(o.GetChild(i));
        }
        return n;
    }
    // Adds up the trees of all root objects, so comparing two calls shows whether anything was
    // created in between.
    size_t ObjectsInScene() const {
        size_t n = 0;
        for (size_t i = 0; i < scene.rootCount(); ++i) {
            n += CountObjects(scene.GetRoot(i));
        }
        return n;
    }
    float Alpha(ResourceIcon& icon) { return icon.sceneObject().GetComponent<Engine::CanvasGroup>()->alpha(); }

    Engine::SceneObject& poolObject = scene.CreateObject("Pool");
    // Must be ready before the constructor body runs, since the panel is built with it.
    Loading::Pool& pool = poolObject.AddComponent<Loading::Pool>();
    Menu::UI::ResourcesPanelParts parts;
    Menu::UI::ResourcesPanel* panel = nullptr;
};

TEST(CountdownText, WholeUnits) {
    using std::chrono::hours;
    using std::chrono::minutes;
    using std::chrono::seconds;
    struct Case {
        std::chrono::system_clock::duration left;
        const char* panel;
        const char* minutesSeconds;
    };
    // The panel text changes its units with size: more than a day gives days, an hour or more
    // gives hours and minutes, less gives minutes and seconds. So 65 minutes read "01:05" on the
    // panel but "65:00" in the other format, which never carries into hours. Exactly 24 hours
    // still count as hours, part seconds are dropped and a time already past reads as zero.
    const Case cases[] = {
        {hours(26), "time 1 days", "1560:00"},  // the key itself: no text table here
        {hours(24), "24:00", "1440:00"},
        {hours(1) + minutes(5), "01:05", "65:00"},
        {minutes(59) + seconds(59), "59:59", "59:59"},
        {seconds(59), "00:59", "00:59"},
        {std::chrono::milliseconds(900), "00:00", "00:00"},
        {seconds(-30), "00:00", "00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Menu::UI::ResourceCountdown(c.left), c.panel);
        EXPECT_EQ(Menu::UI::MinutesSeconds(c.left), c.minutesSeconds);
    }
}

TEST_F(PanelTest, VisibilityIsAStackEveryChangeUndoneByOnePop) {
    struct Step {
        const char* op;  // "show", "hide", "pop"
        // The state expected straight after this step.
        bool shown;
    };
    struct Case {
        const char* name;
        bool start;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"show on shown, pop: stays shown", true, {{"show", true}, {"pop", true}}},
        {"hide then pop shows again", true, {{"hide", false}, {"pop", true}}},
        {"nested", false, {{"show", true}, {"hide", false}, {"show", true}, {"pop", false}, {"pop", true}, {"pop", false}}},
        {"pop on an empty stack changes nothing", false, {{"pop", false}, {"show", true}, {"pop", false}, {"pop", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceIcon& icon = Keys();
        // All cases share one icon, so pushes left by the case before must go first: "show on
        // shown" ends with its starting push still on the stack.
        while (icon.stackDepth() > 0) {
            icon.PopState();
        }
        ASSERT_FALSE(icon.isShowed()) << "every push undone";
        // A shown start is itself a push, so in the first case two entries are on the stack and
        // one pop still leaves the icon shown. In "nested", three pushes (show, hide, show) are
        // undone one by one: back to hide, back to show, then empty, which means hidden.
        if (c.start) {
            icon.ChangeState(true);
        }
        for (const Step& step : c.steps) {
            if (std::string_view(step.op) == "pop") {
                icon.PopState();
            } else {
                icon.ChangeState(std::string_view(step.op) == "show");
            }
            EXPECT_EQ(icon.isShowed(), step.shown) << step.op;
        }
        // isShowed changes at once, but the alpha follows only as the animation runs, so it is
        // checked after settling.
        Settle();
        EXPECT_FLOAT_EQ(Alpha(icon), icon.isShowed() ? 1.0f : 0.0f) << "the animation ends in the state";
    }
}

TEST_F(PanelTest, ThePanelPushesAndPopsBothIcons) {
    EXPECT_FALSE(Gems().isShowed());
    EXPECT_FALSE(Keys().isShowed());
    // Each panel call pushes one entry on both icons. After three calls the gems hold show, hide,
    // show and the keys show, show, hide; two pops return both to the first show and the third
    // empties the stacks.
    panel->SetStateAll(true);
    panel->KeysOnly();
    EXPECT_FALSE(Gems().isShowed());
    EXPECT_TRUE(Keys().isShowed());
    panel->GemsOnly();
    EXPECT_TRUE(Gems().isShowed());
    EXPECT_FALSE(Keys().isShowed());
    panel->PopStateAll();
    panel->PopStateAll();
    EXPECT_TRUE(Gems().isShowed() && Keys().isShowed());
    panel->PopStateAll();
    Settle();
    EXPECT_FALSE(Gems().isShowed() || Keys().isShowed());
    EXPECT_FLOAT_EQ(Alpha(Gems()), 0);
}

TEST_F(PanelTest, CountsFollowTheResourcesUnlessPreviewFreezesThem) {
    panel->SetStateAll(true);
    // The label is capped at five digits, so 123456 reads "99999".
    gems.Update(123456, {});
    EXPECT_EQ(Gems().countText->text(), "99999");
    gems.Update(40, {});
    EXPECT_EQ(Gems().countText->text(), "40");
    Gems().SetPreview(true);
    gems.Update(90, {});
    EXPECT_EQ(Gems().countText->text(), "40") << "frozen while a reward is on its way";
    // Leaving preview refreshes the label from the resource's present count, without another
    // Update.
    Gems().SetPreview(false);
    EXPECT_EQ(Gems().countText->text(), "90");
    EXPECT_FALSE(Gems().timerShown()) << "gems have no countdown";
}

TEST_F(PanelTest, TheKeysCountdownShowsWhileKeysAreMissingAndTicksOnceASecond) {
    panel->SetStateAll(true);
    // 3900 seconds are 1 hour and 5 minutes, hence "01:05" in hours and minutes.
    KeysRecord(1, 2, 3900);
    EXPECT_TRUE(Keys().timerShown());
    EXPECT_TRUE(Keys().timerRunning());
    // The same count: no refresh, the next tick of the countdown shows the record's time.
    Frames(61, DT);
    EXPECT_EQ(Keys().timerText->text(), "01:05");
    // The time left comes from the fake clock, while the ticks come from frames, so the two are
    // moved separately. 3900 - 3840 leaves 60 seconds, and the next tick shows "01:00", now in
    // minutes and seconds.
    clock.Advance(3840s);
    Frames(30, DT);
    EXPECT_EQ(Keys().timerText->text(), "01:05") << "not before a second of frames";
    Frames(31, DT);
    EXPECT_EQ(Keys().timerText->text(), "01:00");
    // Full: the countdown hides and stops.
    KeysRecord(2, 2, 0);
    EXPECT_FALSE(Keys().timerShown());
    EXPECT_FALSE(Keys().timerRunning());
    Settle();
    EXPECT_FLOAT_EQ(Keys().timerAO->sceneObject().GetComponent<Engine::CanvasGroup>()->alpha(), 0);
}

TEST_F(PanelTest, UnlimitedKeysShowTheMarkAndCountDownTheirEnd) {
    panel->SetStateAll(true);
    // 26 hours are past the one-day limit, so the countdown is in days.
    KeysRecord(2, 2, 0, 26 * 3600);
    EXPECT_TRUE(Keys().infiniteMark->activeSelf());
    EXPECT_TRUE(Keys().timerShown()) << "counting down the unlimited time even with full keys";
    EXPECT_EQ(Keys().timerText->text(), "time 1 days");
    // A record without the modifier ends it without an event: the next tick notices.
    KeysRecord(2, 2, 0);
    Frames(61, DT);
    EXPECT_FALSE(Keys().infiniteMark->activeSelf());
    EXPECT_FALSE(Keys().timerShown());
}

TEST_F(PanelTest, ReEnablingBindsOnceAndKeepsTheCountdown) {
    panel->SetStateAll(true);
    KeysRecord(0, 2, 600);
    // Several rounds make a repeated binding add up: if each enable subscribed again, the single
    // gems update below would cause more than one refresh.
    for (int i = 0; i < 5; ++i) {
        panel->sceneObject().SetActive(false);
        panel->sceneObject().SetActive(true);
    }
    EXPECT_TRUE(Keys().timerRunning()) << "the countdown after re-enabling";
    EXPECT_EQ(Keys().timerText->text(), "10:00");
    const int before = Gems().refreshCount();
    gems.Update(7, {});
    EXPECT_EQ(Gems().refreshCount(), before + 1) << "one refresh per change after many enables";
    // 600 - 60 leaves 540 seconds, which is "09:00".
    clock.Advance(60s);
    Frames(61, DT);
    EXPECT_EQ(Keys().timerText->text(), "09:00");
}

TEST_F(PanelTest, AFlightLandsAtItsTimeReturnsToThePoolAndCallsBackOnce) {
    panel->SetStateAll(true);
    Settle();
    Engine::SceneObject& target = UI::Build::Place(canvasObject, "Target", 300, 900, 100, 100);
    int landed = 0;
    Gems().CreateFlyParticle(target.rectTransform(), false, 0.5f, [&] { ++landed; });
    EXPECT_EQ(pool.idleCount(*parts.gemFly), 0u);
    // 29 frames stop just short of the half second and two more pass it, so the landing is caught
    // between the two checks.
    Frames(29, DT);
    EXPECT_EQ(landed, 0) << "still flying before 0.5 s";
    Frames(2, DT);
    EXPECT_EQ(landed, 1);
    EXPECT_EQ(pool.idleCount(*parts.gemFly), 1u) << "back in the pool";
    Settle();
    EXPECT_EQ(landed, 1) << "once";

    // From a warm pool: the same object again, no new one.
    const size_t objectsBefore = ObjectsInScene();
    Gems().CreateFlyParticle(target.rectTransform(), true, 0.25f, [&] { ++landed; });
    EXPECT_EQ(pool.idleCount(*parts.gemFly), 0u);
    EXPECT_EQ(ObjectsInScene(), objectsBefore) << "no scene object made";
    Settle();
    EXPECT_EQ(landed, 2);

    // A flight whose receiver goes away ends without calling it.
    Engine::SceneObject& gone = UI::Build::Place(canvasObject, "Gone", 100, 900, 100, 100);
    Gems().CreateFlyParticle(gone.rectTransform(), false, 0.5f, [&] { ++landed; });
    // The target goes while the particle is still in the air. The callback must not run, so
    // `landed` stays at 2, yet the particle still has to come back to the pool.
    gone.Destroy();
    Settle();
    EXPECT_EQ(landed, 2);
    EXPECT_EQ(pool.idleCount(*parts.gemFly), 1u);
}

}  // namespace
}  // namespace folio::testing

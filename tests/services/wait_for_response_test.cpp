/*
 * Tests the component that polls wait handles and reports whether something is waiting and with
 * what words, together with the panel that displays it. Handles are given at construction,
 * directly or through a container, or added at run time. The first waiting handle that has a text
 * supplies the words, which are translated before a change is raised to listeners. Tests alter the
 * handles' fields, run a few frames, and compare the component, the raised events and the panel.
 */
#include "services/wait_for_response.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/label.h"
#include "tests/ui/ui_fixture.h"
#include "ui/wait_for_response_panel.h"
#include "user/local.h"

namespace folio::Common {
namespace {

class Handle final : public Server::IWaitHandle {
public:
    // A null text is none.
    Handle(bool waiting, const char* words) : wait(waiting) {
        // Assigning a null pointer to a std::string is undefined, so null leaves `say` without a
        // value. That differs from "", which is a text that happens to be empty.
        if (words != nullptr) {
            say = words;
        }
    }
    bool NeedToWait() override { return wait; }
    std::optional<std::string> text() const override { return say; }
    bool wait;
    std::optional<std::string> say;
};

class Container final : public Server::IWaitHandleContainer {
public:
    // Hands out the same handle each time, so a field changed by a test is seen at the next poll.
    Server::IWaitHandle& GetWaitHandle() override { return handle; }
    Handle handle{false, nullptr};
};

class NoRequests final : public Server::IRequestSender {
public:
    std::shared_ptr<Server::IProgressHandle> SendRequest(std::string, Server::RequestParameters,
                                                         Server::OnResponse) override {
        // No request is made and the callback is never called; translations come only from the
        // table given to `local`.
        return nullptr;
    }
};

class WaitForResponseTest : public testing::UiFixture {
protected:
    NoRequests sender;
    // Two phrases have a translation; others, such as "Hold on", come out unchanged.
    Lang::Local local{sender, {{"en", R"({"Waiting for connection": "Reconnecting", "Saving": "Saving now"})"}}, "en"};
    Container channel;
    Handle fixed{false, nullptr};
    Engine::SceneObject& holder = scene.CreateObject("Wait");
    // Receives plain pointers to the two members above, one a container that is asked for its
    // handle and one a handle itself.
    WaitForResponse& wait = holder.AddComponent<WaitForResponse>(
        std::vector<WaitForResponse::WaitSource>{&channel, static_cast<Server::IWaitHandle*>(&fixed)});
    UI::WaitForResponsePanel& panel = UI::BuildWaitForResponsePanel(canvasObject, skin, wait);
    struct Raised {
        bool shown;
        std::string text;
        friend bool operator==(const Raised&, const Raised&) = default;
    };
    std::vector<Raised> raised;
    WaitForResponseTest() {
        // Keeps every event in order, so tests can count repeats as well as check the last state.
        wait.onStateChanged().Add([this](bool shown, const std::string& said) { raised.push_back({shown, said}); });
    }
};

TEST_F(WaitForResponseTest, TheFirstWaitingHandleWithATextNamesTheWait) {
    // A null text is none.
    struct Case {
        const char* name;
        bool channelWaits;
        const char* channelText;
        bool fixedWaits;
        const char* fixedText;
        bool addedWaits;
        const char* addedText;
        bool shown;
        const char* text;
    };
    // The rows run one after another on the same component, so each starts from the state the row
    // before it left.
    const Case cases[] = {
        {"nothing waits", false, nullptr, false, "Saving", false, nullptr, false, ""},
        {"a wait without text", false, nullptr, true, nullptr, false, nullptr, true, ""},
        {"one without, one with text", false, nullptr, true, nullptr, true, "Waiting for connection", true,
         "Reconnecting"},
        {"the scene's handles come first", true, "Saving", false, nullptr, true, "Waiting for connection", true,
         "Saving now"},
        {"an empty text says nothing", true, "", false, nullptr, false, nullptr, true, ""},
        {"a text nobody translated", false, nullptr, true, "Hold on", false, nullptr, true, "Hold on"},
    };
    auto said = [](const char* t) { return t != nullptr ? std::optional<std::string>(t) : std::nullopt; };
    auto added = std::make_shared<Handle>(false, nullptr);
    // The component does not keep this handle alive, so the test's own pointer has to last through
    // the loop.
    wait.AddHandle(added);
    for (const Case& c : cases) {
        channel.handle.wait = c.channelWaits;
        channel.handle.say = said(c.channelText);
        fixed.wait = c.fixedWaits;
        fixed.say = said(c.fixedText);
        added->wait = c.addedWaits;
        added->say = said(c.addedText);
        raised.clear();
        Frames(3, DT);
        EXPECT_EQ(wait.lastState(), c.shown) << c.name;
        EXPECT_EQ(wait.lastText().value_or(""), c.text) << c.name;
        // One change gives one event even over three frames. Between the second and third rows the
        // wait goes on and only the text changes, from "" to "Reconnecting", and that counts as a
        // change too.
        EXPECT_LE(raised.size(), 1u) << c.name;
        EXPECT_EQ(panel.panelShowed, c.shown) << c.name;
        EXPECT_EQ(panel.text->text(), c.text) << c.name;
        // With no event the text is taken as empty, which suits only a row that expects no words.
        EXPECT_EQ(raised.empty() ? "" : raised.back().text, c.text) << c.name;
    }
}

TEST_F(WaitForResponseTest, UnchangedFramesRaiseNothing) {
    auto added = std::make_shared<Handle>(true, "Waiting for connection");
    wait.AddHandle(added);
    // A hundred polls of the same state produce the single event from the first change.
    Frames(100, DT);
    EXPECT_EQ(raised, (std::vector<Raised>{{true, "Reconnecting"}}));
    added->wait = false;
    Frames(100, DT);
    EXPECT_EQ(raised, (std::vector<Raised>{{true, "Reconnecting"}, {false, ""}}));
}

TEST_F(WaitForResponseTest, RunTimeHandlesAreHeldWeaklyAndCanBeRemoved) {
    auto added = std::make_shared<Handle>(true, "Saving");
    wait.AddHandle(added);
    Frames(2, DT);
    EXPECT_TRUE(wait.lastState());
    // Drops the last owner without calling RemoveHandle(); the component must treat the expired
    // handle as no longer waiting.
    added.reset();
    Frames(2, DT);
    EXPECT_FALSE(wait.lastState());
    fixed.wait = true;
    Frames(2, DT);
    EXPECT_TRUE(wait.lastState());
    // `fixed.wait` is still true, so the wait can end only because the handle was removed. This
    // works for handles given at construction too.
    wait.RemoveHandle(&fixed);
    Frames(2, DT);
    EXPECT_FALSE(wait.lastState());
    // The third event has no words because `fixed` was built without a text.
    EXPECT_EQ(raised, (std::vector<Raised>{{true, "Saving now"}, {false, ""}, {true, ""}, {false, ""}}));
}

TEST_F(WaitForResponseTest, ThePanelCoversTheScreenOrShowsTheMiniIndicatorBothWays) {
    fixed.wait = true;
    Frames(30, DT);
    EXPECT_TRUE(panel.fullscreenObj->activeSelf());
    EXPECT_FALSE(panel.miniObj->activeSelf());
    EXPECT_TRUE(panel.animator->GetBool("Show"));
    fixed.wait = false;
    Frames(30, DT);
    EXPECT_FALSE(panel.animator->GetBool("Show"));
    // The flag changes while nothing waits, and the next wait picks the mini indicator. Later it
    // is flipped back the same way, to check that neither object stays active from the other mode.
    wait.dontDisturbFlag = true;
    fixed.wait = true;
    Frames(30, DT);
    EXPECT_FALSE(panel.fullscreenObj->activeSelf());
    EXPECT_TRUE(panel.miniObj->activeSelf());
    fixed.wait = false;
    Frames(2, DT);
    wait.dontDisturbFlag = false;
    fixed.wait = true;
    Frames(2, DT);
    EXPECT_TRUE(panel.fullscreenObj->activeSelf());
    EXPECT_FALSE(panel.miniObj->activeSelf());
}

TEST_F(WaitForResponseTest, ADisabledPanelStopsListening) {
    panel.SetEnabled(false);
    fixed.wait = true;
    Frames(2, DT);
    EXPECT_FALSE(panel.panelShowed);
    panel.SetEnabled(true);
    // An unchanged state raises no event, so the wait ends and starts again to give the re-enabled
    // panel a fresh change.
    fixed.wait = false;
    Frames(2, DT);
    fixed.wait = true;
    Frames(2, DT);
    EXPECT_TRUE(panel.panelShowed);
}

}  // namespace
}  // namespace folio::Common

// The text, field and prompt windows on a fixed-step loop.
#include <gtest/gtest.h>

#include "tests/reader_ui/window_fixture.h"
#include "reader_ui/text_translator.h"
#include "server/request_sender.h"
#include "tests/support/log_capture.h"
#include "tests/support/unexpected_requests.h"
#include "user/local.h"

namespace folio::testing {
namespace {

using Reader::UI::TextWindow;

class TextWindowTest : public WindowTest {
protected:
    // Gives the window a starting height of 100, so that the change to 90 in the first test can be
    // measured on the way. The member initialisers have run by then, so the window exists.
    TextWindowTest() { window.sceneObject().rectTransform().SetSizeDelta({0, 100}); }
    void Tap() { window.OnPointerClick({}); }
    TextWindow& window = MakeTextWindow();
    int nexts = 0;
    std::function<void()> onNext = [this] { ++nexts; };
};

// Ten characters in half a second is 20 a second, so about five are out at the first check. The
// pause runs from 0.5 s to 1 s, and a tap in it is lost, not kept for later.
TEST_F(TextWindowTest, TenCharactersTypeInHalfASecondAndTheTapComesHalfASecondLater) {
    window.Show("0123456789", "Title", onNext);
    // Height: 40 outside + max(50, one line of 20-point text = 25) = 90, from 100 over 1 s.
    Run(0.25f);
    EXPECT_LT(window.text->text().size(), 10u);
    Run(0.25f);
    EXPECT_EQ(window.text->text(), "0123456789");
    EXPECT_FALSE(window.isAnimationEnd());
    Tap();  // during the pause: nothing
    EXPECT_EQ(nexts, 0);
    // Halfway through the one-second change: 100 - 10 * 0.5 = 95.
    EXPECT_NEAR(window.windowRect->sizeDelta().y, 95, 0.5f);
    Run(0.5f);
    EXPECT_TRUE(window.isAnimationEnd());
    EXPECT_NEAR(window.windowRect->sizeDelta().y, 90, 0.01f);
    Tap();
    EXPECT_EQ(nexts, 1);
}

// At 20 characters a second these 25 would take 1.25 s, so the tap at 0.1 s lands in the typing.
// The pause is counted from that tap: 0.4 s later a tap does nothing, 0.55 s later it turns the
// page.
TEST_F(TextWindowTest, ATapDuringTypingShowsTheWholeTextAndNeverTurnsThePage) {
    window.Show("A longer text to type out", "", onNext);
    EXPECT_FALSE(window.titleObj->activeSelf());
    Run(0.1f);
    Tap();
    EXPECT_EQ(window.text->text(), "A longer text to type out");
    EXPECT_EQ(nexts, 0);
    Run(0.4f);
    Tap();
    EXPECT_EQ(nexts, 0);  // the pause after the text has not passed
    Run(0.15f);
    Tap();
    EXPECT_EQ(nexts, 1);
}

// The error is only logged. Show carries on, and the window still reaches its end, so the reader
// does not get stuck on such a page.
TEST_F(TextWindowTest, AnEmptyTextIsATableErrorShownAsAnEmptyBox) {
    LogCapture errors;
    window.Show("", "", onNext);
    EXPECT_EQ(errors.Errors(), (std::vector<std::string>{"[Table Error] Text cannot be empty"}));
    EXPECT_TRUE(window.isActive());
    Run(1.1f);
    EXPECT_TRUE(window.isAnimationEnd());
}

TEST_F(TextWindowTest, TypingSpeedComesFromTheSettingsAtEveryShow) {
    struct Case {
        int32_t speed;
        float typedBy;  // seconds until the 20 characters are all shown
    };
    // The times are 20 characters divided by the speed, as in 20 / 80 = 0.25 s. Speed 0 shows the
    // whole text inside Show, with no frame run.
    const Case cases[] = {{0, 0}, {80, 0.25f}, {40, 0.5f}, {20, 1.0f}};
    for (const Case& c : cases) {
        ASSERT_TRUE(settings.SetTextSpeed(c.speed));
        window.Show("abcdefghijklmnopqrst", "", onNext);
        EXPECT_EQ(window.charactersPerSecond, c.speed);
        Run(c.typedBy);
        EXPECT_EQ(window.text->text(), "abcdefghijklmnopqrst") << c.speed;
        if (c.typedBy > 0) {
            window.Show("abcdefghijklmnopqrst", "", onNext);
            // Showing the same text again restarts the typing. Two frames short of the end it must
            // still be incomplete: at speed 40, 28 frames give 18.7 of the 20 characters.
            Run(c.typedBy - 2 * FRAME);
            EXPECT_NE(window.text->text(), "abcdefghijklmnopqrst") << c.speed;
        }
    }
}

TEST_F(TextWindowTest, ANonInteractableWindowIgnoresTapsAndWaitsOnlyOnceItTakesThem) {
    int waits = 0;
    window.onWaiting.Add([&waits] { ++waits; });
    window.SetInteractable(false);
    settings.SetTextSpeed(0);
    window.Show("Ready", "", onNext);
    Run(0.6f);
    // The animation counts as ended although the window takes no taps, and although 0.6 s is less
    // than the one second a height change lasts.
    EXPECT_TRUE(window.isAnimationEnd());
    Tap();
    EXPECT_EQ(nexts, 0);
    EXPECT_EQ(waits, 0);
    // The typing and the pause are over, so the waiting event is raised inside this call, once.
    window.SetInteractable(true);
    EXPECT_EQ(waits, 1);
    Tap();
    EXPECT_EQ(nexts, 1);
}

class InputWindowTest : public WindowTest {
protected:
    Reader::UI::InputWindow& window = MakeInputWindow();
    std::vector<std::string> answers;
};

TEST_F(InputWindowTest, TheLiftFollowsTheKeyboardAndReturns) {
    window.Show("Your name?", "Name", "", [this](const std::string& a) { answers.push_back(a); });
    keyboard.shown = true;
    // Visible but without height for two frames; the rise is timed from the moment the height
    // changes.
    keyboard.pixels = 0;
    Run(2 * FRAME);
    keyboard.pixels = 900;
    Run(FRAME);
    EXPECT_GT(window.lift(), 0);
    EXPECT_LT(window.lift(), 100);  // a smooth rise, not a jump
    float previous = window.lift();
    // One frame has run already, so 29 more make the 30 frames, or 0.5 s, of the rise. It must not
    // fall back or overshoot 600 on the way.
    for (int frame = 1; frame < 30; ++frame) {  // to 0.5 s after the height changed
        Run(FRAME);
        EXPECT_GE(window.lift(), previous) << frame;
        EXPECT_LE(window.lift(), 600) << frame;
        previous = window.lift();
    }
    // 900 of 1920 pixels on a 1280-unit-high canvas.
    EXPECT_EQ(window.lastKeyboardHeight(), 900);
    EXPECT_FLOAT_EQ(window.lift(), 600);
    EXPECT_FLOAT_EQ(window.offsetRect->offsetMin().y, 600);
    // The height stays at 900 here, so the window has to go by visible() to come down.
    keyboard.shown = false;
    Run(0.5f);
    EXPECT_EQ(window.lastKeyboardHeight(), 0);
    EXPECT_FLOAT_EQ(window.offsetRect->offsetMin().y, 0);
}

TEST_F(InputWindowTest, SubmitsFromTheFieldAndTheButtonOnlyWhileShownAndInteractable) {
    window.Show("Your name?", "Name", "Mara", [this](const std::string& a) { answers.push_back(a); });
    EXPECT_EQ(window.field->text(), "Mara");
    Run(0.3f);
    window.SetInteractable(false);
    // Invoke calls the handlers directly, past pointer handling, so the window itself must refuse
    // the answer. Of the four attempts in this test, two count: this button once it is
    // interactable, and the field.
    window.okButton->onClick.Invoke();
    window.SetInteractable(true);
    window.okButton->onClick.Invoke();
    window.field->ActivateInputField();
    window.field->Submit();
    EXPECT_EQ(answers, (std::vector<std::string>{"Mara", "Mara"}));
    window.Hide(true);
    window.okButton->onClick.Invoke();
    EXPECT_EQ(answers.size(), 2u);
    EXPECT_EQ(window.field->characterLimit, Reader::UI::InputWindow::ANSWER_CHARACTER_LIMIT);
}

TEST_F(WindowTest, TextTranslatorShowsItsTextEachTimeItIsEnabled) {
    UnexpectedRequests requests;  // Local sends only when asked for the server's texts
    auto local = std::make_unique<Lang::Local>(
        requests, std::vector<Lang::Local::LocalPair>{{"en", R"({"Continue": "Go on"})"}}, "en");
    Engine::SceneObject& object = root.CreateChild("Label");
    // Inactive while the component is added, so that its text and key are set before it is enabled
    // for the first time.
    object.SetActive(false);
    auto& translator = object.AddComponent<Reader::UI::TextTranslator>();
    translator.text = &AddLabel(object, "Text");
    translator.localKey = "Continue";
    object.SetActive(true);
    EXPECT_EQ(translator.text->text(), "Go on");
    translator.text->SetText("changed");
    // This key has no translation, so the key itself is shown. It also replaces "changed", which
    // proves the text is written again on enabling.
    translator.localKey = "Not translated";
    object.SetActive(false);
    object.SetActive(true);
    EXPECT_EQ(translator.text->text(), "Not translated");
}

TEST_F(WindowTest, PromptShowsItsTextAndHides) {
    auto& prompt = MakePrompt();
    prompt.Show("Tap to continue");
    EXPECT_TRUE(prompt.isActive());
    EXPECT_EQ(prompt.text->text(), "Tap to continue");
    int hided = 0;
    prompt.onHided.Add([&hided] { ++hided; });
    // Unlike Hide(true), this hide takes time: the event and the deactivation are checked after
    // 0.3 s of frames.
    prompt.Hide(false);
    Run(0.3f);
    EXPECT_EQ(hided, 1);
    EXPECT_FALSE(prompt.sceneObject().activeSelf());
}

}  // namespace
}  // namespace folio::testing

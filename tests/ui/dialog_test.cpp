/*
 * Drives the dialogue window and the error window through their buttons and their code interface.
 * The dialogue tests record each answer along with whether the window had already begun to hide.
 * The error tests replace the clipboard, the link opener and the clock with fakes, so that copied
 * text, opened links and formatted times can be compared exactly. A window ignores taps until its
 * show animation has ended, so tests that tap a button normally let it settle first; calling a
 * window's method directly needs no such wait.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/label.h"
#include "platform/sdl/services.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/ui/ui_fixture.h"
#include "ui/dialogue_window.h"
#include "ui/error_window.h"
#include "user/local.h"

namespace folio::UI {
namespace {

using Result = DialogueWindow::Result;

// Fills the sender parameter of the string table below without any network. It drops the response
// callback and returns a null handle, so a request made through it is never answered.
class NoRequests final : public Server::IRequestSender {
public:
    std::shared_ptr<Server::IProgressHandle> SendRequest(std::string, Server::RequestParameters,
                                                         Server::OnResponse) override {
        return nullptr;
    }
};

class DialogTest : public testing::UiFixture {
protected:
    DialogueWindow& dialog = BuildDialogueWindow(canvasObject, skin);
    std::vector<Result> results;
    std::vector<bool> hidingWhenAnswered;
    // Builds a callback that appends to both vectors, keeping them the same length. It samples the
    // window's state at the moment of the answer, because by the time a test looks the hide would
    // have begun in either order.
    DialogueWindow::OnResult Record() {
        return [this](Result r) {
            results.push_back(r);
            hidingWhenAnswered.push_back(!dialog.isActive());
        };
    }
    // Reads the button's own flag, so the answer does not depend on whether the window around it
    // is active.
    bool Shown(const Engine::Button* b) const { return b->sceneObject().activeSelf(); }
};

TEST_F(DialogTest, EachShowFormSetsTheTextsAndTheButtonsItNames) {
    struct Case {
        const char* name;
        std::function<void(DialogueWindow&, DialogueWindow::OnResult)> show;
        std::string title;
        bool yes;
        bool no;
        std::string yesText;
        std::string noText;
    };
    const Case cases[] = {
        {"text only", [](DialogueWindow& d, auto r) { d.Show("Sure?", r); }, "", false, false, "", ""},
        {"text and yes", [](DialogueWindow& d, auto r) { d.Show("Sure?", "Yes", r); }, "", true, false, "Yes", ""},
        {"text, yes, no", [](DialogueWindow& d, auto r) { d.Show("Sure?", "Yes", "No", r); }, "", true, true, "Yes", "No"},
        {"all", [](DialogueWindow& d, auto r) { d.Show("Leave", "Sure?", "Stay", "Go", r); }, "Leave", true, true, "Stay", "Go"},
        {"empty yes hides it", [](DialogueWindow& d, auto r) { d.Show("T", "Sure?", "", "Go", r); }, "T", false, true, "", "Go"},
    };
    // The cases share one dialog, so order matters: the last follows one that set the yes text to
    // \"Stay\" and proves that an empty text replaces it as well as hiding the button.
    for (const Case& c : cases) {
        c.show(dialog, Record());
        Settle();
        EXPECT_TRUE(dialog.isActive()) << c.name;
        EXPECT_EQ(dialog.title->text(), c.title) << c.name;
        EXPECT_EQ(dialog.text->text(), "Sure?") << c.name;
        EXPECT_EQ(Shown(dialog.yesBtn), c.yes) << c.name;
        EXPECT_EQ(Shown(dialog.noBtn), c.no) << c.name;
        EXPECT_EQ(dialog.yesBtnText->text(), c.yesText) << c.name;
        EXPECT_EQ(dialog.noBtnText->text(), c.noText) << c.name;
        dialog.Hide(true);
    }
}

TEST_F(DialogTest, YesNoAndCloseClicksGiveOneResultAfterTheHideBegan) {
    struct Case {
        const char* button;
        Result expected;
    };
    for (const Case& c : {Case{"Yes", Result::Yes}, Case{"No", Result::No}, Case{"Close", Result::Cancel}}) {
        // The fixture lives through all three cases, so earlier answers must go before the exact
        // comparisons below.
        results.clear();
        hidingWhenAnswered.clear();
        dialog.Show("Sure?", "Yes", "No", Record());
        Settle();
        Engine::Button* button = c.button == std::string("Yes")  ? dialog.yesBtn
                                 : c.button == std::string("No") ? dialog.noBtn
                                                                 : dialog.closeBtn;
        Tap(button->sceneObject());
        Tap(button->sceneObject());  // the window is fading: a second tap does nothing
        Settle();
        EXPECT_EQ(results, std::vector<Result>{c.expected}) << c.button;
        EXPECT_EQ(hidingWhenAnswered, std::vector<bool>{true}) << c.button;
        EXPECT_FALSE(dialog.sceneObject().activeSelf()) << c.button;
    }
}

TEST_F(DialogTest, ButtonsDoNothingUntilTheShowHasEnded) {
    dialog.Show("Sure?", "Yes", Record());
    // Three frames leave the show animation unfinished, so the next tap must be lost, not queued:
    // after settling, only the second tap gives an answer.
    Frames(3, DT);
    Tap(dialog.yesBtn->sceneObject());
    EXPECT_TRUE(results.empty());
    Settle();
    Tap(dialog.yesBtn->sceneObject());
    EXPECT_EQ(results, std::vector<Result>{Result::Yes});
}

TEST_F(DialogTest, ATextOnlyDialogClosedInCodeReportsCancelOnce) {
    dialog.Show("Note", Record());
    Settle();
    dialog.Close();
    // The first call has already answered and begun the hide, so this one must not produce a
    // second Cancel. No frame runs in between.
    dialog.Close();
    EXPECT_EQ(results, std::vector<Result>{Result::Cancel});
}

class RecordingServices final : public Platform::IClipboard, public Platform::IUrlOpener {
public:
    std::string GetText() const override { return copied; }
    bool SetText(std::string_view text) override {
        copied = text;
        return true;
    }
    bool OpenUrl(std::string_view url) override {
        if (!url.starts_with("http://") && !url.starts_with("https://")) {
            return false;
        }
        opened.emplace_back(url);
        return true;
    }
    std::string copied;
    std::vector<std::string> opened;
};

class ErrorWindowTest : public testing::UiFixture {
protected:
    NoRequests sender;
    // Only some keys have a text here. A key without one is shown as it stands, which is what the
    // \"Error title: User\" expectations rely on.
    Lang::Local local{sender,
                      {{"en", R"({"Error title: Server": "Server error", "Error info: Server": "Try later.",
                                 "Error title: Maintenance": "Maintenance",
                                 "Error info: Maintenance": "Back at {0}.", "Go to link": "Update",
                                 "Copy error info": "Copy"})"}},
                      "en"};
    // 2027-01-15 10:00 UTC.
    testing::FakeClock clock{std::chrono::sys_days{std::chrono::year{2027} / 1 / 15} + std::chrono::hours{10}};
    RecordingServices services;
    ErrorWindow& window =
        BuildErrorWindow(canvasObject, skin, ErrorWindow::Services{&services, &services, &clock, {"en_US", "UTC"}});
};

TEST_F(ErrorWindowTest, EachTypeHasItsTitleAndInfoKeysAndItsButton) {
    struct Case {
        Server::ErrorType type;
        ErrorWindow::DataType kind;
        std::string title;
        std::string info;
        std::string button;
    };
    // The error type picks the title and info keys, while the data kind picks the button's text: a
    // link gives \"Update\" and clipboard data gives \"Copy\".
    const Case cases[] = {
        {Server::ErrorType::Server, ErrorWindow::DataType::Clipboard, "Server error", "Try later.", "Copy"},
        {Server::ErrorType::User, ErrorWindow::DataType::Clipboard, "Error title: User", "Error info: User", "Copy"},
        {Server::ErrorType::Version, ErrorWindow::DataType::Link, "Error title: Version", "Error info: Version", "Update"},
        {Server::ErrorType::FatalClient, ErrorWindow::DataType::Clipboard, "Error title: FatalClient",
         "Error info: FatalClient", "Copy"},
    };
    for (const Case& c : cases) {
        window.Show(c.type, c.kind, "data");
        Settle();
        EXPECT_EQ(window.title->text(), c.title);
        EXPECT_EQ(window.text->text(), c.info);
        EXPECT_TRUE(window.btn->sceneObject().activeSelf());
        EXPECT_EQ(window.btnText->text(), c.button);
        window.Hide(true);
    }
}

TEST_F(ErrorWindowTest, MaintenanceEndingTodayShowsTheTimeAndAnotherDayTheDateToo) {
    using namespace std::chrono;
    // The texts are set by Show itself, so no frame is needed before reading them. 10:00 plus 7 h
    // 30 min is 17:30 on the same day; the 27 hours used further down reach 13:00 on the 16th,
    // which is why the date appears.
    window.Show(Server::ErrorType::Maintenance, clock.Now() + hours{7} + minutes{30});
    EXPECT_EQ(window.title->text(), "Maintenance");
    EXPECT_FALSE(window.btn->sceneObject().activeSelf());
    // Locale data may put a narrow no-break space, U+202F, before AM or PM. It takes three bytes
    // in UTF-8, hence the 3 in the replacement; turning it into a plain space lets the expected
    // texts be typed normally.
    auto plain = [](std::string s) {
        for (size_t at; (at = s.find("\u202f")) != std::string::npos;) {
            s.replace(at, 3, " ");
        }
        return s;
    };
    EXPECT_EQ(plain(window.text->text()), "Back at 5:30 PM.");
    window.Show(Server::ErrorType::Maintenance, clock.Now() + hours{24 + 3});
    EXPECT_EQ(plain(window.text->text()), "Back at 1/16/27, 1:00 PM.");
}

TEST_F(ErrorWindowTest, TheButtonCopiesOrOpensAndRefusesOtherLinks) {
    window.Show(Server::ErrorType::User, ErrorWindow::DataType::Clipboard, "m\nUser: 7");
    Settle();
    Tap(window.btn->sceneObject());
    EXPECT_EQ(services.copied, "m\nUser: 7");
    window.Show(Server::ErrorType::Version, ErrorWindow::DataType::Link, "https://example.org/update");
    // Called directly because the window has only just been shown again and a tap could arrive
    // before it accepts input.
    window.OnClick();
    EXPECT_EQ(services.opened, std::vector<std::string>{"https://example.org/update"});
    // Starts capturing only now, so the single line expected below must come from the refused
    // link.
    testing::LogCapture log;
    window.Show(Server::ErrorType::Version, ErrorWindow::DataType::Link, "file:///etc/passwd");
    window.OnClick();
    EXPECT_EQ(services.opened.size(), 1u);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
}

TEST_F(ErrorWindowTest, TheCloseButtonHidesIt) {
    window.Show(Server::ErrorType::Server, ErrorWindow::DataType::Clipboard, "x");
    // The first wait lets the close button accept the tap; the second lets the fade finish, since
    // the object is switched off only at its end.
    Settle();
    Tap(window.closeBtn->sceneObject());
    Settle();
    EXPECT_FALSE(window.isActive());
    EXPECT_FALSE(window.sceneObject().activeSelf());
}

}  // namespace
}  // namespace folio::UI

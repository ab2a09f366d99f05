// The main view under the real coordinator and reader: real text, field and prompt windows,
// recording dialogue and selector windows, a recording background.
#include "reader_ui/main_view.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "reader_ui/reader_ui.h"
#include "tests/reader_ui/recording_parts.h"
#include "tests/reader_ui/window_fixture.h"
#include "tests/story/table_builder.h"
#include "tests/support/log_capture.h"

namespace folio::testing {
namespace {

using Reader::UI::AcceptVariantCallback;
using Reader::UI::VariantChoices;

// Logs its calls under the name of its side and keeps the callbacks it is shown with, so a test
// plays the player's tap by calling onNext itself.
class RecordingDialogue final : public Reader::UI::DialogueWindow {
public:
    RecordingDialogue(CallLog& log, std::string side) : log_(&log), side_(std::move(side)) {}
    Engine::Routine Init(std::string character) override { return Load(std::move(character)); }
    void Show(std::string text, std::string, std::optional<VariantChoices> variants,
              const Reader::UI::SavedVariants&, AcceptVariantCallback accept,
              std::function<void()> next) override {
        // A page with text "Hi" logs "left show Hi"; with two variants it logs "left show Hi +2".
        // Absent variants add nothing, while an empty list would add "+0".
        log_->push_back(side_ + " show " + text + (variants ? " +" + std::to_string(variants->size()) : ""));
        onAccept = std::move(accept);
        onNext = std::move(next);
        BaseShow();
    }
    // Runs inside Load, which lets a test look at the other windows while this one is being
    // initialised.
    std::function<void()> onInit;
    AcceptVariantCallback onAccept;
    std::function<void()> onNext;

private:
    Engine::Routine Load(std::string character) {
        log_->push_back(side_ + " init " + character);
        if (onInit) {
            onInit();
        }
        // Makes Load a coroutine although it awaits nothing; without it the function would have no
        // Routine to return.
        co_return;
    }
    CallLog* log_;
    std::string side_;
};

// Logs only the number of variants and keeps the accept callback, so a test makes the choice by
// index through onAccept.
class RecordingSelector final : public Reader::UI::SelectorWindow {
public:
    explicit RecordingSelector(CallLog& log) : log_(&log) {}
    void Init(VariantChoices variants, const Reader::UI::SavedVariants&, Reader::UI::ReaderUI&) override {
        log_->push_back("selector init " + std::to_string(variants.size()));
    }
    void Show(AcceptVariantCallback accept) override {
        log_->push_back("selector show");
        onAccept = std::move(accept);
        BaseShow();
    }
    AcceptVariantCallback onAccept;

private:
    CallLog* log_;
};

class MainViewTest : public WindowTest {
protected:
    // The windows are members with initialisers, so they already exist when this body hands them
    // to the view. Both views go into behaviours, which lets a table move from the main view to
    // the messenger.
    MainViewTest() {
        Engine::SceneObject& uiObject = root.CreateChild("ReaderUI");
        ui = &uiObject.AddComponent<Reader::UI::ReaderUI>();
        ui->reader = &reader;
        ui->backUI = &back;
        ui->waits = &waits;
        view = &root.CreateChild("MainView").AddComponent<Reader::UI::MainView>();
        view->textWindow = &text;
        view->fieldWindow = &field;
        view->prompt = &prompt;
        view->dialogueLeftWindow = &left;
        view->dialogueRightWindow = &right;
        view->selectorWindow = &selector;
        messenger = &root.CreateChild("Messenger").AddComponent<RecordingView>(log, "messenger");
        ui->behaviours = {view, messenger};
        settings.SetTextSpeed(0);
    }
    // The scene goes before the reader and the parts it was given.
    ~MainViewTest() override {
        // A destructor's body runs before the members are destroyed, so reader, back, waits and
        // log are still alive while the scene objects that point to them go.
        root.Destroy();
        world.FlushDestroyed();
    }
    // The coordinator is initialised before the reader gets its table and is shown last. Hooks and
    // window pointers that a test sets before calling Start are therefore in place when the first
    // page opens.
    void Start(const std::string& csv) {
        ui->Init(std::nullopt, saved, nullptr);
        reader.Init(csv, Json::object(), {}, 0);
        ui->Show();
    }
    // Waits until the text window takes the tap, and taps.
    void ReadText() {
        // Both conditions count: text can be fully shown while taps are still locked, as under a
        // held background animation. A failed ASSERT leaves only this helper, and the calling test
        // goes on.
        ASSERT_TRUE(RunUntil([this] { return text.isAnimationEnd() && text.isInteractable(); }));
        text.OnPointerClick({});
    }
    bool Logged(std::string_view line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // Gives -1 without a current page, which matches none of the ids in these tables, as they
    // start at 1.
    int32_t PageId() const { return reader.currentPage() != nullptr ? reader.currentPage()->id : -1; }

    // Declared before the background, the dialogue windows and the selector because their
    // initialisers take it, and members are built in order of declaration.
    CallLog log;
    folio::UI::PlayerWaits waits;
    Reader::Reader reader;
    RecordingBackUI back{log};
    Reader::UI::SavedVariants saved;
    Reader::UI::TextWindow& text = MakeTextWindow();
    Reader::UI::InputWindow& field = MakeInputWindow();
    Reader::UI::PromptUI& prompt = MakePrompt();
    RecordingDialogue& left = AddWindow<RecordingDialogue>("Left", log, "left");
    RecordingDialogue& right = AddWindow<RecordingDialogue>("Right", log, "right");
    RecordingSelector& selector = AddWindow<RecordingSelector>("Selector", log);
    Reader::UI::ReaderUI* ui = nullptr;
    Reader::UI::MainView* view = nullptr;
    RecordingView* messenger = nullptr;
};

TEST_F(MainViewTest, ConsecutiveTextPagesReuseTheWindow) {
    // The background's animation ends only when the test calls pendingEnd. Page 1 names no
    // animation, so it can be read as usual.
    back.holdAnimation = true;
    Start(Table({Row({{ID, "1"}, {TYPE, "T"}, {TEXT, "First"}}),
                 Row({{ID, "2"}, {TYPE, "T"}, {BG_ANIM, "pan"}, {TEXT, "Second"}})}));
    ReadText();
    // Counts from the tap on page 1 onwards; still 0 at the end, it shows that page 2 took over
    // the open window instead of hiding and reopening it.
    int hides = 0;
    text.onHide.Add([&hides] { ++hides; });
    ASSERT_TRUE(RunUntil([this] { return text.text->text() == "Second"; }));
    // The new text is in while the background still plays; taps wait for its end.
    EXPECT_TRUE(text.isActive());
    EXPECT_FALSE(text.isInteractable());
    Run(1);
    EXPECT_FALSE(text.isInteractable());
    ASSERT_TRUE(back.pendingEnd);
    // Passing time did not unlock the window, but this call does so before it returns: no tick
    // lies between it and the check.
    back.pendingEnd();
    EXPECT_TRUE(text.isInteractable());
    EXPECT_EQ(hides, 0);
}

TEST_F(MainViewTest, ATypeChangeHidesTheOldWindowBeforeLoading) {
    bool textHiddenAtInit = false;
    // The state is recorded at the moment of Init, because a later look would find the text window
    // hidden whichever came first, the hiding or the loading.
    left.onInit = [&] { textHiddenAtInit = !text.sceneObject().activeSelf(); };
    Start(Table({Row({{ID, "1"}, {TYPE, "T"}, {TEXT, "Narration"}}),
                 Row({{ID, "2"}, {TYPE, "DL"}, {IMAGE, "sailor"}, {EMOTION, "smile"}, {TEXT, "Hi"}}),
                 Row({{ID, "3"}, {TYPE, "DR"}, {IMAGE, "keeper"}, {TEXT, "Hello"}}),
                 Row({{ID, "4"}, {TYPE, "DR"}, {IMAGE, "keeper"}, {TEXT, "Again"}}),
                 Row({{ID, "5"}, {TYPE, "T"}, {TEXT, "End"}})}));
    ReadText();
    ASSERT_TRUE(RunUntil([this] { return left.onNext != nullptr; }));
    EXPECT_TRUE(textHiddenAtInit);
    EXPECT_EQ(reader.GetParam<std::string>("emotion", ""), "smile");
    // The emotion must be gone when this call returns, before another tick, so the keeper's page,
    // which names none, does not inherit "smile".
    left.onNext();
    EXPECT_FALSE(reader.GetParameters().contains("emotion"));  // the dialogue is over
    ASSERT_TRUE(RunUntil([this] { return right.onNext != nullptr; }));
    EXPECT_FALSE(left.isActive());
    int rightHides = 0;
    right.onHide.Add([&rightHides] { ++rightHides; });
    // Empties the hook before calling it, so the wait below ends only when Show stores a new
    // callback. Left in place, the old one would satisfy that wait at once.
    auto next = std::exchange(right.onNext, nullptr);
    next();
    ASSERT_TRUE(RunUntil([this] { return right.onNext != nullptr; }));
    EXPECT_EQ(rightHides, 0);  // the same window took the second right-hand page
    EXPECT_TRUE(Logged("right show Again"));
    right.onNext();
    ASSERT_TRUE(RunUntil([this] { return text.isActive() && PageId() == 5; }));
    // The one hide comes from the change from DR to T, not from the step between the two DR pages.
    EXPECT_EQ(rightHides, 1);
}

TEST_F(MainViewTest, FieldPagesPrefillTakeAnAnswerAndIgnoreBlanks) {
    // The seed makes the prefilled choice repeatable, yet the check accepts any of the three V
    // rows and does not depend on which one is drawn.
    view->SeedRandom(7);
    Start(Table({Row({{ID, "1"}, {TYPE, "F"}, {THEN, "name = {value}"}, {TEXT, "Name?"}}),
                 Row({{TYPE, "V"}, {TEXT, "Ann"}}), Row({{TYPE, "V"}, {TEXT, "Bob"}}),
                 Row({{TYPE, "V"}, {TEXT, "Cid"}}),
                 Row({{ID, "2"}, {TYPE, "F"}, {THEN, "pet = {value}"}, {TEXT, "Pet?"}}),
                 Row({{ID, "3"}, {TYPE, "T"}, {TEXT, "{name}"}})}));
    ASSERT_TRUE(RunUntil([this] { return ui->waiting().has_value(); }));
    const std::set<std::string> offered = {"Ann", "Bob", "Cid"};
    EXPECT_TRUE(offered.contains(field.field->text())) << field.field->text();
    EXPECT_EQ(ui->waiting()->kind, "field");
    EXPECT_EQ(ui->waiting()->value, field.field->text());
    // The program's registry holds the same wait, and loses it when the page goes.
    ASSERT_NE(waits.Top(), nullptr);
    // Equal serials show that the coordinator and the registry mean the same wait, not just two of
    // the same kind.
    EXPECT_EQ(waits.Top()->serial, ui->waiting()->serial);
    EXPECT_EQ(waits.Top()->kind, "field");
    field.field->SetText("Dee");
    field.okButton->onClick.Invoke();
    // The page id belongs to the condition, since a wait on its own could still be the one from
    // page 1.
    ASSERT_TRUE(RunUntil([this] { return PageId() == 2 && ui->waiting().has_value(); }));
    ASSERT_NE(waits.Top(), nullptr);
    EXPECT_EQ(waits.Top()->page, 2);
    EXPECT_EQ(reader.GetParam<std::string>("name", ""), "Dee");
    EXPECT_EQ(field.field->text(), "");  // no variant rows: an empty field
    field.field->SetText("   ");
    field.okButton->onClick.Invoke();
    // Gives a wrongly accepted blank answer time to turn the page; the field must still be open on
    // page 2 and take "Cat" next.
    Run(0.5f);
    EXPECT_TRUE(field.isActive());
    EXPECT_EQ(PageId(), 2);
    field.field->SetText("Cat");
    field.okButton->onClick.Invoke();
    ASSERT_TRUE(RunUntil([this] { return PageId() == 3 && text.isActive(); }));
    EXPECT_EQ(reader.GetParam<std::string>("pet", ""), "Cat");
    EXPECT_FALSE(field.isActive());
}

TEST_F(MainViewTest, UnknownEmptyAndWindowlessPagesArePassedOver) {
    // Cleared before Start, so both S pages, 3 and 4, meet a view that has no window for them.
    view->selectorWindow = nullptr;
    LogCapture errors;
    Start(Table({Row({{ID, "1"}, {TYPE, "X"}}), Row({{ID, "2"}}),
                 Row({{ID, "3"}, {TYPE, "S"}}), Row({{TYPE, "V"}, {TEXT, "a"}}),
                 Row({{ID, "4"}, {TYPE, "S"}}), Row({{TYPE, "V"}, {TEXT, "b"}}),
                 Row({{ID, "5"}, {TYPE, "T"}, {TEXT, "Here"}})}));
    ASSERT_TRUE(RunUntil([this] { return PageId() == 5 && text.isActive(); }));
    // Four pages are skipped but only two errors appear: the unknown type X is reported with its
    // page, the page without a type is passed silently, and the two S pages share one message.
    EXPECT_EQ(errors.Errors(),
              (std::vector<std::string>{"[Table Error] Unknown window type `X` on page 1",
                                        "The reader scene has no window for `S` pages"}));
}

TEST_F(MainViewTest, APromptFollowsItsWindowAndGoesWithThePage) {
    Start(Table({Row({{ID, "1"}, {TYPE, "T"}, {TEXT, "Look"}, {PROMPT, "Tap to continue"}}),
                 Row({{ID, "2"}, {TYPE, "T"}, {TEXT, "Done"}})}));
    ASSERT_TRUE(RunUntil([this] { return prompt.isActive(); }));
    EXPECT_EQ(prompt.text->text(), "Tap to continue");
    ReadText();
    // Checked straight after the tap with no tick between, so the prompt has to go with the page
    // and not some frames later.
    EXPECT_FALSE(prompt.isActive());
}

TEST_F(MainViewTest, ASelectorWithoutVariantsEndsAsAReadError) {
    std::vector<std::string> readErrors;
    ui->onReadError.Add([&readErrors](const std::string& m) { readErrors.push_back(m); });
    LogCapture errors;
    // The table sets no x, so the condition "x = 1" fails and drops the only variant, leaving the
    // selector empty.
    Start(Table({Row({{ID, "1"}, {TYPE, "S"}}), Row({{TYPE, "V"}, {COND, "x = 1"}, {TEXT, "a"}})}));
    ASSERT_TRUE(RunUntil([&] { return !readErrors.empty(); }));
    EXPECT_EQ(readErrors[0], "[Table Error] Selector has no variants");
    EXPECT_FALSE(selector.isActive());
}

TEST_F(MainViewTest, SwitchingViewsAfterASelectorGoesOnAtOnce) {
    Start(Table({Row({{ID, "1"}, {TYPE, "S"}}), Row({{TYPE, "V"}, {THEN, "pick = 1"}, {TEXT, "a"}}),
                 Row({{ID, "2"}, {TYPE, "T"}, {VIEW, "messenger"}})}));
    ASSERT_TRUE(RunUntil([this] { return selector.onAccept != nullptr; }));
    std::optional<Reader::UseVariantResult> result;
    // The verdict arrives through the second argument before the call returns, as result is
    // compared without a tick.
    selector.onAccept(0, [&result](Reader::UseVariantResult r) { result = r; });
    EXPECT_EQ(result, Reader::UseVariantResult::Success);
    // The recording selector does not hide itself after a choice, so the test does it here, and
    // page 2 can then open in the messenger.
    selector.Hide(false);
    ASSERT_TRUE(RunUntil([this] { return messenger->showing; }));
    EXPECT_EQ(reader.GetParam<int32_t>("pick", 0), 1);
    // Once the messenger shows, the main view must hold no earlier window and have nothing left to
    // finish.
    EXPECT_EQ(view->prevWindow(), nullptr);
    EXPECT_TRUE(view->allProcessesEnd());
}

TEST_F(MainViewTest, HidingTheCoordinatorWaitsForTheWindowToHide) {
    Start(Table({Row({{ID, "1"}, {TYPE, "T"}, {TEXT, "Stay"}})}));
    ASSERT_TRUE(RunUntil([this] { return text.isAnimationEnd(); }));
    int ended = 0;
    ui->onProcessedEnd.Add([&ended] { ++ended; });
    ui->Hide(true);
    // Still 0 right after the call: the end is not reported from within Hide but on a later tick,
    // once, and by then the window's object is inactive.
    EXPECT_EQ(ended, 0);
    ASSERT_TRUE(RunUntil([&] { return ended == 1; }));
    EXPECT_FALSE(text.sceneObject().activeSelf());
    EXPECT_TRUE(ui->allProcessesEnd());
}

}  // namespace
}  // namespace folio::testing

// The reading history: what each page showed, the answer chosen and the value typed, in order;
// the window that lists them opened at the newest, at most 500 of them, and its closing.
#include "tests/reader_ui/overlay/overlay_fixture.h"

#include "engine/input_field.h"
#include "engine/label.h"
#include "engine/scroll_rect.h"
#include "reader_ui/input_window.h"

namespace folio::testing {
namespace {

using Reader::UI::HistoryEntry;

// The history records entries as pages are shown, answered and filled in, and the window turns
// them into blocks when it opens. The tests check both ends: entries() for what was recorded,
// Block() for what the player would read.
class HistoryTest : public OverlayTest {
protected:
    Reader::UI::ReadingHistory& history() { return *parts->history; }
    Reader::UI::HistoryWindow& window() { return *parts->historyWindow; }
    void OpenFromTheMenu() {
        // The tap lands 60 pixels below the top edge and brings up the menu; the half second after
        // it lets the menu finish its show, since it takes no taps before that.
        Tap(80, SCREEN_HEIGHT - 60);
        Tick(0.5f);
        TapControl(menu->historyBtn->rectTransform());
        Tick(0.5f);
    }
    // The texts of one block of the window, line by line.
    std::vector<std::string> Block(size_t index) {
        std::vector<std::string> lines;
        Engine::SceneObject& content = *window().content;
        size_t seen = 0;
        for (size_t i = 0; i < content.childCount(); ++i) {
            Engine::SceneObject& block = content.GetChild(i);
            // Only active children are counted: for an inactive one the left side already decides,
            // and seen stays as it is. With children off, on, on, Block(1) is the third child. An
            // index past the last active block gives an empty list.
            if (!block.activeSelf() || seen++ != index) {
                continue;
            }
            for (size_t j = 0; j < block.childCount(); ++j) {
                lines.push_back(block.GetChild(j).GetComponent<Engine::Label>()->text());
            }
        }
        return lines;
    }
};

TEST_F(HistoryTest, EveryPageShownWithItsSpeakerTextAnswerAndTypedValue) {
    Open(Table({
        Row({{ID, "1"}, {TYPE, "T"}, {THEN, "who = \"Mara\""}, {TITLE, "Narrator"}, {TEXT, "Fog."}}),
        Row({{ID, "2"}, {TYPE, "DL"}, {TITLE, "Sailor"}, {TEXT, "Which way?"}}),
        Row({{TYPE, "V"}, {TEXT, "Left"}}),
        Row({{TYPE, "V"}, {TEXT, "Right"}}),
        Row({{ID, "3"}, {TYPE, "F"}, {THEN, "name = {value}"}, {TEXT, "Your name?"}}),
        Row({{ID, "4"}, {TYPE, "T"}, {TEXT, "Goodbye."}}),
    }));
    Tap(400, 600);
    ASSERT_TRUE(TickUntil([this] { return answers->isActive() && answers->variants.has_value(); }));
    // Answers are numbered from 0, so 1 is "Right".
    answers->Choose(1);
    ASSERT_TRUE(TickUntil([this] {
        const auto& wait = parts->readerUI->waiting();
        return wait.has_value() && wait->kind == UI::PlayerWait::FIELD;
    }));
    parts->fieldWindow->field->SetText("Ann");
    TapControl(parts->fieldWindow->okButton->rectTransform());
    // Waiting for the page to ask for its tap, and not just for its number, makes sure that it has
    // been shown and recorded.
    ASSERT_TRUE(TickUntil([this] { return Page() == 4 && parts->readerUI->waiting().has_value(); }));

    const auto& entries = history().entries();
    ASSERT_EQ(entries.size(), 4u);
    // The fields are page, speaker, text, answer and value; an answer and a typed value are kept
    // apart, though the window marks both the same way.
    const HistoryEntry expected[] = {
        {1, "Narrator", "Fog.", "", ""},
        {2, "Sailor", "Which way?", "Right", ""},
        {3, "", "Your name?", "", "Ann"},
        {4, "", "Goodbye.", "", ""},
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].page, expected[i].page);
        EXPECT_EQ(entries[i].speaker, expected[i].speaker);
        EXPECT_EQ(entries[i].text, expected[i].text);
        EXPECT_EQ(entries[i].answer, expected[i].answer);
        EXPECT_EQ(entries[i].value, expected[i].value);
    }

    OpenFromTheMenu();
    ASSERT_TRUE(window().isActive());
    EXPECT_EQ(window().blockCount(), 4u);
    EXPECT_EQ(Block(1), (std::vector<std::string>{"Sailor", "Which way?", "\u00bb Right"}));
    // This page has no speaker, and the block has no line for it: empty fields leave no blank
    // label behind.
    EXPECT_EQ(Block(2), (std::vector<std::string>{"Your name?", "\u00bb Ann"}));
    EXPECT_FALSE(window().emptyText->activeSelf());

    // The window takes the taps: the page behind it stays.
    Tap(400, 300);
    EXPECT_EQ(Page(), 4);
    TapControl(window().closeBtn->rectTransform());
    // The window counts as closed at once, but its object stays until the closing has played,
    // hence the half second before the next check.
    EXPECT_FALSE(window().isActive());
    Tick(0.5f);
    EXPECT_FALSE(window().sceneObject().activeSelf());
    // The same tap that turned page 1 now reaches page 4, the last one, and ends the chapter.
    Tap(400, 600);
    ASSERT_TRUE(TickUntil([this] { return overlay->chapterEnded(); })) << "the page behind goes on again";
}

TEST_F(HistoryTest, AtMostFiveHundredPagesOpenedAtTheNewest) {
    Open(Table({Row({{ID, "1"}, {TYPE, "T"}, {TEXT, "One"}})}));
    // Open() has recorded page 1 and the loop adds 505 more, 506 in all. With room for 500, the
    // oldest 6 are dropped and page 7 comes first.
    for (int i = 2; i <= 506; ++i) {
        history().Add({i, "", "Page " + std::to_string(i) + " of a long evening by the harbor.", "", ""});
    }
    ASSERT_EQ(history().entries().size(), Reader::UI::ReadingHistory::MAX_ENTRIES);
    EXPECT_EQ(history().entries().front().page, 7);
    EXPECT_EQ(history().dropped(), 6u);

    window().Open();
    EXPECT_EQ(window().blockCount(), 500u);
    Tick(0.5f);
    // Content many times taller than the view shows that the blocks were really laid out;
    // otherwise the scroll position below would prove little.
    EXPECT_GT(window().content->rectTransform().size().y, 20 * window().scroll->rectTransform().size().y);
    EXPECT_NEAR(window().scroll->normalizedPosition().y, 0, 1e-3) << "at the newest, at the bottom";
    window().Close();
    Tick(0.5f);

    // Three pages arrive while the window is closed, which pushes out pages 7 to 9. Reopening must
    // drop their blocks and add the new ones at the end, still 500 in all, now starting with page
    // 10.
    for (int i = 507; i <= 509; ++i) {
        history().Add({i, "", "More", "", ""});
    }
    window().Open();
    EXPECT_EQ(window().blockCount(), 500u);
    EXPECT_EQ(Block(0), (std::vector<std::string>{"Page 10 of a long evening by the harbor."}));
    EXPECT_EQ(Block(499), (std::vector<std::string>{"More"}));
}

TEST_F(HistoryTest, AnAnswerChosenAfterAnOpeningShowsAtTheNext) {
    Open(Table({
        Row({{ID, "1"}, {TYPE, "DL"}, {TITLE, "Sailor"}, {TEXT, "Which way?"}}),
        Row({{TYPE, "V"}, {TEXT, "Left"}}),
        Row({{ID, "2"}, {TYPE, "T"}, {TEXT, "On."}}),
    }));
    // Opened before the choice, so the block is first built without an answer line.
    window().Open();
    EXPECT_EQ(Block(0), (std::vector<std::string>{"Sailor", "Which way?"}));
    window().Close();
    Tick(0.5f);
    // The answer goes into an entry that already has a block, so the next opening has to bring
    // that block up to date and not only add blocks for new pages.
    answers->Choose(0);
    ASSERT_TRUE(TickUntil([this] { return Page() == 2 && parts->readerUI->waiting().has_value(); }));
    window().Open();
    EXPECT_EQ(window().blockCount(), 2u);
    EXPECT_EQ(Block(0), (std::vector<std::string>{"Sailor", "Which way?", "\u00bb Left"}));
    EXPECT_EQ(Block(1), (std::vector<std::string>{"On."}));
}

TEST_F(HistoryTest, AnEmptyHistorySaysSo) {
    // No chapter has been opened, so nothing has been recorded and the window has only its notice
    // to show.
    window().Open();
    EXPECT_EQ(window().blockCount(), 0u);
    EXPECT_TRUE(window().emptyText->activeSelf());
}

}  // namespace
}  // namespace folio::testing

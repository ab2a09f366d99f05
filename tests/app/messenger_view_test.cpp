// The messenger view as the reader scene builds it, under the real coordinator and reader,
// with the fake text layout and fixed ticks; the use requests are answered by the test as the
// chapter controller would.
#include "reader_ui/messenger_view.h"

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/gameplay_scene/dialogue_windows.h"
#include "app/gameplay_scene/messenger_builder.h"
#include "engine/animator.h"
#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/canvas_group.h"
#include "engine/frame_loop.h"
#include "engine/label.h"
#include "engine/layout_group.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "reader_ui/dialogue_variant.h"
#include "reader_ui/main_view.h"
#include "reader_ui/message_element.h"
#include "reader_ui/messenger_variants.h"
#include "reader_ui/reader_ui.h"
#include "tests/app/reader_scene_test.h"
#include "tests/reader_ui/recording_parts.h"
#include "tests/story/table_builder.h"
#include "tests/support/fake_text_layout.h"
#include "tests/support/log_capture.h"
#include "ui/skin.h"
#include "user/settings.h"

namespace folio::testing {
namespace {

using Reader::UseVariantResult;
using Reader::UI::MessageElement;

// Puts a messenger view beside a bare main view under the coordinator `ui`. Tests start a table,
// run frames until a state is reached, then tap or click; `answers` sets how a use request is
// answered and `requests` records which answers were asked for.
class MessengerTest : public ReaderSceneTest<> {
protected:
    MessengerTest() {
        // The price behind every "gem" row in these tables, read back below as options[1].price ==
        // 2.
        prices = {{"gem", 2}};
        ui->backUI = &back;
        Engine::SceneObject& mainObject = root.CreateChild("MainView");
        mainView = &mainObject.AddComponent<Reader::UI::MainView>();
        // The view calls this for its answer buttons, passing the column and the index. The
        // `auto&` return type keeps the built component a reference; plain deduction would try to
        // return a copy.
        view = &App::BuildMessengerView(root, skin, [this](Engine::SceneObject& column, int index) -> auto& {
            return App::BuildDialogueVariant(column, skin, index);
        });
        ui->behaviours = {mainView, view};
    }

    // Waits for the bubble to appear and taps.
    void Read() {
        // A failed ASSERT here returns from Read alone, not from the test that called it. The wait
        // comes first because a tap on a bubble still appearing is ignored.
        ASSERT_TRUE(RunUntil([this] { return view->isWaiting(); }));
        view->OnPointerClick({});
    }
    Reader::UI::MessengerVariants& panel() const { return *view->variantsView; }
    Engine::RectTransform& chat() const { return *view->tapArea; }

    // Has to stay above `back`, which takes the log in its initializer: members are constructed in
    // the order of declaration.
    CallLog log;
    RecordingBackUI back{log};
    Reader::UI::MainView* mainView = nullptr;
    Reader::UI::MessengerView* view = nullptr;
};

// One table row for a messenger page. The type picks the side (DL left, DR right), and an empty
// title leaves the bubble without its name row.
std::string Message(int id, const std::string& type, const std::string& title, const std::string& text) {
    return Row({{ID, std::to_string(id)}, {TYPE, type}, {VIEW, "messenger"}, {TITLE, title}, {TEXT, text}});
}

TEST_F(MessengerTest, BubblesSitOnTheirSpeakersSideWithTheNameAboveAndTheNewestLowest) {
    Start(Table({Message(1, "DL", "Ann", "Hi there"), Message(2, "DR", "", "Hello"),
                 Message(3, "DR", "", "A much longer answer that takes three lines in its bubble, at the least"),
                 Message(4, "DL", "", "End")}));
    Read();
    // The page number changes before the new bubble has finished appearing, so both conditions are
    // needed before measuring.
    ASSERT_TRUE(RunUntil([this] { return PageId() == 2 && view->isWaiting(); }));
    const auto bubbles = view->Bubbles();
    ASSERT_EQ(bubbles.size(), 2u);
    const MessageElement& left = *bubbles[0];
    const MessageElement& right = *bubbles[1];
    EXPECT_TRUE(left.leftObj->activeSelf());
    EXPECT_FALSE(left.rightObj->activeSelf());
    // Both anchors lie on the left edge, so the bubble does not stretch with the row: its width is
    // sizeDelta.x itself, which the check below relies on.
    EXPECT_EQ(left.bgRect->anchorMin(), (Engine::Vec2{0, 0}));
    EXPECT_EQ(left.bgRect->anchorMax(), (Engine::Vec2{0, 1}));
    EXPECT_FLOAT_EQ(left.bgRect->anchoredPosition().x, left.speakerPadding);
    EXPECT_TRUE(left.labelObj->activeSelf());
    EXPECT_EQ(left.label->text(), "Ann");
    EXPECT_EQ(left.label->alignment, Engine::TextAnchor::MiddleLeft);
    // The bubble hugs its text: the widest line, its margins and one font size for the corners.
    const Engine::Padding m = left.text->margins();
    // The name counts without margins, the text with them. A name 40 wide over a text 100 wide
    // with margins of 10 and 10 at font size 20 gives max(40, 120) + 20 = 140.
    EXPECT_FLOAT_EQ(left.bgRect->sizeDelta().x,
                    std::max(left.label->preferredWidth(), left.text->textInfo().width + m.left + m.right) +
                        left.text->fontSize());

    EXPECT_FALSE(right.leftObj->activeSelf());
    EXPECT_TRUE(right.rightObj->activeSelf());
    // Anchor and pivot both sit at x = 1, so a wider text grows the bubble leftwards and its right
    // edge stays put; the padding is therefore negative.
    EXPECT_EQ(right.bgRect->anchorMin(), (Engine::Vec2{1, 0}));
    EXPECT_EQ(right.bgRect->pivot(), (Engine::Vec2{1, 0}));
    EXPECT_FLOAT_EQ(right.bgRect->anchoredPosition().x, -right.speakerPadding);
    EXPECT_FALSE(right.labelObj->activeSelf());
    EXPECT_EQ(right.text->alignment, Engine::TextAnchor::MiddleRight);  // one line
    // Without a name the bubble is the name row lower than its text would make it with one.
    EXPECT_FLOAT_EQ(right.rectTransform().sizeDelta().y, right.text->preferredHeight());
    EXPECT_FLOAT_EQ(left.rectTransform().sizeDelta().y, left.text->preferredHeight() + left.labelHeight);
    // The y axis points up, so the newer bubble, being lower, has the smaller value.
    EXPECT_LT(right.rectTransform().anchoredPosition().y, left.rectTransform().anchoredPosition().y);

    view->OnPointerClick({});
    ASSERT_TRUE(RunUntil([this] { return PageId() == 3 && view->isWaiting(); }));
    const MessageElement& three = *view->Bubbles().back();
    EXPECT_GE(three.text->lineCount(), 3u);
    // The same DR type was right-aligned on page 2 with its single line; the alignment follows the
    // line count, not the speaker's side alone.
    EXPECT_EQ(three.text->alignment, Engine::TextAnchor::MiddleLeft);  // several lines: left-aligned
    // The bubble leaves the other side free.
    EXPECT_LE(three.bgRect->sizeDelta().x,
              three.rectTransform().rect().size.x - three.speakerPadding - three.oppositePadding +
                  three.text->fontSize());
    // The optional is asserted before it is read. On a message page the control to tap is the chat
    // area itself, not the bubble.
    ASSERT_TRUE(ui->waiting().has_value());
    EXPECT_EQ(ui->waiting()->kind, "tap");
    EXPECT_EQ(ui->waiting()->view, "messenger");
    EXPECT_EQ(ui->waiting()->controls.at(0), &chat());
}

TEST_F(MessengerTest, ATapBeforeTheBubbleHasAppearedDoesNothing) {
    Start(Table({Message(1, "DL", "Ann", "One"), Message(2, "DL", "Ann", "Two")}));
    // Stops at the moment the bubble exists but has not finished appearing, which is the gap the
    // early tap must fall into.
    ASSERT_TRUE(RunUntil([this] { return !view->Bubbles().empty(); }));
    EXPECT_FALSE(view->messageShowed());
    view->OnPointerClick({});
    // Gives a wrongly accepted tap some frames in which to turn the page; checking at once could
    // miss it.
    Run(0.1f);
    EXPECT_EQ(PageId(), 1);
    EXPECT_FALSE(ui->waiting().has_value());
    Read();
    ASSERT_TRUE(RunUntil([this] { return PageId() == 2; }));
}

TEST_F(MessengerTest, AnAnswerPageOpensThePanelRaisesTheListAndGoesOnOnceClosed) {
    // The V rows carry no ID and belong to page 2 above them. That page has a text of its own, yet
    // it opens the panel in place of a bubble.
    Start(Table({Message(1, "DL", "Ann", "Question?"), Message(2, "DR", "", "What do you answer?"),
                 Row({{TYPE, "V"}, {THEN, "answer = yes"}, {TEXT, "Yes"}}),
                 Row({{TYPE, "V"}, {THEN, "answer = gem"}, {PRICE, "gem"}, {TEXT, "For a gem"}}),
                 Message(3, "DL", "Ann", "Thanks")}));
    Read();
    ASSERT_TRUE(RunUntil([this] { return PageId() == 2 && panel().isActive(); }));
    EXPECT_EQ(view->Bubbles().size(), 1u);  // no bubble for the answers
    EXPECT_FALSE(panel().isUsable());        // not while it opens
    ASSERT_TRUE(RunUntil([this] { return panel().isUsable(); }));
    const float target = panel().ButtonsHeight() + panel().baseHeight;
    // Two buttons are showing, and the column is taller than both together, so the gaps around
    // them are part of the height.
    EXPECT_GT(panel().ButtonsHeight(), panel().variants[0]->rectTransform().size().y * 2);
    EXPECT_NEAR(panel().height(), target, 1e-3f);
    EXPECT_NEAR(chat().offsetMin().y, target, 1e-3f);  // the list stands on the panel
    EXPECT_TRUE(panel().variants[0]->sceneObject().activeSelf());
    EXPECT_TRUE(panel().variants[1]->sceneObject().activeSelf());
    // The panel holds more buttons than this page uses; the spare ones have to be switched off, or
    // they would show as extra answers.
    EXPECT_FALSE(panel().variants[2]->sceneObject().activeSelf());
    ASSERT_TRUE(ui->waiting().has_value());
    EXPECT_EQ(ui->waiting()->kind, "choose");
    ASSERT_EQ(ui->waiting()->options.size(), 2u);
    EXPECT_TRUE(ui->waiting()->options[1].paid);
    EXPECT_EQ(ui->waiting()->options[1].price, 2);

    // Set just before the click it is meant for. The refused click must leave the panel usable, so
    // the second click can go through.
    answers = {UseVariantResult::NotPaid};
    panel().variants[1]->Click();
    EXPECT_TRUE(panel().isUsable());  // not enough gems: pick again
    panel().variants[0]->Click();
    // Indexes in click order: the refused paid answer 1, then the free answer 0. The refusal was
    // still a request.
    EXPECT_EQ(requests, (std::vector<int32_t>{1, 0}));
    Run(0.1f);
    EXPECT_EQ(PageId(), 2);  // the page goes on only once the panel has closed
    ASSERT_TRUE(RunUntil([this] { return PageId() == 3; }));
    // A closed panel returns to its base height with its buttons off, so the next answer page
    // starts from the same state.
    EXPECT_FLOAT_EQ(panel().height(), panel().baseHeight);
    EXPECT_FALSE(panel().variants[0]->sceneObject().activeSelf());
    EXPECT_EQ(reader.GetParam<std::string>("answer", ""), "yes");
}

TEST_F(MessengerTest, APaidAnswerClosesThePanelOnceItsGemHasLanded) {
    HeldFlight gems;
    // Stands in for the resources panel: it keeps the landing callback instead of calling it, so
    // the test decides when the gem arrives.
    panel().findResourcesPanel = [&gems] { return &gems; };
    Start(Table({Message(1, "DR", "", "Pay?"), Row({{TYPE, "V"}, {THEN, "paid = yes"}, {PRICE, "gem"}, {TEXT, "A gem"}}),
                 Message(2, "DL", "", "Thanks")}));
    // No tap is needed first: page 1 itself has the answer, so the panel opens straight away.
    ASSERT_TRUE(RunUntil([this] { return panel().isUsable(); }));
    // The flags are combined: Success accepts the answer, and Paid says a gem was spent, which is
    // what brings in the flight.
    answers = {UseVariantResult::Success | UseVariantResult::Paid};
    panel().variants[0]->Click();
    ASSERT_TRUE(gems.land);
    EXPECT_EQ(gems.target, &panel().variants[0]->rectTransform());
    EXPECT_FLOAT_EQ(gems.flyTime, 0.25f);
    // Four times the flight time of 0.25 s, so a panel that closed on a timer rather than on the
    // landing would be gone by now.
    Run(1);
    EXPECT_TRUE(panel().variants[0]->sceneObject().activeSelf());  // open until the gem lands
    EXPECT_EQ(PageId(), 1);
    gems.land();
    ASSERT_TRUE(RunUntil([this] { return PageId() == 2; }));
    EXPECT_EQ(reader.GetParam<std::string>("paid", ""), "yes");
}

TEST_F(MessengerTest, TwentyFiveMessagesKeepTwentyBubblesReusingTheOldest) {
    std::string csv;
    for (int i = 1; i <= 25; ++i) {
        // The newline goes before each row but the first, so the table has no blank line. Odd
        // numbers sit on the left, even ones on the right.
        csv += (i > 1 ? "\n" : "") + Message(i, i % 2 ? "DL" : "DR", "", "Message " + std::to_string(i));
    }
    // Gives the tap on message 25 a page to go on to. No frame runs after that tap, so this row's
    // bubble is not among those checked below.
    csv += "\n" + Message(26, "DL", "", "Last");
    Start(csv);
    size_t most = 0;
    for (int i = 1; i <= 25; ++i) {
        ASSERT_TRUE(RunUntil([this, i] { return PageId() == i && view->isWaiting(); })) << i;
        // Tracks the peak over the whole run; the final size alone would not show a list that grew
        // past 20 and was trimmed later.
        most = std::max(most, view->Bubbles().size());
        view->OnPointerClick({});
    }
    EXPECT_EQ(most, 20u);
    const auto bubbles = view->Bubbles();
    ASSERT_EQ(bubbles.size(), 20u);
    // 25 messages in 20 bubbles: the first five were overwritten, so the oldest one left is 25 -
    // 20 + 1 = 6.
    EXPECT_EQ(bubbles.front()->text->text(), "Message 6");
    EXPECT_EQ(bubbles.back()->text->text(), "Message 25");
    // The index runs round the 20 bubbles: 25 messages leave it at 25 - 20 = 5.
    EXPECT_EQ(view->msgIndex(), 5);
    // The list follows the order: each bubble below the one before it.
    for (size_t i = 1; i < bubbles.size(); ++i) {
        // A reused bubble has to move to the bottom. Left in its old place, message 21 would stand
        // above message 6.
        EXPECT_LT(bubbles[i]->rectTransform().anchoredPosition().y, bubbles[i - 1]->rectTransform().anchoredPosition().y);
    }
}

TEST_F(MessengerTest, BubblesAddedTogetherAllAppearAndThenRest) {
    Start(Table({Message(1, "DL", "Ann", "One")}));
    ASSERT_TRUE(RunUntil([this] { return view->isWaiting(); }));
    // Two messages with no frame between them, so the second arrives before the first has begun to
    // appear. Each must still finish its own fade.
    view->AddNextMessage("Two", "Ann", true);
    view->AddNextMessage("Three", "", false);
    Run(1);
    const auto bubbles = view->Bubbles();
    ASSERT_EQ(bubbles.size(), 3u);
    for (const MessageElement* bubble : bubbles) {
        EXPECT_FLOAT_EQ(bubble->sceneObject().GetComponent<Engine::CanvasGroup>()->alpha(), 1.0f)
            << bubble->text->text();
        // Once shown, a bubble's animator is switched off, so it has to end at full alpha first or
        // it would stay half faded.
        EXPECT_FALSE(bubble->animator->enabled()) << bubble->text->text();
    }
}

TEST_F(MessengerTest, LeavingWithThePanelOpenClosesItWithoutEndingThePage) {
    Start(Table({Message(1, "DL", "Ann", "Question?"), Message(2, "DR", "", "Answer"),
                 Row({{TYPE, "V"}, {TEXT, "Yes"}}), Message(3, "DL", "", "After")}));
    Read();
    ASSERT_TRUE(RunUntil([this] { return PageId() == 2 && panel().isActive(); }));
    bool ended = false;
    // Hiding takes frames, and this callback marks its end; the checks below would be too early
    // right after Hide.
    ui->onProcessedEnd.Add([&ended] { ended = true; });
    ui->Hide(true);
    ASSERT_TRUE(RunUntil([&ended] { return ended; }));
    // Closing the panel this way is not an answer: no choice was made, so the reader must not move
    // on to page 3.
    EXPECT_EQ(PageId(), 2);
    EXPECT_FALSE(panel().isActive());
    EXPECT_FLOAT_EQ(panel().height(), panel().baseHeight);
    EXPECT_FALSE(view->sceneObject().activeSelf());
    // Some frames pass before counting, since the bubbles need not be gone in the same frame as
    // the view turns inactive.
    Run(0.1f);
    EXPECT_TRUE(view->Bubbles().empty());  // hiding destroys the bubbles
}

TEST_F(MessengerTest, AnswersThatAllFailAreAMessageAndAnEarlyTapWaitsForTheBackground) {
    // The recording background keeps its end callback in pendingEnd until the test calls it,
    // standing for an animation of unknown length.
    back.holdAnimation = true;
    Start(Table({Row({{ID, "1"}, {TYPE, "DL"}, {VIEW, "messenger"}, {BG_ANIM, "pan"}, {TITLE, "Ann"},
                      {TEXT, "Still there?"}}),
                 Row({{TYPE, "V"}, {COND, "never = 1"}, {TEXT, "Yes"}}), Message(2, "DL", "Ann", "Good")}));
    // The answers all fail: the page is a bubble to tap, not an empty panel.
    ASSERT_TRUE(RunUntil([this] { return view->isWaiting(); }));
    EXPECT_FALSE(panel().isActive());
    EXPECT_EQ(view->Bubbles().size(), 1u);
    ASSERT_TRUE(back.pendingEnd);  // the background still plays
    view->OnPointerClick({});
    Run(0.2f);
    EXPECT_EQ(PageId(), 1);  // kept ...
    // Ending the background is enough to turn the page: the tap made earlier was remembered, and
    // no second one is sent.
    back.pendingEnd();
    ASSERT_TRUE(RunUntil([this] { return PageId() == 2; }));  // ... and delivered
}

TEST_F(MessengerTest, APageOfAnotherTypeIsLoggedAndPassedOver) {
    // Created before Start, so that messages logged while the first page is handled are caught
    // too.
    LogCapture errors;
    // Both rows are faulty in different ways. Type T is passed over with no tap, while page 2,
    // whose text is empty, is reported but still gets its bubble.
    Start(Table({Row({{ID, "1"}, {TYPE, "T"}, {VIEW, "messenger"}, {TEXT, "Narration"}}), Message(2, "DL", "", "")}));
    ASSERT_TRUE(RunUntil([this] { return PageId() == 2 && !view->Bubbles().empty(); }));
    EXPECT_TRUE(errors.Contains("[Table Error] Unknown window type `T` on page 1"));
    EXPECT_TRUE(errors.Contains("[Table Error] Message text cannot be empty"));
}

}  // namespace
}  // namespace folio::testing

// The selector window as the reader scene builds it, under the real coordinator, main view and
// reader, its pictures built by the character loader from an in-memory catalog; the use
// requests are answered by the test as the chapter controller would.
#include "reader_ui/selector_window.h"

#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/autoplay/autoplay_output.h"
#include "app/autoplay/reading_autoplay.h"
#include "app/gameplay_scene/selector_builder.h"
#include "engine/animator.h"
#include "engine/button.h"
#include "engine/label.h"
#include "engine/pointer_input.h"
#include "engine/toggle.h"
#include "reader_ui/main_view.h"
#include "reader_ui/reader_ui.h"
#include "reader_ui/selector_variant.h"
#include "tests/app/reader_scene_test.h"
#include "tests/reader_ui/figure_scene.h"
#include "app/gameplay_scene/reader_windows.h"
#include "engine/canvas.h"
#include "reader_ui/text_window.h"
#include "tests/platform/storage/memory_key_value_store.h"
#include "tests/support/fake_text_layout.h"
#include "user/resource.h"
#include "user/settings.h"
#include "tests/story/table_builder.h"
#include "tests/support/log_capture.h"
#include "ui/dialogue_window.h"
#include "ui/paid_button.h"
#include "ui/skin.h"

namespace folio::testing {
namespace {

using Reader::UI::SelectorWindow;
using Result = folio::UI::DialogueWindow::Result;
using Reader::UseVariantResult;

// Page 1 offers three hair pictures and two coats, and page 2 follows once they are accepted. Use
// requests carry a variant's position on the whole page, so hair is 0 to 2 and coats are 3 and 4,
// while `selected()` counts within a tab: Wool is 4 in a request but 1 in VCOAT.
std::string Wardrobe() {
    return Table({Row({{ID, "1"}, {TYPE, "S"}}),
                  Row({{TYPE, "VHAIR"}, {THEN, "hair = tied"}, {IMAGE, "hair_tied"}, {TITLE, "Tied"}}),
                  Row({{TYPE, "VHAIR"}, {THEN, "hair = loose"}, {IMAGE, "hair_loose"}, {TITLE, "Loose"}}),
                  Row({{TYPE, "VHAIR"}, {THEN, "hair = short"}, {TITLE, "Short"}}),
                  Row({{TYPE, "VCOAT"}, {THEN, "coat = oilskin"}, {IMAGE, "coat_oilskin"}, {TITLE, "Oilskin"}}),
                  Row({{TYPE, "VCOAT"}, {THEN, "coat = wool"}, {PRICE, "wool"}, {IMAGE, "coat_wool"},
                       {TITLE, "Wool"}}),
                  Row({{ID, "2"}, {TYPE, "T"}, {TEXT, "Dressed"}})});
}

// The plain type V gets no tabs, so the page's title is shown in their place. Red is free and has
// request key 0; Gold has key 1 and costs 3 through the fixture's price table.
std::string Lamps() {
    return Table({Row({{ID, "1"}, {TYPE, "S"}, {TITLE, "Choose a lamp"}}),
                  Row({{TYPE, "V"}, {THEN, "lamp = red"}, {IMAGE, "lamp_red"}, {TITLE, "Red"}}),
                  Row({{TYPE, "V"}, {THEN, "lamp = gold"}, {PRICE, "gold"}, {IMAGE, "lamp_gold"}, {TITLE, "Gold"}}),
                  Row({{ID, "2"}, {TYPE, "T"}, {TEXT, "Lit"}})});
}

// A gem balance that tests set directly through `amount`. Nothing in it raises `changed`, so a new
// balance is seen only by reading `count()` again.
class Gems final : public User::IUserResource {
public:
    int32_t count() override { return amount; }
    Event<int32_t>& onCountChanged() override { return changed; }
    // Grants any amount without comparing it with the balance. The refusals in these tests
    // therefore come from the queued `answers`, not from here.
    bool Consume(int32_t value) override {
        amount -= value;
        return true;
    }
    int32_t amount = 0;
    Event<int32_t> changed;
};

// Puts the main view with its text and selector windows under the scene's coordinator. Tests call
// `Start` with a table, then alternate presses with `Settle`, because a press starts slides that
// need frames to finish. What was asked for collects in `requests`, and `answers` must be filled
// before the press that is to receive them.
class SelectorTest : public ReaderSceneTest<FigureScene> {
protected:
    SelectorTest() {
        for (const char* key : {"hair_tied", "hair_loose", "coat_oilskin", "coat_wool", "lamp_red", "lamp_gold"}) {
            // The name inside each entry is what tests later read back from the built picture,
            // which tells them that the right one was loaded.
            catalog.Add(std::string("harbor/options/") + key, std::string(R"({"name": ")") + key + R"("})");
        }
        Ready();
        // The keys match the PRICE cells of the tables. `Start` hands this table to the reader, so
        // it has to be filled before then.
        prices = {{"wool", 4}, {"gold", 3}, {"huge", 50}};
        Engine::SceneObject& viewObject = root.CreateChild("MainView");
        viewObject.rectTransform().SetAnchors({0, 0}, {1, 1});
        text = &App::BuildTextWindow(viewObject, skin);
        window = &App::BuildSelectorWindow(viewObject, root, skin, &loader);
        view = &viewObject.AddComponent<Reader::UI::MainView>();
        view->textWindow = text;
        view->selectorWindow = window;
        // The coordinator gets the view after both windows are attached, and before a test can
        // call `Start`, which initialises and shows it.
        ui->behaviours = {view};
    }

    // Frames until the window takes the player's input again.
    void Settle() {
        // Both conditions are needed: a test that went on during a slide could still find the
        // outgoing picture active.
        ASSERT_TRUE(RunUntil([this] { return window->isBrowsable() && !AnyVariantSliding(); }));
    }
    // Looks through the variants of every tab, not just the open one, since switching tabs moves
    // pictures of both. Variants with no instance have nothing to animate and are passed over.
    bool AnyVariantSliding() const {
        for (const auto& type : window->types()) {
            for (const auto& image : *window->VariantsOf(type)) {
                if (image.instance != nullptr && image.instance->rootAO->isPlaying()) {
                    return true;
                }
            }
        }
        return false;
    }
    // Joins the open tab and the current title, as in "VCOAT:Wool", so one comparison checks both.
    // With no current picture it gives an empty string.
    std::string Shown() const {
        const auto* image = window->current();
        return image != nullptr ? *window->variantTab() + ":" + image->title : "";
    }
    std::string Button() const { return window->selectBtn->text->text(); }
    // Presses the button and waits for the slides. The request callback answers within the press,
    // so `requests` already holds the pick when this returns, but the question may still need
    // frames; `Confirm` waits for that.
    void Select() {
        window->selectBtn->OnPointerClick({});
        Settle();
    }
    // Waits for the question before answering, then calls the window's handler directly instead of
    // going through its buttons.
    void Confirm(Result result) {
        ASSERT_TRUE(RunUntil([this] { return window->confirmWindow->isActive(); }));
        result == Result::Yes ? window->confirmWindow->OnYes() : window->confirmWindow->OnNo();
    }
    Gems gems;
    Reader::UI::MainView* view = nullptr;
    Reader::UI::TextWindow* text = nullptr;
    SelectorWindow* window = nullptr;
};

TEST_F(SelectorTest, WardrobeOpensOnTheFirstTabBrowsesAndWraps) {
    Start(Wardrobe());
    Settle();
    EXPECT_EQ(window->types(), (std::vector<std::string>{"VHAIR", "VCOAT"}));
    EXPECT_TRUE(window->tabsAnchor->sceneObject().activeSelf());
    EXPECT_EQ(Shown(), "VHAIR:Tied");
    EXPECT_EQ(window->caption->text(), "Tied");
    // The value follows the kind of tab: 1 for hair here, 2 for coats and 0 for plain variants in
    // the tests below.
    EXPECT_EQ(window->anchorAnimator->GetInteger("ShowType"), 1);
    EXPECT_TRUE(window->tabs[0].toggle->isOn());
    EXPECT_FALSE(window->tabs[0].toggle->interactable);
    // The tab's pictures are built; the one without an image has none and is still offered.
    const auto& hair = *window->VariantsOf("VHAIR");
    ASSERT_NE(hair[0].instance->imageInstance(), nullptr);
    EXPECT_EQ(hair[0].instance->imageInstance()->name(), "hair_tied");
    EXPECT_EQ(hair[2].instance->imageInstance(), nullptr);
    // Once the picture is in place it waits for a pick among the tab's pictures, the one on
    // screen first.
    ASSERT_TRUE(RunUntil([this] { return ui->waiting().has_value(); }));
    // A copy, because the coordinator's wait is replaced as browsing goes on.
    const auto opened = *ui->waiting();
    EXPECT_EQ(opened.kind, "choose");
    EXPECT_EQ(opened.page, 1);
    EXPECT_EQ(opened.type, "S");
    ASSERT_EQ(opened.options.size(), 3u);
    EXPECT_EQ(opened.options[0].tab, "VHAIR");
    EXPECT_EQ(opened.options[0].control, &window->selectBtn->rectTransform());
    // Only the picture on screen can be taken with the select button. The others name the button
    // that browses towards them, here the right one for Loose.
    EXPECT_EQ(opened.options[1].control, &window->rightBtn->rectTransform());
    EXPECT_EQ(opened.options[2].index, 2);

    // The current picture and caption change at once, before any frame runs; only the slide takes
    // time. With three pictures, left from position 0 gives position 2.
    window->LookLeft();
    EXPECT_EQ(Shown(), "VHAIR:Short");  // left from the first shows the last
    EXPECT_EQ(window->caption->text(), "Short");
    Settle();
    window->LookRight();
    EXPECT_EQ(Shown(), "VHAIR:Tied");  // right from the last shows the first
    Settle();
    window->rightBtn->OnPointerClick({});
    EXPECT_EQ(Shown(), "VHAIR:Loose");
    Settle();
    EXPECT_FALSE(hair[0].instance->sceneObject().activeSelf());  // slid out, then switched off
    EXPECT_EQ(Button(), "Select");
}

TEST_F(SelectorTest, PicksGoTabByTabThenTogetherAndYesEndsThePage) {
    window->findGems = [this] { return &gems; };
    Start(Wardrobe());
    Settle();
    // Moves from Tied to Loose, so the pick has key 1 and can't be mistaken for a default of 0.
    window->LookRight();
    Settle();
    Select();  // Loose
    EXPECT_EQ(Shown(), "VCOAT:Oilskin");
    EXPECT_EQ(window->anchorAnimator->GetInteger("ShowType"), 2);
    EXPECT_EQ(window->VariantsOf("VCOAT")->at(0).instance->imageInstance()->name(), "coat_oilskin");
    window->LookRight();
    Settle();
    EXPECT_EQ(Button(), "Take  <sprite=1> 4");  // priced and not bought
    // With two coats, left leads to Oilskin and right returns to Wool, so the wait read below must
    // follow the latest picture and not the first one shown.
    window->LookLeft();
    Settle();
    window->LookRight();
    Settle();
    const uint64_t browsed = ui->waiting()->serial;
    // One gem short of Wool's price of 4, which makes its option unaffordable in the wait taken
    // next. The queued answer still lets the purchase through.
    gems.amount = 3;
    window->tabs[1].toggle->OnPointerClick({});  // the open tab's toggle does nothing
    // An unchanged serial shows that no new wait was posted for the press.
    EXPECT_EQ(ui->waiting()->serial, browsed);
    // Taken before the pick, because afterwards the window moves on to the question.
    const auto coatWait = window->CurrentWait();
    // Only the first request gets this answer. The queue is then empty, so the two combined
    // requests receive plain Success.
    answers = {UseVariantResult::Success | UseVariantResult::Paid};
    Select();
    EXPECT_TRUE(window->VariantsOf("VCOAT")->at(1).isBought);
    // Every tab has a pick: one use request per tab in the order the types came, then the
    // question.
    EXPECT_EQ(requests, (std::vector<int32_t>{1, 4, 1, 4}));
    ASSERT_TRUE(RunUntil([this] { return window->confirmWindow->isActive(); }));
    EXPECT_EQ(window->confirmWindow->text->text(), "Are you satisfied with your appearance?");
    EXPECT_FALSE(window->selectBtn->sceneObject().activeSelf());
    ASSERT_TRUE(RunUntil([this] { return ui->waiting() && ui->waiting()->kind == "tap"; }));
    EXPECT_EQ(ui->waiting()->controls.at(0), &window->confirmWindow->yesBtn->rectTransform());
    // The coat tab's wait named its pictures from the one on screen, with their prices.
    EXPECT_EQ(coatWait.options.at(0).index, 4);
    EXPECT_TRUE(coatWait.options.at(0).paid);
    EXPECT_EQ(coatWait.options.at(0).price, 4);
    EXPECT_FALSE(coatWait.options.at(0).affordable);

    Confirm(Result::No);  // the picks stay; the player may look again
    ASSERT_TRUE(RunUntil([this] { return window->selectBtn->sceneObject().activeSelf(); }));
    EXPECT_EQ(window->selected().at("VHAIR"), 1);
    EXPECT_EQ(window->selected().at("VCOAT"), 1);
    EXPECT_EQ(Button(), "Select");  // bought now
    EXPECT_EQ(PageId(), 1);

    window->tabs[0].toggle->OnPointerClick({});
    Settle();
    EXPECT_EQ(Shown(), "VHAIR:Loose");  // a tab opens on its pick
    window->LookRight();
    Settle();
    Select();  // Short (no picture) may be picked; every tab has a pick, so all go together
    // The new hair pick adds 2, then the combined accept adds 2 and 4. Wool keeps its earlier pick
    // and isn't requested on its own again.
    EXPECT_EQ(requests, (std::vector<int32_t>{1, 4, 1, 4, 2, 2, 4}));
    Confirm(Result::Yes);
    ASSERT_TRUE(RunUntil([this] { return PageId() == 2 && text->isActive(); }));
    EXPECT_EQ(reader.GetParam<std::string>("hair", ""), "short");
    EXPECT_EQ(reader.GetParam<std::string>("coat", ""), "wool");
    EXPECT_FALSE(window->isActive());
    EXPECT_TRUE(window->types().empty());
    EXPECT_TRUE(catalog.live.empty());  // every picture went back
    EXPECT_EQ(window->variantsAnchor->childCount(), 0u);
}

TEST_F(SelectorTest, OpeningTheSecondTabFirstStillAsksForTheFirst) {
    Start(Wardrobe());
    Settle();
    window->tabs[1].toggle->OnPointerClick({});
    Settle();
    EXPECT_EQ(Shown(), "VCOAT:Oilskin");
    Select();
    // Back to the unpicked tab instead of accepting its first picture unseen.
    EXPECT_EQ(Shown(), "VHAIR:Tied");
    // Oilskin is the fourth variant on the page, hence key 3, although it is the first in its tab.
    EXPECT_EQ(requests, (std::vector<int32_t>{3}));
    EXPECT_FALSE(window->confirmWindow->isActive());
    Select();
    // After 3 for the coat and 0 for the hair, the combined requests are 0 and 3: they follow the
    // order of the tabs, not the order in which the picks were made.
    EXPECT_EQ(requests, (std::vector<int32_t>{3, 0, 0, 3}));
    Confirm(Result::Yes);
    ASSERT_TRUE(RunUntil([this] { return PageId() == 2; }));
}

TEST_F(SelectorTest, LampsHaveNoTabsAndOnePickAsksAtOnce) {
    Start(Lamps());
    Settle();
    EXPECT_FALSE(window->tabsAnchor->sceneObject().activeSelf());
    EXPECT_TRUE(window->title->sceneObject().activeSelf());  // the page's title instead
    EXPECT_EQ(window->title->text(), "Choose a lamp");
    EXPECT_EQ(Shown(), "V:Red");
    EXPECT_EQ(window->anchorAnimator->GetInteger("ShowType"), 0);
    window->LookRight();
    Settle();
    // Gold is requested and refused, so the single tab stays without a pick and no combined
    // request follows. `requests` gains just one 1.
    answers = {UseVariantResult::NotPaid};
    Select();  // not enough gems: unpicked, usable again
    EXPECT_EQ(Shown(), "V:Gold");
    EXPECT_TRUE(window->isInteractable());
    EXPECT_FALSE(window->confirmWindow->isActive());
    answers = {UseVariantResult::None};
    Select();  // the purchase failed
    EXPECT_TRUE(window->isInteractable());
    EXPECT_FALSE(window->confirmWindow->isActive());
    window->LookLeft();
    Settle();
    // With one tab a full pick makes two requests for the same key: the first answer accepts Red,
    // the second fails the combined step. That gives the last two zeros below.
    answers = {UseVariantResult::Success, UseVariantResult::None};
    Select();  // the combined accept fails: no question, the window stays
    EXPECT_EQ(requests, (std::vector<int32_t>{1, 1, 0, 0}));
    EXPECT_FALSE(window->confirmWindow->isActive());
    EXPECT_TRUE(window->isInteractable());
    // The queue is empty by now, so both requests succeed and the question appears.
    Select();
    Confirm(Result::Yes);
    ASSERT_TRUE(RunUntil([this] { return PageId() == 2; }));
    EXPECT_EQ(reader.GetParam<std::string>("lamp", ""), "red");
}

// Here the panel holds the flight's callback until the test calls it, which separates the paid
// answer from the question that follows it.
TEST_F(SelectorTest, APaidPickWaitsForItsGemToLand) {
    HeldFlight panel;
    window->findResourcesPanel = [&panel] { return &panel; };
    Start(Lamps());
    Settle();
    window->LookRight();
    Settle();
    answers = {UseVariantResult::Success | UseVariantResult::Paid};
    // Pressed directly and not through `Select`, since the checks below look at the state right
    // after the press, before any frame has run.
    window->selectBtn->OnPointerClick({});
    ASSERT_TRUE(panel.land);
    EXPECT_EQ(panel.target, &window->selectBtn->rectTransform());
    EXPECT_TRUE(panel.toTarget);
    EXPECT_FLOAT_EQ(panel.flyTime, 0.25f);
    EXPECT_EQ(Button(), "Select");
    EXPECT_FALSE(window->isInteractable());
    // Four times the flight's 0.25 s, so a window that counted time instead of waiting for the
    // callback would have asked by now.
    Run(1);
    EXPECT_FALSE(window->confirmWindow->isActive());
    panel.land();
    Confirm(Result::Yes);
    ASSERT_TRUE(RunUntil([this] { return PageId() == 2; }));
    EXPECT_EQ(reader.GetParam<std::string>("lamp", ""), "gold");
}

// Autoplay through the pointer input on the real buttons: each tab's first affordable picture,
// browsed to with the right button, then "Yes"; nothing affordable ends the run.
class SelectorAutoplayTest : public SelectorTest {
protected:
    // The coordinator must have the registry before `Start`, or autoplay would have no waits to
    // read. The gems decide which options count as affordable.
    SelectorAutoplayTest() {
        ui->waits = &waits;
        pointers.SetCanvas(root.GetComponent<Engine::Canvas>());
        window->findGems = [this] { return &gems; };
    }
    // The registry goes before the scene whose coordinator posted in it.
    ~SelectorAutoplayTest() override { ui->waits = nullptr; }
    // Frames with autoplay acting after each, until `done` or it gives up.
    template <class Done>
    bool Play(Done done) {
        // Autoplay acts inside the condition, so it also runs once before the first tick. Giving
        // up returns true as well, which spares the full time limit; callers must check `stuck()`
        // to tell the two endings apart.
        return RunUntil([&] {
            autoplay.Update(FRAME);
            return done() || autoplay.stuck();
        });
    }
    // Parses each output line as a JSON object of its own and keeps those of one event, in the
    // order written.
    std::vector<Json> Lines(std::string_view event) const {
        std::vector<Json> lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) {
            Json parsed = Json::parse(line);
            if (parsed["event"] == event) {
                lines.push_back(std::move(parsed));
            }
        }
        return lines;
    }

    // The order of these members matters: `autoplay` is built from `waits`, `pointers` and
    // `output`, and `output` from `out`, so each must be declared before its user and is destroyed
    // after it.
    folio::UI::PlayerWaits waits;
    Engine::PointerInput pointers{world, loop};
    std::ostringstream out;
    App::AutoplayOutput output{out};
    App::ReadingAutoplay autoplay{waits, pointers, output, {}};
};

TEST_F(SelectorAutoplayTest, EachTabsFirstAffordablePictureThenYes) {
    // Ten gems cover the two wool prices, 4 + 4 = 8, but not the 50 of Big. Tied wins over the
    // free Loose because it comes first, and the coat choice skips key 2 for key 3.
    gems.amount = 10;
    Start(Table({Row({{ID, "1"}, {TYPE, "S"}}),
                 Row({{TYPE, "VHAIR"}, {THEN, "hair = tied"}, {PRICE, "wool"}, {IMAGE, "hair_tied"}, {TITLE, "Tied"}}),
                 Row({{TYPE, "VHAIR"}, {THEN, "hair = loose"}, {IMAGE, "hair_loose"}, {TITLE, "Loose"}}),
                 Row({{TYPE, "VCOAT"}, {THEN, "coat = big"}, {PRICE, "huge"}, {TITLE, "Big"}}),
                 Row({{TYPE, "VCOAT"}, {THEN, "coat = wool"}, {PRICE, "wool"}, {IMAGE, "coat_wool"}, {TITLE, "Wool"}}),
                 Row({{ID, "2"}, {TYPE, "T"}, {TEXT, "Dressed"}})}));
    ASSERT_TRUE(Play([this] { return PageId() == 2; })) << out.str();
    EXPECT_FALSE(autoplay.stuck()) << out.str();
    // The first affordable picture of each tab (paid ones count when the gems cover them).
    EXPECT_EQ(Lines("choose"),
              (std::vector<Json>{Json::parse(R"({"event":"choose","page":1,"tab":"VHAIR","index":0,"price":4,"paid":true})"),
                                 Json::parse(R"({"event":"choose","page":1,"tab":"VCOAT","index":3,"price":4,"paid":true})")}));
    EXPECT_EQ(reader.GetParam<std::string>("hair", ""), "tied");
    EXPECT_EQ(reader.GetParam<std::string>("coat", ""), "wool");
    // One page line per wait: each tab, then the question.
    const auto pages = Lines("page");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[2]["text"], "Are you satisfied with your appearance?");
}

TEST_F(SelectorAutoplayTest, NothingAffordableEndsTheRunWithAnError) {
    // One gem is below both prices, 4 and 3, and neither lamp is free.
    gems.amount = 1;
    Start(Table({Row({{ID, "1"}, {TYPE, "S"}}),
                 Row({{TYPE, "V"}, {PRICE, "wool"}, {IMAGE, "lamp_red"}, {TITLE, "Red"}}),
                 Row({{TYPE, "V"}, {PRICE, "gold"}, {IMAGE, "lamp_gold"}, {TITLE, "Gold"}}),
                 Row({{ID, "2"}, {TYPE, "T"}, {TEXT, "Lit"}})}));
    // The condition is never met, so a true result can only come from autoplay giving up within
    // the time limit.
    ASSERT_TRUE(Play([] { return false; }));
    EXPECT_TRUE(autoplay.stuck());
    const auto errors = Lines("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["message"], "nothing affordable on page 1");
    EXPECT_TRUE(Lines("choose").empty());
    EXPECT_EQ(PageId(), 1);
}

TEST_F(SelectorTest, RefusedTablesStopThePageAndLeaveNothing) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> variants;  // type, image
        std::string error;
    };
    // Mixing is tried in both orders, since the clash may show at the second variant whichever
    // kind came first. The last case pairs a known tab with a type that has none.
    const std::vector<Case> cases = {
        {{{"V", "lamp_red"}, {"VHAIR", "hair_tied"}}, "[Table Error] Use common and special types separately"},
        {{{"VHAIR", "hair_tied"}, {"V", "lamp_red"}}, "[Table Error] Use common and special types separately"},
        {{{"VHAIR", "hair_tied"}, {"VBOOTS", "boots"}}, "[Table Error] Special type tab not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        std::string csv = Row({{ID, "1"}, {TYPE, "S"}});
        for (const auto& [type, image] : c.variants) {
            // Rows are joined by hand because their number varies by case; `Table` then receives
            // the whole page as one element.
            csv += "\n" + Row({{TYPE, type}, {IMAGE, image}, {TITLE, image}});
        }
        LogCapture errors;
        std::string raised;
        ui->onReadError.Add([&raised](const std::string& message) { raised = message; });
        Start(Table({csv}));
        Run(1);
        EXPECT_EQ(raised, c.error);
        EXPECT_FALSE(window->isActive());
        EXPECT_EQ(window->variantsAnchor->childCount(), 0u);
        // The handler refers to this round's `raised`, so it is removed before that string goes
        // out of scope.
        ui->onReadError.Clear();
        // All cases share one coordinator and window. Hiding and running a second of frames clears
        // the page before the next `Start`.
        ui->Hide(true);
        Run(1);
    }
}

}  // namespace
}  // namespace folio::testing

// Dialogue pages through the real coordinator, main view and reader: figures built by the
// character loader from the chapter's container over an in-memory prefab catalog, the emotion
// following the pages, the waits the registry gets and the player's answers pressed on them; the
// use requests are answered by the test as the chapter controller would.
#include <gtest/gtest.h>

#include "engine/pointer_input.h"
#include "reader_ui/character_loader.h"
#include "reader_ui/emotion_part.h"
#include "reader_ui/main_view.h"
#include "reader_ui/reader_ui.h"
#include "tests/reader_ui/dialogue_fixture.h"
#include "tests/reader_ui/figure_scene.h"
#include "tests/story/table_builder.h"
#include "tests/support/log_capture.h"
#include "ui/player_waits.h"
#include "user/resource.h"

namespace folio::testing {
namespace {

using Reader::UseVariantResult;
using Window = Reader::UI::CharacterDialogueWindow;

// A gem balance the test holds by hand: the count is whatever `held` says, and Consume refuses
// without changing it. It starts at 0, so an answer priced 30 is out of reach.
class Gems final : public User::IUserResource {
public:
    int32_t count() override { return held; }
    Event<int32_t>& onCountChanged() override { return changed; }
    bool Consume(int32_t) override { return false; }
    int32_t held = 0;
    Event<int32_t> changed;
};

// Wires the windows, loader, reader and wait registry together once per test; a test then calls
// Start with its table and goes on by pressing the controls of the waits it is given.
class DialogueFlowTest : public DialogueTest {
protected:
    DialogueFlowTest() {
        settings.SetTextSpeed(0);
        catalog.Add("harbor/figures/keeper_body_part",
                    PartPrefab("keeper_body_part", 0, "[1000, 2000]", "[200, 100, 600, 1900]"));
        catalog.Add("harbor/figures/keeper_face_part", FACE_PART);
        catalog.Add("harbor/figures/sailor", R"({"name": "sailor"})");
        // Collect reads the catalog's locations, so it comes after the three Adds.
        container.Collect(catalog.locations);
        loader.resources = &container;
        loader.reader = &reader;
        // Both windows share one loader, so generated() can be checked for the two sides at once.
        for (Window* window : {&left, &right}) {
            window->resources = &loader;
            window->findGems = [this]() -> User::IUserResource* { return &gems; };
        }
        Engine::SceneObject& uiObject = root.CreateChild("ReaderUI");
        ui = &uiObject.AddComponent<Reader::UI::ReaderUI>();
        ui->reader = &reader;
        ui->waits = &waits;
        view = &root.CreateChild("MainView").AddComponent<Reader::UI::MainView>();
        view->dialogueLeftWindow = &left;
        view->dialogueRightWindow = &right;
        view->textWindow = &MakeTextWindow();
        ui->behaviours = {view};
    }
    // This body runs before the members are destroyed, so the objects under root go while the
    // reader, the waits and the gems they point at still exist.
    ~DialogueFlowTest() override {
        root.Destroy();
        world.FlushDestroyed();
    }
    // Sets up the UI before the reader gets its table, and shows it last. The price list given to
    // the reader holds `map` at 30, which is what a PRICE cell of `map` comes to.
    void Start(const std::string& csv) {
        ui->Init(std::nullopt, saved, [this](int32_t index, Reader::UI::ReaderUI::OnUseVariantResult onResult) {
            requests.push_back(index);
            // Results are taken from the front of the queue, one per request; with the queue empty
            // the answer is Success, so a test queues just the refusals it wants.
            const UseVariantResult result = results.empty() ? UseVariantResult::Success : results.front();
            if (!results.empty()) {
                // The result is copied and taken off the queue before onResult runs, so a request
                // made from inside that call would find the next result and not this one again.
                results.erase(results.begin());
            }
            onResult(result);
        });
        reader.Init(csv, Json::object(), {{"map", 30}}, 0);
        ui->Show();
    }
    // Presses `control` of the wait up and gives the next wait posted after it (a press may post
    // at once, or take the wait down).
    const folio::UI::PlayerWait* PressAndWait(const Engine::RectTransform& control) {
        // The serial is read before the press because the press itself may post the next wait;
        // read afterwards, that wait would count as the old one. With no wait up, 0 lets the first
        // one posted through.
        const uint64_t before = waits.Top() != nullptr ? waits.Top()->serial : 0;
        Press(control);
        return NextWait(before);
    }
    // The wait up once a new one (after `after`) is posted.
    const folio::UI::PlayerWait* NextWait(uint64_t after) {
        RunUntil([&] { return waits.Top() != nullptr && waits.Top()->serial > after; });
        // RunUntil can also end without a new wait, so the condition is tested again and the
        // caller gets null, which the tests catch with ASSERT_NE.
        return waits.Top() != nullptr && waits.Top()->serial > after ? waits.Top() : nullptr;
    }
    // Presses the control's centre through the pointer input, as a player would.
    void Press(const Engine::RectTransform& control) {
        Engine::Vec3 corners[4];
        control.GetWorldCorners(corners);
        // Corners 0 and 2 lie opposite each other, so their average is the centre: (10, 20) and
        // (110, 60) give (60, 40).
        const Engine::Vec2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
        pointers.PointerDown(1, centre);
        // Down and up fall on the same point with no frame between them, which makes a click and
        // not a drag; the tick after them lets the frame's work follow.
        pointers.PointerUp(1, centre);
        loop.Tick(FRAME);
    }
    // Needs a window with a current figure, as curObject() is not tested here. The search takes in
    // inactive children, and a figure without a face gives null.
    Reader::UI::EmotionPart* FaceOf(const Window& window) {
        std::vector<Reader::UI::EmotionPart*> parts;
        window.curObject()->GetComponentsInChildren(parts, true);
        return parts.empty() ? nullptr : parts.front();
    }

    PrefabCatalog catalog;
    ::folio::Reader::Reader reader;
    Gems gems;
    folio::UI::PlayerWaits waits;
    Engine::PointerInput pointers{world, loop};
    // The container takes the catalog while the members are being initialised, so `catalog` has to
    // stay declared above it.
    CollectedContainer& container = root.AddComponent<CollectedContainer>(catalog);
    Reader::UI::CharacterLoader& loader = root.AddComponent<Reader::UI::CharacterLoader>();
    Window& left = MakeDialogue("Left", true);
    Window& right = MakeDialogue("Right", false);
    Reader::UI::SavedVariants saved;
    Reader::UI::ReaderUI* ui = nullptr;
    Reader::UI::MainView* view = nullptr;
    std::vector<int32_t> requests;
    std::vector<UseVariantResult> results;
};

// Walks four pages: two of the keeper on the left, the sailor with his answers on the right, and a
// closing text page. Every step starts from the wait the page before it posted.
TEST_F(DialogueFlowTest, PagesKeepTheirFigureFollowItsEmotionAndAnswerThroughTheRegistry) {
    pointers.SetCanvas(canvas);
    const std::string keeper = "keeper: body, face";
    // Rows of type V carry no ID and belong to the page above them, so page 3 has five answers,
    // one more than the dialogue has buttons.
    Start(Table({Row({{ID, "1"}, {TYPE, "DL"}, {IMAGE, keeper}, {EMOTION, "happy"}, {TITLE, "Keeper"}, {TEXT, "Hello"}}),
                 Row({{ID, "2"}, {TYPE, "DL"}, {IMAGE, keeper}, {EMOTION, "angry"}, {TITLE, "Keeper"}, {TEXT, "Again"}}),
                 Row({{ID, "3"}, {TYPE, "DR"}, {IMAGE, "sailor"}, {TITLE, "Sailor"}, {TEXT, "Pick one"}}),
                 Row({{TYPE, "V"}, {TEXT, "Buy the map"}, {PRICE, "map"}}), Row({{TYPE, "V"}, {TEXT, "Two"}}),
                 Row({{TYPE, "V"}, {TEXT, "Three"}}), Row({{TYPE, "V"}, {TEXT, "Four"}}),
                 Row({{TYPE, "V"}, {TEXT, "Five"}}),
                 Row({{ID, "4"}, {TYPE, "T"}, {TEXT, "End"}})}));
    LogCapture log;

    const folio::UI::PlayerWait* wait = NextWait(0);
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->kind, folio::UI::PlayerWait::TAP);
    EXPECT_EQ(wait->page, 1);
    EXPECT_EQ(wait->type, "DL");
    EXPECT_EQ(wait->text, "Hello");
    Engine::SceneObject* figure = left.curObject();
    ASSERT_NE(figure, nullptr);
    // The keeper is put together from two parts, body and face, but counts as one figure.
    EXPECT_EQ(loader.generated().size(), 1u);
    EXPECT_TRUE(figure->IsDescendantOf(*left.characterAnchor));
    ASSERT_NE(FaceOf(left), nullptr);
    EXPECT_EQ(FaceOf(left)->curEmotion(), "happy");
    wait = PressAndWait(*wait->controls.front());
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->page, 2);
    EXPECT_EQ(left.curObject(), figure);  // the same character stays
    // The wait of page 2 can be up before the face has changed, so the new emotion is given 0.3 s.
    Run(0.3f);
    EXPECT_EQ(FaceOf(left)->curEmotion(), "angry");

    // Another window: the left one hides and lets its figure go; five answers, four buttons.
    wait = PressAndWait(*wait->controls.front());
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->page, 3);
    EXPECT_FALSE(left.isActive());
    // The list is empty although the sailor's page is up: it holds figures assembled from parts,
    // and he is a whole prefab.
    EXPECT_TRUE(loader.generated().empty());
    EXPECT_TRUE(log.Contains("[Table Error] Page 3 offers 5 answers; the dialogue shows the first 4")) << log.Errors().size();
    ASSERT_EQ(wait->kind, folio::UI::PlayerWait::CHOOSE);
    ASSERT_EQ(wait->options.size(), 4u);
    EXPECT_TRUE(wait->options[0].paid);
    // The PRICE cell says `map`, and the price list from Start turns it into 30. With 0 gems held
    // that is not affordable, while the free second answer is.
    EXPECT_EQ(wait->options[0].price, 30);
    EXPECT_FALSE(wait->options[0].affordable);  // no gems held
    EXPECT_TRUE(wait->options[1].affordable);
    EXPECT_EQ(right.variants[0]->priceText->text(), "30 gems");

    // Not enough gems after all: the window is usable again and posts its wait anew.
    results = {UseVariantResult::NotPaid};
    wait = PressAndWait(*wait->options[0].control);
    EXPECT_EQ(requests, std::vector<int32_t>{0});
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->page, 3);
    EXPECT_EQ(wait->kind, folio::UI::PlayerWait::CHOOSE);
    wait = PressAndWait(*wait->options[1].control);
    EXPECT_EQ(requests, (std::vector<int32_t>{0, 1}));
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->page, 4);
    // The wait of page 4 may come while the right window is still hiding, so its figure gets half
    // a second to be let go.
    Run(0.5f);
    EXPECT_FALSE(right.isActive());
    EXPECT_EQ(right.curObject(), nullptr);
    EXPECT_TRUE(catalog.live.empty());  // every figure and part went back
    EXPECT_FALSE(reader.GetParameters().contains("emotion"));
}

// The keeper and his body exist but the hat does not. The page must neither show a partly built
// figure nor go on to page 2.
TEST_F(DialogueFlowTest, AMissingPartStopsThePageAndLeavesNothingBuilt) {
    LogCapture log;
    Start(Table({Row({{ID, "1"}, {TYPE, "DL"}, {IMAGE, "keeper: body, hat"}, {TITLE, "Keeper"}, {TEXT, "Hat?"}}),
                 Row({{ID, "2"}, {TYPE, "T"}, {TEXT, "End"}})}));
    // Nothing happens that could be waited for, so a full second passes before the absence of a
    // wait is checked.
    Run(1);
    EXPECT_EQ(waits.Top(), nullptr);
    EXPECT_EQ(reader.currentPage()->id, 1);
    EXPECT_TRUE(log.Contains("[Table Error] Part 'hat_part' for 'keeper: body, hat' is not found"));
    EXPECT_EQ(left.nextObject(), nullptr);
    // The body was available, so an empty live list also shows that no finished part is left
    // behind.
    EXPECT_TRUE(catalog.live.empty());
}

TEST_F(DialogueFlowTest, AFigureTheChapterLacksEndsThePageAsAReadError) {
    LogCapture log;
    std::vector<std::string> readErrors;
    // The handler is added before Start, as loading the first page is what raises the error.
    ui->onReadError.Add([&readErrors](const std::string& message) { readErrors.push_back(message); });
    Start(Table({Row({{ID, "1"}, {TYPE, "DL"}, {IMAGE, "nobody"}, {TITLE, "Nobody"}, {TEXT, "Who?"}}),
                 Row({{ID, "2"}, {TYPE, "T"}, {TEXT, "End"}})}));
    ASSERT_TRUE(RunUntil([&] { return !readErrors.empty(); }, 5));
    EXPECT_EQ(readErrors, std::vector<std::string>{
                              "Resource not found: `nobody`. Possibly missing alias, or alias parameters."});
    EXPECT_EQ(waits.Top(), nullptr);
    EXPECT_TRUE(catalog.live.empty());
}

}  // namespace
}  // namespace folio::testing

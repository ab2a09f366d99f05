/*
 * Feeds pointer presses, moves and releases into a small world with one canvas and checks what the
 * objects on it do. Hit testing, draw order and canvas groups come first, as they decide which
 * object receives an event; handlers, touches, buttons, toggles, input fields and scroll views
 * build on them. A typical test places boxes, sends pointer calls, ticks the loop and only then
 * reads the result. Handlers that record events write to one shared list, which is emptied on
 * reading so that each expectation covers just the latest actions.
 */
#include "engine/pointer_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/canvas_group.h"
#include "engine/draw_order.h"
#include "engine/frame_loop.h"
#include "engine/image.h"
#include "engine/input_field.h"
#include "engine/label.h"
#include "engine/raycast.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/scroll_rect.h"
#include "engine/toggle.h"
#include "engine/world.h"

namespace folio::Engine {
namespace {

using Calls = std::vector<std::string>;

// Records every pointer event that reaches it.
class Spy : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler,
            public IDragHandler {
public:
    // Keeps a reference to the caller's list, so the list must outlive the component. Several
    // spies on one list also show the order of events between objects.
    Spy(Calls& calls, std::string tag) : Component(Tick::None), calls_(calls), tag_(std::move(tag)) {}
    void OnPointerDown(const PointerEventData&) override { calls_.push_back(tag_ + ".down"); }
    void OnPointerUp(const PointerEventData&) override { calls_.push_back(tag_ + ".up"); }
    void OnPointerClick(const PointerEventData&) override { calls_.push_back(tag_ + ".click"); }
    void OnBeginDrag(const PointerEventData&) override { calls_.push_back(tag_ + ".begin"); }
    // Records the vertical movement too, cut to a whole number; sideways movement is not recorded.
    void OnDrag(const PointerEventData& e) override { calls_.push_back(tag_ + ".drag " + std::to_string(int(e.delta.y))); }
    void OnEndDrag(const PointerEventData&) override { calls_.push_back(tag_ + ".end"); }

private:
    Calls& calls_;
    std::string tag_;
};

// A 720 x 1280 screen at scale 1 by default; boxes are placed by their bottom-left corner.
class PointerInputTest : public ::testing::Test {
protected:
    // Comes before the world so that it is destroyed after it: spies living in the world refer to
    // this list.
    Calls calls;
    FrameLoop loop;
    World world{loop};
    Scene& scene = world.CreateScene("UI");
    SceneObject& root = scene.CreateObject("canvas");
    Canvas& canvas = root.AddComponent<Canvas>();
    // Takes the world and the loop, so it is declared after both and is destroyed before them.
    PointerInput input{world, loop};

    // The canvas gives the scale by which pointer positions in pixels become canvas units.
    PointerInputTest() { input.SetCanvas(&canvas); }

    // With anchors and pivot at zero the anchored position is the bottom-left corner, measured
    // from the parent's own corner: a box at (10, 10) in a parent at (50, 50) starts at (60, 60).
    // The image is what makes a box something the pointer can hit; without it the box only groups
    // its children.
    SceneObject& Box(SceneObject& parent, const std::string& name, Rect r, bool target = true) {
        SceneObject& o = parent.CreateChild(name);
        RectTransform& rt = o.rectTransform();
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetPivot({0, 0});
        rt.SetAnchoredPosition(r.min);
        rt.SetSizeDelta(r.size);
        if (target) {
            o.AddComponent<Image>();
        }
        return o;
    }
    // Press and release at one spot with no move between, so it stays a click and never becomes a
    // drag.
    void Tap(Vec2 at) {
        input.PointerDown(1, at);
        input.PointerUp(1, at);
        loop.Tick(0.016f);
    }
    // Hands over the list and leaves it empty, so events already checked do not show up in the
    // next expectation.
    Calls Take() { return std::exchange(calls, {}); }
};

TEST_F(PointerInputTest, AScenesDrawLayerPutsItInFrontOfScenesLoadedLater) {
    SceneObject& under = Box(root, "under", {{0, 0}, {200, 200}});
    // The higher layer is set before the second scene exists, so that scene must be sorted in
    // behind this one when it is created. Index 0 is the rearmost scene.
    world.SetDrawLayer(scene, 1);
    Scene& later = world.CreateScene("Later");
    SceneObject& laterRoot = later.CreateObject("canvas");
    laterRoot.AddComponent<Canvas>();
    SceneObject& covered = Box(laterRoot, "covered", {{0, 0}, {400, 400}});
    ASSERT_EQ(world.sceneCount(), 2u);
    EXPECT_EQ(&world.GetScene(0), &later);
    EXPECT_EQ(RaycastFrontMost(world, {10, 10}), &under);
    // The first scene's box ends at 200, so only the later scene has something at this point.
    EXPECT_EQ(RaycastFrontMost(world, {300, 300}), &covered);

    // With equal layers the loading order decides again, and the later scene comes to the front.
    world.SetDrawLayer(scene, 0);
    EXPECT_EQ(&world.GetScene(0), &scene);
    EXPECT_EQ(RaycastFrontMost(world, {10, 10}), &covered);
}

TEST_F(PointerInputTest, TheFrontMostTargetWinsAndGroupsCanLetThePointerThrough) {
    SceneObject& back = Box(root, "back", {{0, 0}, {200, 200}});
    SceneObject& front = Box(root, "front", {{50, 50}, {100, 100}});
    // Fills its parent exactly and is drawn after it, so it would take the hit if it were a
    // raycast target.
    SceneObject& decoration = Box(front, "decoration", {{0, 0}, {100, 100}});
    decoration.GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(RaycastFrontMost(world, {75, 75}), &front);
    EXPECT_EQ(RaycastFrontMost(world, {10, 10}), &back);
    // The canvas object has no image, so a point outside the boxes hits nothing.
    EXPECT_EQ(RaycastFrontMost(world, {500, 500}), nullptr);

    auto& group = front.AddComponent<CanvasGroup>();
    // Turning the flag off on the group takes the whole subtree out of hit testing, and the
    // pointer reaches the box behind.
    group.SetBlocksRaycasts(false);
    EXPECT_EQ(RaycastFrontMost(world, {75, 75}), &back);
    // Its corner is measured from its parent at (50, 50), so it covers 50 to 60. By ignoring
    // parent groups it can be hit even though the group above it lets the pointer through.
    SceneObject& overlay = Box(front, "overlay", {{0, 0}, {10, 10}});
    overlay.AddComponent<CanvasGroup>().SetIgnoreParentGroups(true);
    EXPECT_EQ(RaycastFrontMost(world, {55, 55}), &overlay);

    group.SetBlocksRaycasts(true);
    back.SetAsLastSibling();  // now drawn in front
    EXPECT_EQ(RaycastFrontMost(world, {75, 75}), &back);
    // An inactive object is passed over, although it is still last in the order.
    back.SetActive(false);
    EXPECT_EQ(RaycastFrontMost(world, {75, 75}), &front);

    // A scene loaded later is in front of earlier ones.
    SceneObject& popup = world.CreateScene("Popup").CreateObject("popup");
    popup.rectTransform().SetPivot({0, 0});
    popup.rectTransform().SetSizeDelta({720, 1280});
    popup.AddComponent<Image>();
    EXPECT_EQ(RaycastFrontMost(world, {75, 75}), &popup);
}

TEST_F(PointerInputTest, ControlGroupsMultiplyAlphaAndAndTheirFlagsDownTheTree) {
    // These boxes have no image; they are there to carry groups above the item.
    SceneObject& window = Box(root, "window", {{0, 0}, {400, 400}}, false);
    SceneObject& panel = Box(window, "panel", {{0, 0}, {200, 200}}, false);
    SceneObject& item = Box(panel, "item", {{0, 0}, {50, 50}});
    auto& outer = window.AddComponent<CanvasGroup>();
    auto& inner = panel.AddComponent<CanvasGroup>();
    outer.SetAlpha(0.5f);
    inner.SetAlpha(0.5f);
    inner.SetInteractable(false);
    GroupState state = EffectiveGroupState(item);
    // The alphas multiply, 0.5 x 0.5. One group saying no is enough to clear a flag, and a flag
    // that no group clears stays true.
    EXPECT_FLOAT_EQ(state.alpha, 0.25f);
    EXPECT_FALSE(state.interactable);
    EXPECT_TRUE(state.blocksRaycasts);

    // Both the inner alpha and its interactable flag drop out, leaving the outer group's values
    // alone.
    inner.SetEnabled(false);  // a disabled group has no say
    outer.SetBlocksRaycasts(false);
    state = EffectiveGroupState(item);
    EXPECT_FLOAT_EQ(state.alpha, 0.5f);
    EXPECT_TRUE(state.interactable);
    EXPECT_FALSE(state.blocksRaycasts);

    inner.SetEnabled(true);
    // The inner group itself still counts, hence alpha 0.5, but the outer group's refusal to block
    // raycasts no longer reaches the item.
    inner.SetIgnoreParentGroups(true);  // the walk stops at it
    state = EffectiveGroupState(item);
    EXPECT_FLOAT_EQ(state.alpha, 0.5f);
    EXPECT_TRUE(state.blocksRaycasts);

    // The drawing walk hands every active object the same state, top down.
    inner.SetIgnoreParentGroups(false);
    std::vector<std::pair<std::string, float>> drawn;
    // An object's own group is already part of the state it is given: the panel gets 0.25. The
    // item has no group and takes over the same value.
    ForEachInDrawOrder(world, [&](SceneObject& o, const GroupState& s) { drawn.emplace_back(o.name(), s.alpha); });
    EXPECT_EQ(drawn, (std::vector<std::pair<std::string, float>>{
                         {"canvas", 1}, {"window", 0.5f}, {"panel", 0.25f}, {"item", 0.25f}}));
}

TEST_F(PointerInputTest, PressReleaseAndClickGoToTheNearestHandlers) {
    SceneObject& panel = Box(root, "panel", {{0, 0}, {300, 300}});
    panel.AddComponent<Spy>(calls, "panel");
    // The tap at (20, 20) lands on this icon, which covers 10 to 60. It is the object hit, but the
    // events go to its nearest ancestor with handlers.
    SceneObject& icon = Box(panel, "icon", {{10, 10}, {50, 50}});  // no handler: bubbles up
    Box(root, "other", {{400, 400}, {50, 50}}).AddComponent<Spy>(calls, "other");
    (void)icon;

    Tap({20, 20});
    EXPECT_EQ(Take(), (Calls{"panel.down", "panel.up", "panel.click"}));

    // Released elsewhere: no click, and the release still goes to the pressed handler.
    input.PointerDown(1, {20, 20});
    input.PointerUp(1, {420, 420});
    loop.Tick(0.016f);
    // The object under the release gets nothing at all, not even an up.
    EXPECT_EQ(Take(), (Calls{"panel.down", "panel.up"}));
}

TEST_F(PointerInputTest, DraggingPastTheThresholdCancelsTheClick) {
    Box(root, "list", {{0, 0}, {300, 300}}).AddComponent<Spy>(calls, "list");
    input.PointerDown(1, {100, 100});
    input.PointerMove(1, {100, 105});  // below the threshold
    loop.Tick(0.016f);
    EXPECT_EQ(Take(), (Calls{"list.down"}));
    // 25 units from the press passes the threshold. The drag reports 125 - 105 = 20, the distance
    // from the previous move and not from the press.
    input.PointerMove(1, {100, 125});
    input.PointerMove(1, {100, 130});
    input.PointerUp(1, {100, 130});
    loop.Tick(0.016f);
    // Passing the threshold removes the click for good, and the release is reported before the end
    // of the drag.
    EXPECT_EQ(Take(), (Calls{"list.begin", "list.drag 20", "list.drag 5", "list.up", "list.end"}));
}

TEST_F(PointerInputTest, AHandlerDestroyedWhilePressedIsSkipped) {
    SceneObject& doomed = Box(root, "doomed", {{0, 0}, {100, 100}});
    doomed.AddComponent<Spy>(calls, "doomed");
    input.PointerDown(1, {50, 50});
    loop.Tick(0.016f);
    // The pointer is still down and still refers to this handler. The tick that follows carries
    // out the destruction, so the release meets an object that is gone and has to leave it out.
    doomed.Destroy();
    loop.Tick(0.016f);
    input.PointerUp(1, {50, 50});
    loop.Tick(0.016f);
    EXPECT_EQ(Take(), (Calls{"doomed.down"}));
}

TEST_F(PointerInputTest, TouchesListTheirPhaseAndCanvasPosition) {
    // With the match at 0 only the width sets the scale: 1440 pixels over 720 units is 2.
    auto& scaler = root.AddComponent<CanvasScaler>();
    scaler.matchWidthOrHeight = 0;
    canvas.SetScreen({1440, 2560});  // two pixels per unit
    input.PointerDown(3, {200, 400});
    loop.Tick(0.016f);
    ASSERT_EQ(input.touchCount(), 1u);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Began);
    // Pixels (200, 400) divided by 2. The pointer's id, 3, does not affect where its touch is
    // listed.
    EXPECT_EQ(input.touches()[0].position, (Vec2{100, 200}));
    loop.Tick(0.016f);
    // A tick without any pointer call turns a held touch stationary.
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Stationary);
    input.PointerMove(3, {220, 400});
    loop.Tick(0.016f);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Moved);
    // The change is in canvas units as well: 20 pixels are 10 units.
    EXPECT_EQ(input.touches()[0].deltaPosition, (Vec2{10, 0}));
    input.PointerUp(3, {240, 410});
    loop.Tick(0.016f);
    // A finished touch stays listed for one tick with its final position, so code that looks once
    // per frame can see the end. The next tick removes it.
    ASSERT_EQ(input.touchCount(), 1u);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
    EXPECT_EQ(input.touches()[0].position, (Vec2{120, 205}));
    loop.Tick(0.016f);
    EXPECT_EQ(input.touchCount(), 0u);
}

TEST_F(PointerInputTest, ButtonsAndTogglesReactOnlyWhileInteractable) {
    SceneObject& window = Box(root, "window", {{0, 0}, {400, 400}}, false);
    // The button and the toggle are children of this object, so its group can switch both at once.
    auto& group = window.AddComponent<CanvasGroup>();
    auto& button = Box(window, "button", {{0, 0}, {100, 100}}).AddComponent<Button>();
    auto& toggle = Box(window, "toggle", {{200, 0}, {100, 100}}).AddComponent<Toggle>();
    int clicks = 0;
    std::vector<bool> values;
    button.onClick.Add([&] { ++clicks; });
    toggle.onValueChanged.Add([&](bool on) { values.push_back(on); });

    Tap({50, 50});
    // The first tap turns the toggle on and the second turns it off, so two values are recorded.
    Tap({250, 50});
    Tap({250, 50});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(values, (std::vector<bool>{true, false}));

    group.SetInteractable(false);
    Tap({50, 50});
    Tap({250, 50});
    // The group allows input again, but the button's own flag is now off. Both have to agree
    // before it reacts.
    button.interactable = false;
    group.SetInteractable(true);
    Tap({50, 50});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(values.size(), 2u);
    // Changes the state without calling the listeners, so the number of recorded values stays at
    // two.
    toggle.SetIsOnWithoutNotify(true);
    EXPECT_TRUE(toggle.isOn());
    EXPECT_EQ(values.size(), 2u);
}

TEST_F(PointerInputTest, InputFieldEditsByCodePointAndSubmitsOnEnter) {
    auto& field = Box(root, "field", {{0, 0}, {300, 60}}).AddComponent<InputField>();
    // The limit counts code points, not bytes.
    field.characterLimit = 5;
    std::vector<std::string> changes;
    std::vector<std::string> submits;
    std::vector<bool> focus;
    field.onValueChanged.Add([&](const std::string& t) { changes.push_back(t); });
    field.onSubmit.Add([&](const std::string& t) { submits.push_back(t); });
    field.onFocusChanged.Add([&](bool f) { focus.push_back(f); });

    // Must leave no trace: neither the text nor the list of changes at the end shows it.
    field.InsertText("ignored while unfocused");
    Tap({10, 10});
    ASSERT_TRUE(field.isFocused());
    // Three code points in six bytes: one for the first, two for the second and three for the
    // third.
    field.InsertText("añ€");
    // The caret goes from 3 to 2, which puts it just behind the middle character.
    field.MoveCaret(-1);
    field.Backspace();  // removes "ñ", two bytes
    EXPECT_EQ(field.text(), "a€");
    EXPECT_EQ(field.caretPosition(), 1u);
    // Two characters are there and the limit is 5, so "bcd" goes in at the caret and the rest is
    // dropped.
    field.InsertText("bcdefg");  // only three more fit
    EXPECT_EQ(field.text(), "abcd€");
    // In a single-line field a line break is not inserted: it submits the text and gives up the
    // focus.
    field.InsertText("\n");
    EXPECT_EQ(submits, (std::vector<std::string>{"abcd€"}));
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(focus, (std::vector<bool>{true, false}));
    // One entry per actual change. Neither the refused insertion nor the submit adds any.
    EXPECT_EQ(changes, (std::vector<std::string>{"añ€", "a€", "abcd€"}));
}

TEST_F(PointerInputTest, InputFieldShowsItsTextOrPlaceholderAndKeepsLineBreaksWhenMultiLine) {
    SceneObject& box = Box(root, "field", {{0, 0}, {300, 60}});
    auto& field = box.AddComponent<InputField>();
    auto& shown = box.CreateChild("text").AddComponent<Label>();
    auto& hint = box.CreateChild("hint").AddComponent<Label>();
    // The field writes its text into one label and switches the other on or off, so both are
    // linked before the text is set.
    field.textComponent = &shown;
    field.placeholder = &hint;
    field.lineType = InputField::LineType::MultiLine;
    field.SetTextWithoutNotify("");
    EXPECT_TRUE(hint.enabled());
    field.ActivateInputField();
    // The line break becomes part of the text, and unlike in a single-line field the focus stays.
    field.InsertText("one\ntwo");
    EXPECT_TRUE(field.isFocused());
    EXPECT_EQ(shown.text(), "one\ntwo");
    EXPECT_FALSE(hint.enabled());
    // Delete takes the "o" after the caret at 0, leaving six characters. Moving by 100 stops at
    // the end, and Backspace removes the last "o", which leaves the caret at 5.
    field.SetCaretPosition(0);
    field.Delete();
    field.MoveCaret(100);
    field.Backspace();
    EXPECT_EQ(field.text(), "ne\ntw");
    EXPECT_EQ(field.caretPosition(), 5u);
}

TEST_F(PointerInputTest, ScrollViewDragsItsContentWithinBounds) {
    SceneObject& view = Box(root, "view", {{0, 0}, {200, 300}});
    auto& scroll = view.AddComponent<ScrollRect>();
    // Without inertia the content stays where the drag leaves it, so exact positions can be
    // checked.
    scroll.inertia = false;
    SceneObject& content = view.CreateChild("content");
    RectTransform& crt = content.rectTransform();
    // Stretched to the view's width and hung from its top edge, so the anchored y is how far the
    // content has been scrolled up. 900 units in a view of 300 leave a range of 600.
    crt.SetAnchors({0, 1}, {1, 1});
    crt.SetPivot({0.5f, 1});
    crt.SetSizeDelta({0, 900});
    scroll.content = &crt;
    EXPECT_EQ(scroll.normalizedPosition(), (Vec2{0, 1}));  // at the top

    input.PointerDown(1, {100, 100});
    input.PointerMove(1, {100, 112});  // the drag begins here
    // The move to 112 is used up by starting the drag, so the content moves by 412 - 112 = 300 and
    // not by 312. That is half of the 600 range.
    input.PointerMove(1, {100, 412});  // and moves up by 300
    loop.Tick(0.016f);
    EXPECT_EQ(crt.anchoredPosition(), (Vec2{0, 300}));
    EXPECT_NEAR(scroll.normalizedPosition().y, 0.5f, 1e-5f);
    // Another 588 would take the content to 888; it is held at 600, where the normalized position
    // is 0.
    input.PointerMove(1, {100, 1000});  // past the bottom end: held at it
    input.PointerUp(1, {100, 1000});
    loop.Tick(0.016f);
    EXPECT_EQ(crt.anchoredPosition(), (Vec2{0, 600}));
    EXPECT_FLOAT_EQ(scroll.normalizedPosition().y, 0);

    scroll.SetNormalizedPosition({0, 1});
    EXPECT_EQ(crt.anchoredPosition(), (Vec2{0, 0}));

    // Other buttons do not scroll.
    input.PointerDown(1, {100, 100}, PointerButton::Right);
    // The same path as the left-button drag above, so only the button can explain why nothing
    // moves.
    input.PointerMove(1, {100, 112});
    input.PointerMove(1, {100, 412});
    input.PointerUp(1, {100, 412});
    loop.Tick(0.016f);
    EXPECT_EQ(crt.anchoredPosition(), (Vec2{0, 0}));
}

TEST_F(PointerInputTest, RowsWhollyOutsideAScrollViewAreNeitherDrawnNorHitAndADragIsNoTap) {
    // The view covers 300 to 600 on the canvas. The tests below rely on that offset.
    SceneObject& view = Box(root, "view", {{0, 300}, {200, 300}});
    auto& scroll = view.AddComponent<ScrollRect>();
    scroll.inertia = false;
    SceneObject& content = view.CreateChild("content");
    RectTransform& crt = content.rectTransform();
    crt.SetAnchors({0, 1}, {1, 1});
    crt.SetPivot({0.5f, 1});
    crt.SetSizeDelta({0, 1000});
    scroll.content = &crt;
    // Ten rows of 100 from the content's top; the viewport shows three of them.
    for (int i = 0; i < 10; ++i) {
        // Positions count from the content's bottom, so row 0 at 900 is the top one. On the canvas
        // row 0 covers 500 to 600, row 1 covers 400 to 500 and row 2 covers 300 to 400.
        SceneObject& row = Box(content, "row" + std::to_string(i), {{0, 900.0f - 100.0f * i}, {200, 100}});
        // The index is captured by value, because the loop variable is gone when the click comes.
        row.AddComponent<Button>().onClick.Add([this, i] { calls.push_back("row" + std::to_string(i) + ".click"); });
    }
    auto visited = [this] {
        std::vector<std::string> names;
        ForEachInDrawOrder(world, [&](SceneObject& o, const GroupState&) {
            // Keeps names that start with "row", which leaves out the canvas, the view and the
            // content.
            if (o.name().rfind("row", 0) == 0) {
                names.push_back(o.name());
            }
        });
        return names;
    };
    EXPECT_EQ(visited(), (std::vector<std::string>{"row0", "row1", "row2"}));
    // Row 3 lies below the viewport (touching its edge): a press there misses it.
    EXPECT_EQ(RaycastFrontMost(world, {100, 250}), nullptr);
    Tap({100, 450});
    EXPECT_EQ(Take(), (Calls{"row1.click"}));

    input.PointerDown(1, {100, 350});
    input.PointerMove(1, {100, 362});
    input.PointerMove(1, {100, 562});  // 200 up: rows 2 to 4 in view
    input.PointerUp(1, {100, 562});
    loop.Tick(0.016f);
    // Row 2 has moved up to 500 to 600. Row 1 now only touches the upper edge, which does not
    // count as being in view.
    EXPECT_EQ(visited(), (std::vector<std::string>{"row2", "row3", "row4"}));
    EXPECT_EQ(Take(), Calls{});  // the drag was no tap
    // A disabled scroll view shows (and hits) all of its content.
    scroll.SetEnabled(false);
    EXPECT_EQ(visited().size(), 10u);
}

TEST_F(PointerInputTest, AScrollViewGlidesAfterADragUntilItSlowsOrHitsAnEnd) {
    SceneObject& view = Box(root, "view", {{0, 0}, {200, 300}});
    auto& scroll = view.AddComponent<ScrollRect>();
    SceneObject& content = view.CreateChild("content");
    RectTransform& crt = content.rectTransform();
    crt.SetAnchors({0, 1}, {1, 1});
    crt.SetPivot({0.5f, 1});
    // Leaves a range of 2700, far more than this glide covers, so it ends by slowing down and not
    // by reaching an end.
    crt.SetSizeDelta({0, 3000});
    scroll.content = &crt;
    input.PointerDown(1, {100, 100});
    // Only starts the drag. The 30 units that set the speed come in the next frame.
    input.PointerMove(1, {100, 112});
    loop.Tick(0.1f);
    input.PointerMove(1, {100, 142});  // 30 units in a 0.1 s frame: 300 per second
    loop.Tick(0.1f);
    input.PointerUp(1, {100, 142});
    loop.Tick(0.1f);
    // One tick of gliding has already slowed the speed: 300 x 0.135 to the power 0.1 is about
    // 245.6.
    EXPECT_NEAR(scroll.velocity().y, 300 * std::pow(0.135f, 0.1f), 1e-2f);
    const float glided = crt.anchoredPosition().y;
    // 30 units came from the drag itself; anything beyond that is the glide.
    EXPECT_GT(glided, 30.0f);
    for (int i = 0; i < 100; ++i) {
        loop.Tick(0.1f);
    }
    // Decay alone would only approach zero, so this also checks that a very slow glide is cut off.
    EXPECT_FLOAT_EQ(scroll.velocity().y, 0);
    // A new press stops a glide at once.
    scroll.SetNormalizedPosition({0, 1});
    input.PointerDown(1, {100, 100});
    input.PointerMove(1, {100, 112});
    loop.Tick(0.1f);
    // 40 units in 0.1 s give 400 per second, so there is a glide under way when the second press
    // comes.
    input.PointerMove(1, {100, 152});
    loop.Tick(0.1f);
    input.PointerUp(1, {100, 152});
    loop.Tick(0.1f);
    input.PointerDown(1, {100, 100});
    loop.Tick(0.1f);
    EXPECT_FLOAT_EQ(scroll.velocity().y, 0);
}

}  // namespace
}  // namespace folio::Engine

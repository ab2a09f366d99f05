/*
 * Tests the components that size, scale or pad a rectangle, a group of toggles, paid buttons and a
 * scroll view inside another. A test builds a small tree under canvasObject, drives it with
 * frames, pointer events or direct calls, and reads sizes, sprites and texts back. RectAspect and
 * RectScaler are checked after a frame in which the parent's size differs from the remembered one,
 * so clearing prevParentSize or resizing the parent comes before the tick. The toggle and scroll
 * fixtures extend the plain one with a ready-made tree.
 */
#include "ui/layout_components.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/image.h"
#include "engine/label.h"
#include "engine/toggle.h"
#include "tests/ui/ui_fixture.h"
#include "ui/build.h"
#include "ui/nested_scroll_rect.h"
#include "ui/paid_button.h"
#include "ui/toggles.h"

namespace folio::UI {
namespace {

using Engine::Vec2;

class LayoutComponentsTest : public testing::UiFixture {
protected:
    Engine::SceneObject& Box(Engine::SceneObject& parent, const char* name, Vec2 size) {
        return Build::Centre(parent, name, 0.5f, 0.5f, size);
    }
};

TEST_F(LayoutComponentsTest, RectAspectFollowsTheWidthOnTheFrameAfterAResize) {
    Engine::SceneObject& parent = Box(canvasObject, "Parent", {400, 400});
    Engine::SceneObject& child = Build::Stretch(parent, "Child");
    // The horizontal anchors span half the parent, so the width follows it: 400 gives 200 and 600
    // gives 300. The vertical anchors meet, which leaves the height to RectAspect.
    child.rectTransform().SetAnchors({0.25f, 0.5f}, {0.75f, 0.5f});  // 200 wide
    auto& aspect = child.AddComponent<RectAspect>();
    aspect.aspect = 1.5f;
    aspect.prevParentSize = {};  // as if configured before it was enabled
    Frames(1, DT);
    EXPECT_FLOAT_EQ(child.rectTransform().size().x, 200);
    EXPECT_FLOAT_EQ(child.rectTransform().size().y, 300);
    parent.rectTransform().SetSizeDelta({600, 400});
    Frames(1, DT);
    EXPECT_FLOAT_EQ(child.rectTransform().size().y, 450);

    // In either mode the aspect multiplies the side that is kept. The height is still 450 from the
    // step before, since the parent's height does not reach the child, so the width becomes 450 *
    // 2 = 900.
    aspect.sizeMode = RectAspect::SizeMode::ByHeight;
    aspect.aspect = 2;
    parent.rectTransform().SetSizeDelta({600, 500});
    Frames(1, DT);
    EXPECT_FLOAT_EQ(child.rectTransform().size().x, 900);
}

TEST_F(LayoutComponentsTest, RectScalerFitsTheRectangleAsSetIntoItsParent) {
    struct Case {
        bool byWidth;
        bool byHeight;
        Vec2 own;
        Vec2 parent;
        float scale;
    };
    // The ratios of parent to own size are 300 / 100 = 3 across and 300 / 200 = 1.5 up. With both
    // axes on, the smaller one wins so that the child fits; with one on, that axis decides alone,
    // even if the other overflows; with none, the scale is 1.
    const Case cases[] = {
        {true, true, {100, 200}, {300, 300}, 1.5f},
        {false, true, {100, 200}, {300, 300}, 1.5f},
        {true, false, {100, 200}, {300, 300}, 3},
        {false, false, {100, 200}, {300, 300}, 1},
        {true, true, {300, 100}, {300, 300}, 1},
        {true, true, {0, 100}, {300, 300}, 0.25f},   // no size: no update (the scale stays)
        {true, true, {100, 0}, {300, 300}, 0.25f},
    };
    for (const Case& c : cases) {
        Engine::SceneObject& parent = Box(canvasObject, "Parent", c.parent);
        Engine::SceneObject& child = Box(parent, "Child", c.own);
        // None of the sized cases results in 0.25, so finding it afterwards proves that a zero
        // side left the scale alone.
        child.rectTransform().SetLocalScale({0.25f, 0.25f, 1});
        auto& scaler = child.AddComponent<RectScaler>();
        scaler.SetScaleWidth(c.byWidth);
        scaler.SetScaleHeight(c.byHeight);
        scaler.prevParentSize = {};
        Frames(1, DT);
        EXPECT_FLOAT_EQ(child.rectTransform().localScale().x, c.scale) << c.own.x << "x" << c.own.y;
        EXPECT_FLOAT_EQ(child.rectTransform().localScale().y, c.scale);
        parent.Destroy();
        Frames(1, DT);
    }
}

TEST_F(LayoutComponentsTest, SafeAreaPaddingKeepsClearOfATopNotchInCanvasUnits) {
    // 1080 x 2340 with a 100-pixel notch at the top (the safe area measured from the bottom).
    canvas->SetScreen({1080, 2340}, Engine::Rect{{0, 0}, {1080, 2240}});
    // Divides screen pixels into canvas units. It is read once because the second SetScreen below
    // changes the safe area but not the screen size.
    const float scale = canvas->scaleFactor();
    struct Case {
        bool top;
        bool bottom;
        Vec2 offsetMax;
    };
    for (const Case& c : {Case{true, true, {0, -100 / scale}}, Case{false, true, {0, 0}}}) {
        Engine::SceneObject& padded = Build::Stretch(canvasObject, "Padded");
        auto& padding = padded.AddComponent<SafeAreaPadding>();
        padding.applyTop = c.top;
        padding.applyBottom = c.bottom;
        padding.Apply();
        EXPECT_NEAR(padded.rectTransform().offsetMax().y, c.offsetMax.y, 1e-3f);
        EXPECT_NEAR(padded.rectTransform().offsetMin().y, 0, 1e-3f);
        EXPECT_NEAR(padded.rectTransform().offsetMax().x, 0, 1e-3f);
        padded.Destroy();
    }
    // Bars on every side: 30 px left, 40 px right, 50 px bottom, 60 px top.
    canvas->SetScreen({1080, 2340}, Engine::Rect{{30, 50}, {1010, 2230}});
    Engine::SceneObject& all = Build::Stretch(canvasObject, "All");
    // Apply is not called here: adding the component must pad at once, with top and bottom both on
    // by default.
    all.AddComponent<SafeAreaPadding>();
    EXPECT_NEAR(all.rectTransform().offsetMin().x, 30 / scale, 1e-3f);
    EXPECT_NEAR(all.rectTransform().offsetMin().y, 50 / scale, 1e-3f);
    // The safe area is a corner and a size: 30 + 1010 = 1040 leaves 40 of 1080 at the right, and
    // 50 + 2230 = 2280 leaves 60 of 2340 at the top. These offsets are negative because they point
    // inwards from the upper right corner.
    EXPECT_NEAR(all.rectTransform().offsetMax().x, -40 / scale, 1e-3f);
    EXPECT_NEAR(all.rectTransform().offsetMax().y, -60 / scale, 1e-3f);
    // The padded rectangle is the safe area, whatever the screen's shape.
    Engine::Vec3 corners[4];
    all.rectTransform().GetWorldCorners(corners);
    EXPECT_NEAR(corners[0].x, 30, 0.01f);
    EXPECT_NEAR(corners[2].y, 2280, 0.01f);
}

class TogglesTest : public LayoutComponentsTest {
protected:
    Engine::SceneObject& group = Box(canvasObject, "Group", {600, 100});
    Toggles& toggles = group.AddComponent<Toggles>();
    std::vector<Engine::Toggle*> items;
    std::vector<int> changes;
    // Needs n of at least 1, because it uses items.back(). The listener is added before Init, so
    // an event fired by Init would show up in changes. Steps of 150 with a width of 140 keep the
    // toggles apart, so a tap meets one.
    void AddToggles(int n) {
        for (int i = 0; i < n; ++i) {
            Engine::SceneObject& o = Build::Place(group, "Toggle", static_cast<float>(i) * 150, 0, 140, 100);
            Build::Paint(o, Theme::TOGGLE_OFF).raycastTarget = true;
            items.push_back(&o.AddComponent<Engine::Toggle>());
        }
        items.back()->sceneObject().SetActive(false);  // inactive toggles count too
        items.back()->sceneObject().SetActive(true);
        toggles.onChange.Add([this](int index) { changes.push_back(index); });
        toggles.Init();
    }
    std::vector<bool> States() const {
        std::vector<bool> out;
        for (auto* t : items) {
            out.push_back(t->isOn());
        }
        return out;
    }
};

TEST_F(TogglesTest, OneToggleStaysOnWhateverIsTapped) {
    AddToggles(3);
    EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));
    Tap(items[0]->sceneObject());  // the active one: stays on, nothing fires
    EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(changes.empty());
    Tap(items[2]->sceneObject());
    EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(changes, std::vector<int>{2});
    EXPECT_EQ(toggles.GetActive(), 2);
    // The second argument decides whether onChange fires: the selection moves to 1 here, but
    // changes still ends with the 2 from the tap.
    toggles.SetActive(1, false);
    EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(changes, std::vector<int>{2});
    toggles.SetActive(0, true);
    EXPECT_EQ(changes, (std::vector<int>{2, 0}));
    for (int outside : {-1, 3, 99}) {
        toggles.SetActive(outside, true);
        EXPECT_EQ(States(), (std::vector<bool>{true, false, false})) << outside;
    }
    EXPECT_EQ(changes, (std::vector<int>{2, 0}));
}

TEST_F(TogglesTest, AGroupWithoutTogglesSwitchesNothing) {
    // The helper cannot build an empty group, so one toggle is made and destroyed. The second Init
    // must then gather the children afresh and drop the old pointer, or SetActive would reach a
    // destroyed toggle.
    AddToggles(0 + 1);
    items[0]->sceneObject().Destroy();
    Frames(1, DT);
    items.clear();
    toggles.Init();
    EXPECT_TRUE(toggles.toggles.empty());
    toggles.SetActive(0, true);
    toggles.SetActive(1, true);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(toggles.GetActive(), 0);
}

TEST_F(LayoutComponentsTest, ImageToggleShowsItsPictureOverTheImagesOwn) {
    Engine::SceneObject& o = Box(canvasObject, "Icon", {50, 50});
    auto& image = o.AddComponent<Engine::Image>();
    auto own = std::make_shared<Engine::Sprite>(Engine::Sprite{"own", {1, 1}, nullptr});
    auto on = std::make_shared<Engine::Sprite>(Engine::Sprite{"on", {1, 1}, nullptr});
    image.sprite = own;
    auto& toggle = o.AddComponent<ImageToggle>();
    toggle.image = &image;
    toggle.sprite = on;
    // The image's own sprite must survive being covered, because switching off has to bring it
    // back.
    toggle.SetActive(true);
    EXPECT_TRUE(toggle.isActive());
    EXPECT_EQ(image.activeSprite(), on);
    toggle.SetActive(false);
    EXPECT_EQ(image.activeSprite(), own);
}

TEST_F(LayoutComponentsTest, PaidButtonsShowThePriceAndThePaidBackground) {
    auto normal = std::make_shared<Engine::Sprite>(Engine::Sprite{"normal", {1, 1}, nullptr});
    auto paid = std::make_shared<Engine::Sprite>(Engine::Sprite{"paid", {1, 1}, nullptr});
    Engine::SceneObject& o = Box(canvasObject, "Paid", {300, 80});
    auto& image = o.AddComponent<Engine::Image>();
    Engine::Label& label = Build::Write(Build::Stretch(o, "Text"), "", 30, Engine::TextAnchor::MiddleCenter);
    Engine::Label& price = Build::Write(Build::Stretch(o, "Price"), "", 30, Engine::TextAnchor::MiddleRight);
    auto& one = o.AddComponent<PaidTextButton>();
    auto& two = o.AddComponent<PaidText2Button>();
    for (PaidButton* b : {static_cast<PaidButton*>(&one), static_cast<PaidButton*>(&two)}) {
        b->targetImage = &image;
        b->normalSprite = normal;
        b->paidSprite = paid;
    }
    one.text = &label;
    one.format = "{0} {1}";
    one.formatBought = "{0} (bought)";
    two.text = &label;
    two.priceText = &price;
    two.format = "{0} <sprite=0>";
    two.formatBought = "Owned";

    struct Case {
        // The table stores a PaidText2Button through this type as well, so calling Init on the
        // base pointer must still reach that button's separate price label.
        PaidTextButton* button;
        int price;
        bool bought;
        const char* text;
        const char* priceText;  // null: hidden
        const char* background;
    };
    // A price of zero or less means not paid, and it outranks bought: -3 with bought set still
    // shows the bare title on the normal background. A bought item with a real price keeps the
    // paid background.
    const Case cases[] = {
        {&one, 5, false, "Take 5", nullptr, "paid"},
        {&one, 0, false, "Take", nullptr, "normal"},
        {&one, 5, true, "Take (bought)", nullptr, "paid"},
        {&one, -3, true, "Take", nullptr, "normal"},
        {&two, 5, false, "Take", "5 <sprite=0>", "paid"},
        {&two, 5, true, "Take", "Owned", "paid"},
        {&two, 0, false, "Take", nullptr, "normal"},
    };
    for (const Case& c : cases) {
        c.button->Init("Take", c.price, c.bought);
        EXPECT_EQ(label.text(), c.text) << c.text << " " << c.price;
        EXPECT_EQ(image.sprite->name, c.background) << c.text << " " << c.price;
        if (c.button == &two) {
            EXPECT_EQ(price.sceneObject().activeSelf(), c.priceText != nullptr);
            if (c.priceText != nullptr) {
                EXPECT_EQ(price.text(), c.priceText);
            }
        }
    }
    // The last case left the normal background, so the paid one must come from this call, which
    // passes a price alone.
    one.Init(1);
    EXPECT_EQ(image.sprite->name, "paid");
}

TEST_F(LayoutComponentsTest, DirectDeltaKeepsTheDominantAxis) {
    struct Case {
        Vec2 delta;
        Vec2 expected;
    };
    // Equal axes each keep a factor of 0.7071, so a diagonal of length 14.14 shrinks to 10. At 10
    // against 2 the larger axis passes whole and the smaller drops to 0.0032, which is what keeps
    // a slightly slanted drag on one axis. The tiny delta must give neither a large nor an
    // undefined result.
    const Case cases[] = {
        {{10, 0}, {10, 0}},
        {{0, -8}, {0, -8}},
        {{10, 10}, {10 * 0.70710678f, 10 * 0.70710678f}},
        {{10, 2}, {10.0f, 0.0032f}},
        {{0.000001f, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        const Vec2 got = NestedScrollRect::DirectDelta(c.delta);
        EXPECT_NEAR(got.x, c.expected.x, 1e-3f) << c.delta.x << "," << c.delta.y;
        EXPECT_NEAR(got.y, c.expected.y, 1e-3f) << c.delta.x << "," << c.delta.y;
    }
}

class NestedScrollTest : public LayoutComponentsTest {
protected:
    // A vertical page 600 x 800 with 2000 units of content; inside it a horizontal list of
    // 600 x 200 with 3000 units of content.
    Engine::SceneObject& page = Box(canvasObject, "Page", {600, 800});
    Engine::ScrollRect& outer = page.AddComponent<Engine::ScrollRect>();
    // Members are built in declaration order, each parent before its child. The content hangs from
    // the page's top edge and is 2000 tall in a view of 800, which leaves 1200 to scroll.
    Engine::SceneObject& pageContent = Build::Anchor(page, "Content", {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 2000});
    Engine::SceneObject& list = Build::Anchor(pageContent, "List", {0, 1}, {1, 1}, {0.5f, 1}, {0, -100}, {0, 200});
    Engine::SceneObject* listContent = nullptr;
    NestedScrollRect* inner = nullptr;

    NestedScrollTest() {
        outer.content = &pageContent.rectTransform();
        Build::Paint(page, Theme::PANEL).raycastTarget = true;
        inner = &list.AddComponent<NestedScrollRect>();
        inner->horizontal = true;
        inner->vertical = false;
        listContent = &Build::Anchor(list, "Items", {0, 0}, {0, 1}, {0, 0.5f}, {}, {3000, 0});
        inner->content = &listContent->rectTransform();
        Build::Paint(list, Theme::PLATE).raycastTarget = true;
        Frames(1, DT);
    }
    // Moves once per frame, as a finger would, at points measured from the start. The last move
    // already lands on from + by, so the release adds no travel of its own.
    void Drag(Vec2 from, Vec2 by, int steps) {
        pointers.PointerDown(1, from);
        Frames(1, DT);
        for (int i = 1; i <= steps; ++i) {
            pointers.PointerMove(1, from + by * (static_cast<float>(i) / static_cast<float>(steps)));
            Frames(1, DT);
        }
        pointers.PointerUp(1, from + by);
        Frames(1, DT);
    }
};

TEST_F(NestedScrollTest, ASidewaysDragScrollsTheListAndBarelyMovesThePage) {
    ASSERT_EQ(inner->parentScroll, &outer);
    const Vec2 pageBefore = pageContent.rectTransform().anchoredPosition();
    const Vec2 listBefore = listContent->rectTransform().anchoredPosition();
    // Each step is 30 to the left and 4 up. The list has to take most of the 300, while the page,
    // which could scroll by the 40, may move by less than 2.
    Drag(CentreOf(list), {-300, 40}, 10);
    const Vec2 pageMoved = pageContent.rectTransform().anchoredPosition() - pageBefore;
    const Vec2 listMoved = listContent->rectTransform().anchoredPosition() - listBefore;
    EXPECT_LT(listMoved.x, -250);
    EXPECT_LT(std::fabs(pageMoved.y), 2);

    // A mostly upward drag moves the page and not the list.
    outer.StopMovement();
    // Both views are stopped so that speed left over from the first drag does not count towards
    // the second measurement.
    inner->StopMovement();
    const Vec2 listAt = listContent->rectTransform().anchoredPosition();
    const Vec2 pageAt = pageContent.rectTransform().anchoredPosition();
    Drag(CentreOf(list), {20, 300}, 10);
    EXPECT_GT(pageContent.rectTransform().anchoredPosition().y - pageAt.y, 250);
    EXPECT_LT(std::fabs(listContent->rectTransform().anchoredPosition().x - listAt.x), 2);
}

// With parentScroll null, the drag handlers have nothing to pass events to and must still scroll
// their own content.
TEST_F(LayoutComponentsTest, WithoutAnEnclosingScrollViewItIsAnOrdinaryOne) {
    Engine::SceneObject& alone = Box(canvasObject, "Alone", {400, 200});
    Build::Paint(alone, Theme::PLATE).raycastTarget = true;
    auto& scroll = alone.AddComponent<NestedScrollRect>();
    EXPECT_EQ(scroll.parentScroll, nullptr);
    scroll.horizontal = true;
    scroll.vertical = false;
    Engine::SceneObject& items = Build::Anchor(alone, "Items", {0, 0}, {0, 1}, {0, 0.5f}, {}, {1200, 0});
    scroll.content = &items.rectTransform();
    const Vec2 from = CentreOf(alone);
    pointers.PointerDown(1, from);
    Frames(1, DT);
    for (int i = 1; i <= 5; ++i) {
        pointers.PointerMove(1, from + Vec2{-30.0f * static_cast<float>(i), 0});
        Frames(1, DT);
    }
    pointers.PointerUp(1, from + Vec2{-150, 0});
    Frames(1, DT);
    EXPECT_LT(items.rectTransform().anchoredPosition().x, -100);
}

}  // namespace
}  // namespace folio::UI

/*
 * Checks where UI rectangles end up in world space, and how a canvas scales its content to the
 * window. The layout tests hang children under one fixed parent, set anchors, pivot, offsets,
 * rotation or scale, and compare the resulting corners or positions with numbers worked out by
 * hand. The canvas test builds its own world, feeds window sizes to one canvas and reads back the
 * factor, the canvas size and the converted points.
 */
#include "engine/rect_transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace folio::Engine {
namespace {

class RectTransformTest : public ::testing::Test {
protected:
    // The world holds on to this loop, so the loop is declared first and destroyed last.
    FrameLoop loop;
    World world{loop};
    Scene& scene = world.CreateScene("Test");
    // A 400 x 200 parent whose bottom-left corner is at (100, 50) in world space.
    SceneObject& parent = scene.CreateObject("parent");

    RectTransformTest() {
        RectTransform& p = parent.rectTransform();
        // With the pivot at (0, 0), the anchored position is the bottom-left corner itself, so a
        // child's expected value is (100, 50) plus its offset inside the parent.
        p.SetPivot({0, 0});
        p.SetAnchoredPosition({100, 50});
        p.SetSizeDelta({400, 200});
    }
};

struct Case {
    std::string name;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Vec3 scale;
    Vec2 worldMin, worldMax;
};

// Corners 0 and 2 are the bottom-left and top-right, which are enough to fix a rectangle that is
// not rotated. The name is printed on failure because the table test calls this once per row.
void ExpectCorners(const RectTransform& rt, Vec2 min, Vec2 max, const std::string& name) {
    Vec3 c[4];
    rt.GetWorldCorners(c);
    EXPECT_NEAR(c[0].x, min.x, 1e-3f) << name;
    EXPECT_NEAR(c[0].y, min.y, 1e-3f) << name;
    EXPECT_NEAR(c[2].x, max.x, 1e-3f) << name;
    EXPECT_NEAR(c[2].y, max.y, 1e-3f) << name;
}

TEST_F(RectTransformTest, WorldCornersFollowAnchorsPivotOffsetsAndScale) {
    // The expected corners follow from the anchor point, the size and the pivot. In the first row
    // the anchor is the parent's middle, (100, 50) + (200, 100) = (300, 150), and half of 100 x 40
    // on either side gives (250, 130) to (350, 170). Where the anchors are apart, the size delta
    // is added to the stretched area: 400 - 20 = 380 wide in the inset row.
    const std::vector<Case> cases = {
        {"centred fixed size", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {1, 1, 1}, {250, 130}, {350, 170}},
        {"bottom-left corner, pivot at its corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 50}, {1, 1, 1}, {110, 70}, {160, 120}},
        {"top-right corner, pivot at its corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 50}, {1, 1, 1}, {440, 190}, {490, 240}},
        {"stretched with a 10-unit inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {1, 1, 1}, {110, 60}, {490, 240}},
        {"stretched across the top half", {0, 0.5f}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0}, {1, 1, 1}, {100, 150}, {500, 250}},
        {"scaled about its pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 40}, {2, 0.5f, 1}, {300, 150}, {500, 170}},
    };
    for (const Case& c : cases) {
        // Earlier children stay under the parent, which does no harm: a child's layout depends on
        // its parent and not on its siblings.
        SceneObject& child = parent.CreateChild(c.name);
        RectTransform& rt = child.rectTransform();
        rt.SetAnchors(c.anchorMin, c.anchorMax);
        rt.SetPivot(c.pivot);
        rt.SetAnchoredPosition(c.anchoredPosition);
        rt.SetSizeDelta(c.sizeDelta);
        rt.SetLocalScale(c.scale);
        ExpectCorners(rt, c.worldMin, c.worldMax, c.name);
    }
}

TEST_F(RectTransformTest, OffsetsMoveOneCornerAndKeepTheOther) {
    RectTransform& rt = parent.CreateChild("child").rectTransform();
    rt.SetAnchors({0, 0}, {1, 1});
    // An off-centre pivot, different on the two axes, would expose an offset setter that resized
    // the rectangle without correcting its position.
    rt.SetPivot({0.25f, 0.75f});
    rt.SetSizeDelta({0, 0});
    rt.SetOffsetMin({10, 20});
    EXPECT_EQ(rt.offsetMax(), (Vec2{0, 0}));
    rt.SetOffsetMax({-30, -40});
    EXPECT_EQ(rt.offsetMin(), (Vec2{10, 20}));
    EXPECT_EQ(rt.offsetMax(), (Vec2{-30, -40}));
    // The anchors span the whole 400 x 200 parent, so the width is 400 - 10 - 30 = 360 and the
    // height 200 - 20 - 40 = 140.
    EXPECT_EQ(rt.size(), (Vec2{360, 140}));
    ExpectCorners(rt, {110, 70}, {470, 210}, "offsets");
}

TEST_F(RectTransformTest, NestedParentsComposeAndWorldPositionRoundTrips) {
    parent.rectTransform().SetLocalScale({2, 2, 1});
    SceneObject& middle = parent.CreateChild("middle");
    middle.rectTransform().SetAnchors({1, 1}, {1, 1});  // the parent's top-right corner
    middle.rectTransform().SetSizeDelta({20, 20});
    SceneObject& leaf = middle.CreateChild("leaf");
    leaf.rectTransform().SetSizeDelta({10, 10});
    // Parent top-right in world: (100, 50) + 2 * (400, 200).
    const Vec3 at = leaf.rectTransform().position();
    EXPECT_FLOAT_EQ(at.x, 900);
    EXPECT_FLOAT_EQ(at.y, 450);
    EXPECT_EQ(leaf.rectTransform().lossyScale(), (Vec3{2, 2, 1}));

    // The move is (-200, -100) in world units from (900, 450). The parent's scale of 2 halves it,
    // so the anchored position becomes (-100, -50).
    leaf.rectTransform().SetPosition({700, 350, 0});
    EXPECT_EQ(leaf.rectTransform().anchoredPosition(), (Vec2{-100, -50}));
    // The leaf's 10 x 10 units cover 20 x 20 in the world, so it reaches from 690 to 710 in x. A
    // test that forgot the scale would not be caught by 715 but would still accept 705 only at its
    // very edge.
    EXPECT_TRUE(leaf.rectTransform().ContainsWorldPoint({705, 355}));
    EXPECT_FALSE(leaf.rectTransform().ContainsWorldPoint({715, 355}));
}

TEST_F(RectTransformTest, RotationTurnsAboutThePivot) {
    RectTransform& rt = parent.CreateChild("child").rectTransform();
    rt.SetAnchors({0, 0}, {0, 0});
    rt.SetPivot({0, 0});
    rt.SetSizeDelta({100, 10});
    // The angle is in degrees and turns counter-clockwise: the corner at local (100, 0) goes to
    // (0, 100), which is (100, 150) in the world.
    rt.SetLocalRotation(90);
    Vec3 c[4];
    rt.GetWorldCorners(c);
    EXPECT_NEAR(c[3].x, 100, 1e-3f);  // the bottom-right corner now points up
    EXPECT_NEAR(c[3].y, 150, 1e-3f);
    EXPECT_TRUE(rt.ContainsWorldPoint({95, 120}));
    // This point lies inside the rectangle before the turn (x 100 to 200, y 50 to 60) and outside
    // it afterwards (x 90 to 100, y 50 to 150).
    EXPECT_FALSE(rt.ContainsWorldPoint({150, 55}));
}

TEST(CanvasScaler, ScalesTheReferenceResolutionBetweenWidthAndHeight) {
    struct ScalerCase {
        Vec2 screen;
        float match;
        float factor;
    };
    // A match of 0 follows the width and 1 the height, against a reference of 720 x 1280. In
    // between, the two ratios blend as powers: 1440 x 1280 gives ratios 2 and 1, and halfway is
    // the square root of 2, not the average 1.5.
    const std::vector<ScalerCase> cases = {
        {{720, 1280}, 0.5f, 1},    {{1440, 2560}, 0.5f, 2}, {{1080, 1920}, 0, 1.5f},
        {{1440, 1280}, 0, 2},      {{1440, 1280}, 1, 1},    {{1440, 1280}, 0.5f, 1.41421356f},
        {{0, 0}, 0.5f, 1},  // a window of no size yet: no scaling rather than a division by zero
    };
    FrameLoop loop;
    World world{loop};
    SceneObject& root = world.CreateScene("UI").CreateObject("canvas");
    auto& scaler = root.AddComponent<CanvasScaler>();
    auto& canvas = root.AddComponent<Canvas>();
    for (const ScalerCase& c : cases) {
        // The match is set before SetScreen so that the new factor is computed with it. One canvas
        // serves all the rows, so the last one also shows that the previous factor is not kept.
        scaler.matchWidthOrHeight = c.match;
        canvas.SetScreen(c.screen);
        EXPECT_NEAR(canvas.scaleFactor(), c.factor, 1e-5f) << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
    canvas.SetScreen({1080, 1920}, Rect{{0, 60}, {1080, 1800}});
    scaler.matchWidthOrHeight = 0;
    // The match was changed after SetScreen, so the canvas is asked to compute its layout again.
    canvas.Apply();
    EXPECT_EQ(canvas.size(), (Vec2{720, 1280}));
    // Both ratios are 1.5 for this window, so the safe area is divided by 1.5: 60 becomes 40 and
    // 1800 becomes 1200.
    EXPECT_EQ(canvas.safeAreaInCanvas(), (Rect{{0, 40}, {720, 1200}}));
    // A child at the canvas's top-right corner sits at the screen's top-right pixel.
    SceneObject& corner = root.CreateChild("corner");
    corner.rectTransform().SetAnchors({1, 1}, {1, 1});
    const Vec3 at = corner.rectTransform().position();
    EXPECT_FLOAT_EQ(at.x, 1080);
    EXPECT_FLOAT_EQ(at.y, 1920);
    EXPECT_EQ(canvas.ScreenToCanvas({540, 960}), (Vec2{360, 640}));
}

}  // namespace
}  // namespace folio::Engine

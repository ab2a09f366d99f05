/*
 * Tests the animation modifiers directly, without an animator. Each one is given an object and a
 * length by Init and then a time by Evaluate, where 0 is the start and 1 the end, and the test
 * reads the object's state after the call. Wrappers are checked through a probe that stands in for
 * the inner modifier and keeps what it was handed. Init has to come first, since it is where
 * lengths, rest positions and starting scales are taken.
 */
#include "ui/animation_modifiers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas_group.h"
#include "engine/layout_group.h"
#include "tests/ui/scene_fixture.h"

namespace folio::Animation::Modifiers {
namespace {

// Records what a wrapper passes on.
class Probe : public IAnimationModifier {
public:
    void Init(Engine::SceneObject&, float time) override { initTime = time; }
    void Evaluate(float t) override { last = t; }
    // Both fields start at -1, which no case expects, so a wrapper that forgets to pass a call on
    // is noticed.
    float initTime = -1;
    float last = -1;
};

class ModifiersTest : public testing::SceneFixture {
protected:
    Engine::SceneObject& obj = scene.CreateObject("obj");
    Engine::RectTransform& rt = obj.rectTransform();
};

TEST_F(ModifiersTest, TimeWrappersReshapeTheInnerTime) {
    struct Case {
        std::string name;
        std::function<std::shared_ptr<IAnimationModifier>(std::shared_ptr<Probe>)> make;
        float length;
        float expectedInitTime;
        std::vector<std::pair<float, float>> outerToInner;
    };
    // PlayTime divides by its share of the length: 0.16 / 0.25 = 0.64, so 0.32 becomes 0.5.
    // SkipTime hands on the 0.17 s that remain, and t = 0.66 becomes (0.66 - 0.32) / 0.68 = 0.5.
    // For the fade, t = 0.5 gives 1 * (1 - 0.125) = 0.875.
    const std::vector<Case> cases = {
        // 0.16 s inside 0.25 s: the inner modifier reaches its end at t = 0.64, then holds.
        {"PlayTime", [](auto p) { return std::make_shared<PlayTime>(p, 0.16f); }, 0.25f, 0.16f,
         {{0, 0}, {0.32f, 0.5f}, {0.64f, 1}, {0.9f, 1}, {1, 1}}},
        // 0.08 s inside 0.25 s: the inner modifier starts at t = 0.32.
        {"SkipTime", [](auto p) { return std::make_shared<SkipTime>(p, 0.08f); }, 0.25f, 0.17f,
         {{0, 0}, {0.32f, 0}, {0.66f, 0.5f}, {1, 1}}},
        // clamp(2t, 0, 1) * (1 - (1 - t)^3)
        {"FadingAnimation", [](auto p) { return std::make_shared<FadingAnimation>(p); }, 1.0f, 1.0f,
         {{0, 0}, {0.25f, 0.5f * (1 - 0.421875f)}, {0.5f, 0.875f}, {1, 1}}},
    };
    for (const Case& c : cases) {
        auto probe = std::make_shared<Probe>();
        auto wrapper = c.make(probe);
        wrapper->Init(obj, c.length);
        EXPECT_NEAR(probe->initTime, c.expectedInitTime, 1e-6f) << c.name;
        for (auto [outer, inner] : c.outerToInner) {
            wrapper->Evaluate(outer);
            EXPECT_NEAR(probe->last, inner, 1e-5f) << c.name << " at t=" << outer;
        }
    }
}

TEST_F(ModifiersTest, WrappersOfAZeroLengthAnimationAreAtTheirEnd) {
    auto probe = std::make_shared<Probe>();
    PlayTime play(probe, 0.1f);
    // A length of 0 must not lead to a division by zero; the inner modifier simply gets its end.
    play.Init(obj, 0);
    play.Evaluate(1);
    EXPECT_FLOAT_EQ(probe->last, 1);
    SkipTime skip(probe, 0.3f);
    // With no time left to play, the inner modifier waits at 0 and jumps to 1 when the outer time
    // ends.
    skip.Init(obj, 0.2f);  // skips more than the whole animation
    skip.Evaluate(0.5f);
    EXPECT_FLOAT_EQ(probe->last, 0);
    skip.Evaluate(1);
    EXPECT_FLOAT_EQ(probe->last, 1);
}

TEST_F(ModifiersTest, RectangleModifiersInterpolateWithoutClamping) {
    // The arguments are minimum and maximum at the start, then both at the end. Half way, the
    // lower edge lies between 0 and 0.5 and the upper between 0.5 and 1.
    RTAnchorOffset anchors(0, 0, 1, 0.5f, 0, 0.5f, 1, 1);
    anchors.Init(obj, 1);
    anchors.Evaluate(0.5f);
    EXPECT_EQ(rt.anchorMin(), (Engine::Vec2{0, 0.25f}));
    EXPECT_EQ(rt.anchorMax(), (Engine::Vec2{1, 0.75f}));

    RTPivotOffset pivot(0, 0, 1, 2);
    pivot.Init(obj, 1);
    pivot.Evaluate(0.25f);
    EXPECT_EQ(rt.pivot(), (Engine::Vec2{0.25f, 0.5f}));

    RTPosition position(0, 100, 200, 300);
    position.Init(obj, 1);
    // From (0, 100) to (200, 300), t = 1.5 gives 0 + 1.5 * 200 = 300 and 100 + 1.5 * 200 = 400.
    position.Evaluate(1.5f);  // overshoot is kept
    EXPECT_EQ(rt.anchoredPosition(), (Engine::Vec2{300, 400}));

    Scaling scaling(1, 1, 1, 2, 3, 4);
    scaling.Init(obj, 1);
    scaling.Evaluate(0.5f);
    EXPECT_EQ(rt.localScale(), (Engine::Vec3{1.5f, 2, 0}));  // z is flattened, not interpolated
}

TEST_F(ModifiersTest, LayoutGroupSpacingClampsTime) {
    auto& group = obj.AddComponent<Engine::VerticalLayoutGroup>();
    LayoutGroupSpacing spacing(10, 30);
    spacing.Init(obj, 1);
    // Unlike the rectangle modifiers, times outside 0 to 1 stop at the end values, so -1 gives 10
    // rather than -10.
    for (auto [t, expected] : std::vector<std::pair<float, float>>{{0.5f, 20}, {-1, 10}, {2, 30}}) {
        spacing.Evaluate(t);
        EXPECT_FLOAT_EQ(group.spacing(), expected) << t;
    }
}

TEST_F(ModifiersTest, DisplayStateHidingFadesOutAndRefusesInput) {
    auto& group = obj.AddComponent<Engine::CanvasGroup>();
    DisplayState hide(false);
    hide.Init(obj, 1);
    for (float t : {0.0f, 0.5f, 1.0f}) {
        hide.Evaluate(t);
        EXPECT_FLOAT_EQ(group.alpha(), 1 - t);
        EXPECT_FALSE(group.interactable());
        EXPECT_FALSE(group.blocksRaycasts());
    }
    // Going from 0.5 to 2 would give an alpha of 1.25 half way, hence the clamp. Input stays
    // refused until the end, and the group was left refusing it by the modifier above, so the
    // later true comes from this one.
    DisplayState custom(true, 0.5f, 2);
    custom.Init(obj, 1);
    custom.Evaluate(0.5f);
    EXPECT_FLOAT_EQ(group.alpha(), 1);  // clamped
    EXPECT_FALSE(group.interactable());
    custom.Evaluate(1 - 1e-7f);  // within the tolerance of the end
    EXPECT_TRUE(group.interactable());
}

TEST_F(ModifiersTest, DisableOnEndSwitchesOffOnlyAtTheEnd) {
    DisableOnEnd disable;
    disable.Init(obj, 1);
    disable.Evaluate(0.999f);
    EXPECT_TRUE(obj.activeSelf());
    disable.Evaluate(1);
    EXPECT_FALSE(obj.activeSelf());
}

TEST_F(ModifiersTest, LinearScaleTurnsAWantedWorldScaleIntoALocalOne) {
    Engine::SceneObject& parent = scene.CreateObject("parent");
    parent.rectTransform().SetLocalScale({2, 4, 1});
    Engine::SceneObject& child = parent.CreateChild("child");
    child.rectTransform().SetLocalScale({1, 1, 5});
    LinearScale scale(Engine::Vec3{1, 1, 1}, std::nullopt);
    scale.Init(child, 1);
    EXPECT_EQ(scale.scaleStart, (Engine::Vec3{0.5f, 0.25f, 5}));
    // With no end given, the end is the local scale found at Init. It has to be read before the
    // start is written to the object, or both would be equal.
    EXPECT_EQ(scale.scaleEnd, (Engine::Vec3{1, 1, 5}));
    EXPECT_EQ(child.rectTransform().localScale(), scale.scaleStart);
    scale.Evaluate(0.5f);
    EXPECT_EQ(child.rectTransform().localScale(), (Engine::Vec3{0.75f, 0.625f, 5}));

    // The wanted world scale of 2 is divided by the parent's 2 and 4, while z keeps the child's
    // own 5.
    LinearScale fromFloats(0.0f, 2.0f);
    fromFloats.Init(child, 1);
    EXPECT_EQ(fromFloats.scaleEnd, (Engine::Vec3{1, 0.5f, 5}));
}

// A shake swings around where the object stood, dies away, and leaves it in place.
TEST_F(ModifiersTest, ShakeSwingsAroundTheRestPositionAndDiesAway) {
    rt.SetAnchoredPosition({40, -10});
    Shake shake(Vec2{18, 6}, 5, 4);
    shake.Init(obj, 0.5f);
    float early = 0, late = 0;
    bool leftSide = false, rightSide = false;
    for (int i = 0; i <= 100; ++i) {
        const float t = static_cast<float>(i) / 100;
        shake.Evaluate(t);
        const Vec2 offset = rt.anchoredPosition() - Vec2{40, -10};
        EXPECT_NEAR(offset.x * 6, offset.y * 18, 1e-3) << t;  // along the swing's direction
        (t < 0.5f ? early : late) = std::max(t < 0.5f ? early : late, std::fabs(offset.x));
        leftSide = leftSide || offset.x < -1;
        rightSide = rightSide || offset.x > 1;
    }
    EXPECT_TRUE(leftSide && rightSide);
    EXPECT_GT(early, 8.0f);
    EXPECT_LT(late, early * 0.3f);
    EXPECT_EQ(rt.anchoredPosition(), (Vec2{40, -10}));  // t = 1: back in place
    // Offsets are added to the position stored by Init, not to the current one, so replaying does
    // not drift.
    shake.Evaluate(0);
    EXPECT_EQ(rt.anchoredPosition(), (Vec2{40, -10}));
}

TEST_F(ModifiersTest, WaveMotionBulgesSidewaysFromStartToEnd) {
    WaveMotion wave({0, 0, 0}, {100, 0, 0}, false);
    wave.Init(obj, 0.25f);
    EXPECT_EQ(wave.initialVelocity, (Engine::Vec3{0, -30, 0}));
    EXPECT_EQ(rt.position(), (Engine::Vec3{0, 0, 0}));
    wave.Evaluate(0.5f);
    const Engine::Vec3 at = rt.position();
    // At half time the object is a quarter of the way along and 7.5 to the side, a quarter of 30;
    // the sideways part is gone again at the end.
    EXPECT_FLOAT_EQ(at.x, 25);
    EXPECT_FLOAT_EQ(at.y, -7.5f);
    wave.Evaluate(1);
    EXPECT_EQ(rt.position(), (Engine::Vec3{100, 0, 0}));

    // Random speeds are whole numbers from 70 to 149; a flight of no length has no bulge.
    WaveMotion::SeedRandom(7);
    for (int i = 0; i < 200; ++i) {
        WaveMotion random({0, 0, 0}, {0, 10, 0}, true);
        random.Init(obj, 1);
        // Sideways is the flight's direction turned a quarter clockwise, so this upward flight
        // puts the whole speed into positive x.
        const float speed = random.initialVelocity.x;  // n = (0, -1, 0): velocity.x = speed
        EXPECT_GE(speed, 70);
        EXPECT_LE(speed, 149);
        EXPECT_FLOAT_EQ(speed, std::floor(speed));
    }
    // Equal ends give no direction to turn, and the velocity must come out as zero rather than
    // undefined.
    WaveMotion still({5, 5, 0}, {5, 5, 0}, false);
    still.Init(obj, 1);
    EXPECT_EQ(still.initialVelocity, (Engine::Vec3{0, 0, 0}));
}

}  // namespace
}  // namespace folio::Animation::Modifiers

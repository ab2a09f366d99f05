// Effects on the software renderer: a soft puff is shown where it is while it drifts (the image
// of still puffs is kept and shown again, never one left behind), and streaks are drawn as
// streaks whether their effect is scaled evenly (straight into the window) or stretched.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/particle_system.h"
#include "tests/platform/sdl/sdl_fixture.h"

namespace folio::testing {
namespace {

class EffectDrawing : public SdlFixture {
protected:
    void SetUp() override {
        SdlFixture::SetUp();
        host->renderer().clearColor = {0, 0, 0, 1};
        root = &MakeCanvas(world.CreateScene("Effects"));
    }
    // A particle system on a `size` rectangle whose bottom-left corner is at `at`.
    Engine::ParticleSystem& AddSystem(const Engine::ParticleSettings& settings, Engine::Vec2 at, Engine::Vec2 size) {
        Engine::SceneObject& o = root->CreateChild("Effect");
        o.rectTransform().SetAnchors({0, 0}, {0, 0});
        o.rectTransform().SetPivot({0, 0});
        o.rectTransform().SetAnchoredPosition(at);
        o.rectTransform().SetSizeDelta(size);
        auto& system = o.AddComponent<Engine::ParticleSystem>();
        system.Configure(settings);
        return system;
    }
    // The brightness-weighted middle of the frame's columns, and how bright it is in all.
    static std::pair<double, double> Middle(const Platform::Pixels& p) {
        double sum = 0;
        double weighted = 0;
        for (int y = 0; y < p.height; y += 2) {
            for (int x = 0; x < p.width; ++x) {
                const double b = Rgb::Of(p.At(x, y)).Brightness();
                sum += b;
                weighted += b * x;
            }
        }
        return {sum > 0 ? weighted / sum : -1, sum};
    }
    Engine::SceneObject* root = nullptr;
};

// One still white puff, always alive at the middle of a small rectangle.
Engine::ParticleSettings OnePuff() {
    Engine::ParticleSettings s;
    s.capacity = 1;
    s.rate = 100;
    s.lifeMin = s.lifeMax = 1000;
    s.sizeMin = s.sizeMax = 240;
    s.shape = Engine::ParticleShape::Puff;
    s.startColor = s.endColor = {1, 1, 1, 0.8f};
    s.fadeIn = s.fadeOut = 0;
    s.prewarm = 0.1f;
    s.cull = false;
    return s;
}

TEST_F(EffectDrawing, ADriftingPuffIsShownWhereItIsAndAStillOneTheSameEveryFrame) {
    Engine::ParticleSystem& puff = AddSystem(OnePuff(), {300, 600}, {1, 1});
    const Platform::Pixels first = Frame();
    const auto [x0, bright] = Middle(first);
    ASSERT_GT(bright, 0);
    EXPECT_NEAR(x0, 300, 3);
    EXPECT_TRUE(Frame().argb == first.argb);
    // Drifting right by a pixel and a half a frame: never more than a step behind.
    for (int f = 1; f <= 40; ++f) {
        const float at = 300 + 1.5f * static_cast<float>(f);
        puff.rectTransform().SetAnchoredPosition({at, 600});
        const auto [x, b] = Middle(Frame());
        EXPECT_NEAR(x, at, 3.5) << "frame " << f;
        EXPECT_NEAR(b, bright, bright * 0.05) << "frame " << f;
    }
}

// Rain-like streaks falling slanted over black: bright pixels in runs down the columns, under an
// even scale and under a stretched one alike.
TEST_F(EffectDrawing, StreaksAreDrawnEvenlyScaledOrStretched) {
    Engine::ParticleSettings rain;
    rain.capacity = 300;
    rain.rate = 300;
    rain.lifeMin = rain.lifeMax = 0.8f;
    rain.spawn = Engine::SpawnArea::Top;
    rain.speedMin = rain.speedMax = 1500;
    rain.directionMin = rain.directionMax = -100;
    rain.sizeMin = rain.sizeMax = 3;
    rain.shape = Engine::ParticleShape::Streak;
    rain.streakSeconds = 0.04f;
    rain.startColor = rain.endColor = {1, 1, 1, 1};
    rain.fadeIn = rain.fadeOut = 0;
    rain.prewarm = 1;
    for (const float stretch : {1.0f, 1.6f}) {
        SCOPED_TRACE(stretch);
        Engine::ParticleSystem& system = AddSystem(rain, {0, 0}, {720 / stretch, 1280});
        system.rectTransform().SetLocalScale({stretch, 1, 1});
        const Platform::Pixels p = Frame();
        int runs = 0;
        for (int x = 0; x < SCREEN_W; x += 8) {
            int run = 0;
            for (int y = 0; y < SCREEN_H; ++y) {
                if (Rgb::Of(p.At(x, y)).Brightness() > 300) {
                    ++run;
                    continue;
                }
                runs += run >= 15;
                run = 0;
            }
        }
        EXPECT_GT(runs, 60);
        system.sceneObject().SetActive(false);
    }
}

}  // namespace
}  // namespace folio::testing

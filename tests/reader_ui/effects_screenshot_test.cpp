// The sample's effects over a real background picture, drawn by SDL's software renderer:
// repeatable frames, rain as streaks over the picture, a lightning strike as a brighter frame.
// FOLIO_EFFECT_SHOTS=<folder> keeps the frames as PNG files to look at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/read_file.h"
#include "engine/lightning.h"
#include "platform/sdl/screenshot.h"
#include "tests/platform/sdl/sdl_fixture.h"
#include "tests/reader_ui/background_scene.h"

namespace folio::testing {
namespace {

namespace fs = std::filesystem;

std::string SampleFile(const std::string& path) {
    const auto bytes = ReadFileBytes(fs::path("content/sample") / path);
    EXPECT_TRUE(bytes) << path;
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

class EffectsOnScreen : public SdlFixture {
protected:
    void SetUp() override {
        SdlFixture::SetUp();
        Engine::SceneObject& root = MakeCanvas(world.CreateScene("Gameplay"));
        bg = std::make_unique<BackgroundScene>(pack, loop, root);
        for (const char* name : {"tower_top", "harbor"}) {
            const auto picture = SampleFile(std::string("assets/harbor-light/backgrounds/") + name + ".png");
            const auto decoded = host->textureLoader().Decode(
                std::span(reinterpret_cast<const uint8_t*>(picture.data()), picture.size()), name);
            ASSERT_TRUE(decoded.sprite);
            pack.AddSprite(std::string("harbor-light/backgrounds/") + name, decoded.sprite);
        }
        for (const char* effect : {"fog", "steam", "rain", "rain_heavy", "lightning"}) {
            pack.Add(std::string("common/effects/") + effect,
                     SampleFile(std::string("assets/common/effects/") + effect + ".prefab.json"));
        }
        bg->Build();
    }
    void TearDown() override {
        bg.reset();
        SdlFixture::TearDown();
    }
    // Shows the picture with the effect and runs `frames` 60 Hz frames.
    Platform::Pixels Show(const std::string& effect, int frames, const std::string& shot) {
        EXPECT_TRUE(bg->Page("tower_top", effect, ""));
        Platform::Pixels pixels;
        for (int i = 0; i < frames; ++i) {
            pixels = Frame();
        }
        Keep(shot);
        return pixels;
    }
    void Keep(const std::string& shot) const {
        if (const char* folder = std::getenv("FOLIO_EFFECT_SHOTS"); folder != nullptr && *folder != '\0') {
            fs::create_directories(folder);
            Platform::SavePng(host->window().renderer(), (fs::path(folder) / (shot + ".png")).string());
        }
    }
    static double MeanBrightness(const Platform::Pixels& p) {
        double sum = 0;
        for (uint32_t argb : p.argb) {
            sum += Rgb::Of(argb).Brightness();
        }
        return sum / static_cast<double>(p.argb.size());
    }
    Engine::Lightning* Strikes() {
        std::vector<Engine::Lightning*> found;
        bg->parts.backEffect->effectObj()->GetComponentsInChildren(found, true);
        return found.empty() ? nullptr : found.front();
    }

    PrefabCatalog pack;
    std::unique_ptr<BackgroundScene> bg;
};

TEST_F(EffectsOnScreen, TheSameSeedAndStepsDrawTheSameFrame) {
    for (const char* effect : {"rain", "fog", "lightning"}) {
        SCOPED_TRACE(effect);
        const Platform::Pixels first = Show(effect, 40, std::string(effect) + "-first");
        bg->parts.backEffect->UnloadAll();
        const Platform::Pixels second = Show(effect, 40, std::string(effect) + "-second");
        ASSERT_EQ(first.argb.size(), second.argb.size());
        EXPECT_TRUE(first.argb == second.argb);
        bg->parts.backEffect->UnloadAll();
    }
    // Every sample effect draws something over the picture.
    const Platform::Pixels plain = Show("none", 2, "plain");
    for (const char* effect : {"fog", "steam", "rain", "rain_heavy"}) {
        SCOPED_TRACE(effect);
        const Platform::Pixels drawn = Show(effect, 20, effect);
        size_t changed = 0;
        for (size_t i = 0; i < drawn.argb.size(); ++i) {
            changed += Rgb::Of(drawn.argb[i]).DistanceTo(Rgb::Of(plain.argb[i])) > 12;
        }
        EXPECT_GT(changed, drawn.argb.size() / 100);
        ASSERT_TRUE(bg->Page("", "none", ""));
    }
}

// Rain falls as bright streaks, longer than they are wide, all over the picture.
TEST_F(EffectsOnScreen, ARainFrameHasStreaksOverThePicture) {
    const Platform::Pixels plain = Show("none", 2, "plain");
    const Platform::Pixels rain = Show("rain", 30, "rain");
    auto brighter = [&](int x, int y) {
        return Rgb::Of(rain.At(x, y)).Brightness() > Rgb::Of(plain.At(x, y)).Brightness() + 30;
    };
    // Runs of brightened pixels down a column: a falling streak crosses a column in a run
    // many pixels long; their count in each third of the screen.
    int streaks[3] = {0, 0, 0};
    for (int x = 0; x < SCREEN_W; x += 6) {
        int run = 0;
        for (int y = 0; y < SCREEN_H; ++y) {
            if (brighter(x, y)) {
                ++run;
                continue;
            }
            if (run >= 12) {
                ++streaks[std::min(2, (y - run) * 3 / SCREEN_H)];
            }
            run = 0;
        }
    }
    for (int third : streaks) {
        EXPECT_GT(third, 20);
    }
    // Between the streaks the picture shows as it is.
    size_t same = 0;
    for (size_t i = 0; i < rain.argb.size(); ++i) {
        same += Rgb::Of(rain.argb[i]).DistanceTo(Rgb::Of(plain.argb[i])) <= 2;
    }
    EXPECT_GT(same, rain.argb.size() * 6 / 10);
}

TEST_F(EffectsOnScreen, ALightningStrikeFrameIsBrighterThanTheStormBetweenStrikes) {
    const Platform::Pixels dark = Show("lightning", 12, "storm-dark");  // 0.2 s: before the first strike
    Engine::Lightning* strikes = Strikes();
    ASSERT_NE(strikes, nullptr);
    ASSERT_EQ(strikes->strikes(), 0);
    Platform::Pixels flash;
    for (int i = 0; i < 600 && strikes->flash() < 0.8f; ++i) {
        flash = Frame();
    }
    ASSERT_GE(strikes->flash(), 0.8f);
    Keep("storm-flash");
    EXPECT_GT(MeanBrightness(flash), MeanBrightness(dark) + 60);
    // The bolt is a line of near-white pixels from the top.
    int white = 0;
    for (int x = 0; x < SCREEN_W; ++x) {
        white += Rgb::Of(flash.At(x, 40)).Brightness() > 700;
    }
    EXPECT_GE(white, 3);
}

// Halfway through "fade_in" the new picture lies half over the old one.
TEST_F(EffectsOnScreen, FadeInBlendsTheNewPictureOverTheOldOne) {
    const Platform::Pixels before = Show("", 2, "before-fade");
    ASSERT_TRUE(bg->Page("harbor", "", ""));
    const Platform::Pixels after = Frame();
    ASSERT_TRUE(bg->Page("tower_top", "", ""));
    ASSERT_TRUE(bg->Run(bg->parts.backUI->LoadImage("harbor")));
    bg->parts.backUI->ShowImage();
    bg->parts.backUI->Play("fade_in", [] {});
    Platform::Pixels half;
    for (int i = 0; i < 30; ++i) {  // 0.5 s of the 1 s fade
        half = Frame();
    }
    Keep("fade-in-half");
    int checked = 0;
    for (int y = 20; y < SCREEN_H; y += 97) {
        for (int x = 13; x < SCREEN_W; x += 89) {
            const Rgb old = Rgb::Of(before.At(x, y));
            const Rgb now = Rgb::Of(after.At(x, y));
            const Rgb mixed = Rgb::Of(half.At(x, y));
            EXPECT_LE(mixed.DistanceTo(Rgb{(old.r + now.r) / 2, (old.g + now.g) / 2, (old.b + now.b) / 2}), 12)
                << x << ", " << y;
            ++checked;
        }
    }
    EXPECT_GT(checked, 50);
}

}  // namespace
}  // namespace folio::testing

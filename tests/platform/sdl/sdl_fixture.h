#pragma once
// A real SDL host on the offscreen video driver with the software renderer, 720 x 1280 pixels
// so that one canvas unit is one pixel, and helpers to look at what it drew.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "engine/canvas.h"
#include "engine/frame_loop.h"
#include "engine/pointer_input.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_host.h"

namespace folio::testing {

inline constexpr int SCREEN_W = 720;
inline constexpr int SCREEN_H = 1280;

struct Rgb {
    int r = 0, g = 0, b = 0;
    static Rgb Of(uint32_t argb) {
        return {static_cast<int>((argb >> 16) & 0xff), static_cast<int>((argb >> 8) & 0xff),
                static_cast<int>(argb & 0xff)};
    }
    static Rgb Of(Engine::Color c) {
        return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
                static_cast<int>(std::lround(c.b * 255))};
    }
    static Rgb Blend(Engine::Color top, Engine::Color under, float alpha) {
        return Of(Engine::Color{top.r * alpha + under.r * (1 - alpha),
                                top.g * alpha + under.g * (1 - alpha),
                                top.b * alpha + under.b * (1 - alpha), 1});
    }
    int DistanceTo(Rgb o) const {
        return std::max({std::abs(r - o.r), std::abs(g - o.g), std::abs(b - o.b)});
    }
    int Brightness() const { return r + g + b; }
};

inline void PrintTo(const Rgb& c, std::ostream* os) {
    *os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A screen rectangle, y down, in whole pixels.
struct ScreenBox {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

// Distinct colours in a box, sampled every other pixel: a blank or flat area has one or two.
inline size_t DistinctColours(const Platform::Pixels& p, ScreenBox b) {
    std::set<uint32_t> seen;
    for (int y = std::max(b.top, 0); y < std::min(b.bottom, p.height); y += 2) {
        for (int x = std::max(b.left, 0); x < std::min(b.right, p.width); x += 2) {
            seen.insert(p.At(x, y) & 0xF0F0F0);
        }
    }
    return seen.size();
}

inline bool BoxInside(ScreenBox inner, ScreenBox outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

class SdlFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::UseHeadlessDrivers();
        Platform::HostOptions options;
        options.audio = false;
        options.window.width = SCREEN_W;
        options.window.height = SCREEN_H;
        options.window.hidden = true;
        options.window.vsync = false;
        options.window.renderer = Platform::RendererChoice::Software;
        std::string error;
        host = Platform::SdlHost::Create(loop, world, pointers, options, &error);
        ASSERT_NE(host, nullptr) << error;
        host->present = false;
    }
    void TearDown() override { host.reset(); }

    // A root canvas covering the window, for scenes made in the test.
    Engine::SceneObject& MakeCanvas(Engine::Scene& scene) {
        Engine::SceneObject& root = scene.CreateObject("Canvas");
        root.AddComponent<Engine::CanvasScaler>();
        pointers.SetCanvas(&root.AddComponent<Engine::Canvas>());
        host->SyncCanvases();
        return root;
    }

    // Runs a frame (which draws it) and reads it back.
    Platform::Pixels Frame(float dt = 1.0f / 60.0f) {
        loop.Tick(dt);
        return Platform::ReadPixels(host->window().renderer());
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            loop.Tick(1.0f / 60);
        }
    }
    // Runs a frame, writes it to `file` as a PNG for a person to look at, and gives it back.
    Platform::Pixels SaveFrame(const std::filesystem::path& file) {
        Platform::Pixels pixels = Frame();
        std::string error;
        EXPECT_TRUE(Platform::SavePng(host->window().renderer(), file.string(), &error)) << error;
        return pixels;
    }

    // The rectangle on a screen `screenHeight` pixels high.
    static ScreenBox BoxOf(const Engine::RectTransform& rt, float screenHeight = SCREEN_H) {
        Engine::Vec3 c[4];
        rt.GetWorldCorners(c);
        return {static_cast<int>(std::lround(c[0].x)),
                static_cast<int>(std::lround(screenHeight - c[1].y)),
                static_cast<int>(std::lround(c[2].x)),
                static_cast<int>(std::lround(screenHeight - c[0].y))};
    }

    Engine::FrameLoop loop;
    Engine::World world{loop};
    Engine::PointerInput pointers{world, loop};
    std::unique_ptr<Platform::SdlHost> host;
};

}  // namespace folio::testing

// A reader-like frame at 1080 x 1920 with SDL's software renderer on the offscreen driver:
// full-screen background picture, a character picture with transparency, a wrapped text box of
// about 300 characters on the skin's sliced panel, four sliced skin buttons and a faded
// overlay. The whole frame loop runs (events, layout, drawing, present). Target: at most 8 ms
// per frame. Beside it: ten large panels drawn sliced against the same drawn plain (target: the
// sliced ones at most 1.5 times the plain ones).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "bench/support/offscreen_host.h"
#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/canvas_group.h"
#include "engine/frame_loop.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/pointer_input.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "platform/sdl/sdl_host.h"
#include "ui/build.h"
#include "ui/skin.h"

namespace {

using namespace folio;

constexpr const char* TEXT =
    "The rain had not stopped for three days when the letter finally came. Mara turned it over in "
    "her "
    "hands, reading the unfamiliar stamp, the careful handwriting, the name she had not heard "
    "spoken "
    "aloud in years. Somewhere below, the kettle began to whistle. She did not move. Whatever was "
    "inside would change everything, and she knew it.";

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

// A picture with detail in it, so that nothing in the drawing can be skipped as uniform.
std::shared_ptr<const Engine::Sprite> Picture(const Platform::TextureLoader& loader, int w, int h,
                                              bool cutOut) {
    std::unique_ptr<SDL_Surface, SurfaceDeleter> s(
        SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            uint32_t a = 255;
            if (cutOut) {
                const float dx = (static_cast<float>(x) - w * 0.5f) / (w * 0.5f);
                const float dy = (static_cast<float>(y) - h * 0.5f) / (h * 0.5f);
                a = dx * dx + dy * dy < 1 ? 255 : 0;
            }
            row[x] = (a << 24) | (static_cast<uint32_t>(x * 255 / w) << 16) |
                     (static_cast<uint32_t>(y * 255 / h) << 8) | 0x60;
        }
    }
    return loader.FromSurface(s.get(), cutOut ? "character" : "background").sprite;
}

Engine::SceneObject& Place(Engine::SceneObject& parent, Engine::Vec2 anchorMin,
                           Engine::Vec2 anchorMax, Engine::Vec2 offsetMin, Engine::Vec2 offsetMax) {
    Engine::SceneObject& o = parent.CreateChild("part");
    o.rectTransform().SetAnchors(anchorMin, anchorMax);
    o.rectTransform().SetOffsetMin(offsetMin);
    o.rectTransform().SetOffsetMax(offsetMax);
    return o;
}

struct ReaderFrame {
    ReaderFrame() {
        const Platform::HostOptions options = bench::SoftwareOffscreenHost(1080, 1920);
        std::string error;
        host = Platform::SdlHost::Create(loop, world, pointers, options, &error);
        if (!host) {
            return;
        }
        Engine::Scene& scene = world.CreateScene("Reader");
        Engine::SceneObject& root = scene.CreateObject("Canvas");
        root.AddComponent<Engine::CanvasScaler>();
        pointers.SetCanvas(&root.AddComponent<Engine::Canvas>());
        host->SyncCanvases();
        const Platform::TextureLoader loader = host->textureLoader();
        skin = UI::Skin::Load(UI::Skin::BuiltInDirectory(), loader);

        Place(root, {0, 0}, {1, 1}, {0, 0}, {0, 0}).AddComponent<Engine::Image>().sprite =
            Picture(loader, 1080, 1920, false);
        auto& character =
            Place(root, {0.1f, 0.25f}, {0.9f, 0.95f}, {0, 0}, {0, 0}).AddComponent<Engine::Image>();
        character.sprite = Picture(loader, 600, 1000, true);
        character.preserveAspect = true;

        Engine::SceneObject& box = Place(root, {0, 0}, {1, 0}, {24, 24}, {-24, 420});
        UI::Build::SlicedPanel(box, skin, UI::SkinSprites::PANEL, UI::Theme::PANEL).color = {1, 1, 1, 0.92f};
        label = &Place(box, {0, 0}, {1, 1}, {0, 0}, {0, 0}).AddComponent<Engine::Label>();
        label->SetText(TEXT);
        label->SetFontSize(30);
        label->SetMargins({24, 24, 20, 20});

        for (int i = 0; i < 4; ++i) {
            Engine::SceneObject& b =
                Place(root, {0.5f, 1}, {0.5f, 1}, {-300.0f + static_cast<float>(i) * 150, -110},
                      {-170.0f + static_cast<float>(i) * 150, -30});
            UI::Build::SlicedPanel(b, skin, UI::SkinSprites::BUTTON, UI::Theme::BUTTON).raycastTarget = true;
            b.AddComponent<Engine::Button>();
            auto& text = Place(b, {0, 0}, {1, 1}, {0, 0}, {0, 0}).AddComponent<Engine::Label>();
            text.SetText("Menu " + std::to_string(i + 1));
            text.SetFontSize(26);
            text.alignment = Engine::TextAnchor::MiddleCenter;
        }

        Engine::SceneObject& overlay = Place(root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        overlay.AddComponent<Engine::CanvasGroup>().SetAlpha(0.4f);
        overlay.AddComponent<Engine::Image>().color = {0, 0, 0, 1};
        loop.Tick(1.0f / 60.0f);
    }

    Engine::FrameLoop loop;
    Engine::World world{loop};
    Engine::PointerInput pointers{world, loop};
    std::unique_ptr<Platform::SdlHost> host;
    UI::Skin skin;
    Engine::Label* label = nullptr;
};

void BM_ReaderFrame(benchmark::State& state) {
    ReaderFrame frame;
    if (!frame.host) {
        state.SkipWithError("no SDL host");
        return;
    }
    for (auto _ : state) {
        frame.loop.Tick(1.0f / 60.0f);
    }
    state.counters["labels"] = frame.host->renderer().lastFrame().labels;
}
BENCHMARK(BM_ReaderFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The same frame while the text box types its text, one character more each frame: the label
// is laid out and rendered again every frame.
void BM_ReaderFrameWhileTyping(benchmark::State& state) {
    ReaderFrame frame;
    if (!frame.host) {
        state.SkipWithError("no SDL host");
        return;
    }
    const std::string text = TEXT;
    size_t shown = 1;
    for (auto _ : state) {
        shown = shown % text.size() + 1;
        frame.label->SetText(std::string_view(text).substr(0, shown));
        frame.loop.Tick(1.0f / 60.0f);
    }
}
BENCHMARK(BM_ReaderFrameWhileTyping)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// Ten 900 x 500 pixel panels over a plain background, sliced from the skin's panel (range 1) or
// the same picture stretched (range 0).
void BM_Panels(benchmark::State& state) {
    Engine::FrameLoop loop;
    Engine::World world{loop};
    Engine::PointerInput pointers{world, loop};
    const Platform::HostOptions options = bench::SoftwareOffscreenHost(1080, 1920);
    auto host = Platform::SdlHost::Create(loop, world, pointers, options);
    if (!host) {
        state.SkipWithError("no SDL host");
        return;
    }
    const UI::Skin skin = UI::Skin::Load(UI::Skin::BuiltInDirectory(), host->textureLoader());
    Engine::Scene& scene = world.CreateScene("Panels");
    Engine::SceneObject& root = scene.CreateObject("Canvas");
    root.AddComponent<Engine::CanvasScaler>();
    pointers.SetCanvas(&root.AddComponent<Engine::Canvas>());
    host->SyncCanvases();
    UI::Build::Paint(UI::Build::Stretch(root, "Back"), UI::Theme::SCREEN);
    const bool sliced = state.range(0) == 1;
    for (int i = 0; i < 10; ++i) {
        Engine::SceneObject& panel =
            Place(root, {0.5f, 0.5f}, {0.5f, 0.5f}, {-300.0f + 4 * static_cast<float>(i), -160.0f + 8 * static_cast<float>(i)},
                  {300.0f + 4 * static_cast<float>(i), 170.0f + 8 * static_cast<float>(i)});
        Engine::Image& image = UI::Build::SlicedPanel(panel, skin, UI::SkinSprites::PANEL, UI::Theme::PANEL);
        image.type = sliced ? Engine::ImageType::Sliced : Engine::ImageType::Simple;
    }
    loop.Tick(1.0f / 60.0f);
    for (auto _ : state) {
        loop.Tick(1.0f / 60.0f);
    }
}
BENCHMARK(BM_Panels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

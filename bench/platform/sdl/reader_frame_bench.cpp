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

#include "bench/platform/sdl/reader_frame.h"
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
using bench::Place;
using bench::ReaderFrame;
using bench::TEXT;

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

// The messenger drawn by SDL's software renderer at 1080 x 1920 on the offscreen driver, on the
// interface skin with real text: a chat of 20 or 500 bubbles (as many kept as shown), scrolled
// up and down a little every frame as a finger would. The whole frame loop runs (layout,
// drawing, present); a long chat should cost about what its visible part costs.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/gameplay_scene/dialogue_windows.h"
#include "app/gameplay_scene/messenger_builder.h"
#include "bench/support/allocation_counter.h"
#include "bench/support/offscreen_host.h"
#include "engine/canvas.h"
#include "engine/frame_loop.h"
#include "engine/pointer_input.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/scroll_rect.h"
#include "engine/world.h"
#include "platform/sdl/sdl_host.h"
#include "reader_ui/message_element.h"
#include "reader_ui/messenger_view.h"
#include "reader_ui/reader_ui.h"
#include "story/reader.h"
#include "ui/skin.h"

namespace folio::App {
namespace {

struct Chat {
    explicit Chat(int messages) {
        sdl = Platform::SdlHost::Create(loop, world, pointers, bench::SoftwareOffscreenHost(1080, 1920));
        if (!sdl) {
            return;
        }
        skin = std::make_unique<UI::Skin>(UI::Skin::Load(UI::Skin::BuiltInDirectory(), sdl->textureLoader()));
        root.AddComponent<Engine::CanvasScaler>();
        pointers.SetCanvas(&root.AddComponent<Engine::Canvas>());
        sdl->SyncCanvases();
        ui = &root.CreateChild("ReaderUI").AddComponent<Reader::UI::ReaderUI>();
        ui->reader = &reader;
        view = &BuildMessengerView(root, *skin, [this](Engine::SceneObject& column, int index) -> auto& {
            return BuildDialogueVariant(column, *skin, index);
        });
        view->messagesCacheSize = messages;
        view->Init(*ui, saved);
        view->SetActive(true);
        for (int i = 0; i < messages; ++i) {
            const bool left = i % 2 == 0;
            view->AddNextMessage("Message number " + std::to_string(i) +
                                     (i % 3 == 0 ? ": a longer one that wraps onto a second line of the bubble" : ""),
                                 left ? "Old Sailor" : "", left);
        }
        for (int i = 0; i < 60; ++i) {
            loop.Tick(1.0f / 60);
        }
    }

    Engine::FrameLoop loop;
    Engine::World world{loop};
    Engine::PointerInput pointers{world, loop};
    Engine::Scene& scene = world.CreateScene("Gameplay");
    Engine::SceneObject& root = scene.CreateObject("Canvas");
    std::unique_ptr<Platform::SdlHost> sdl;
    std::unique_ptr<UI::Skin> skin;
    Reader::Reader reader;
    Reader::UI::SavedVariants saved;
    Reader::UI::ReaderUI* ui = nullptr;
    Reader::UI::MessengerView* view = nullptr;
};

void BM_MessengerScrollFrame(benchmark::State& state) {
    Chat chat(static_cast<int>(state.range(0)));
    if (chat.view == nullptr) {
        state.SkipWithError("no SDL host");
        return;
    }
    Engine::ScrollRect& scroll = *chat.view->scroll;
    // Near the newest messages, moving by a few rows and back.
    float position = 0;
    float step = 0.002f;
    const uint64_t before = bench::Allocations();
    int64_t frames = 0;
    for (auto _ : state) {
        position += step;
        if (position > 0.02f || position < 0) {
            step = -step;
        }
        scroll.SetNormalizedPosition({0, position});
        chat.loop.Tick(1.0f / 60);
        ++frames;
    }
    const uint64_t allocated = bench::Allocations() - before;
    // FOLIO_BENCH_SHOT=path keeps a picture of the last frame, to see what was measured.
    if (const char* shot = std::getenv("FOLIO_BENCH_SHOT")) {
        chat.sdl->SaveScreenshot(std::string(shot) + "-" + std::to_string(state.range(0)) + ".png");
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(std::max<int64_t>(frames, 1)));
    state.counters["bubbles"] = static_cast<double>(chat.view->Bubbles().size());
}
BENCHMARK(BM_MessengerScrollFrame)->Arg(20)->Arg(500)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace
}  // namespace folio::App

BENCHMARK_MAIN();

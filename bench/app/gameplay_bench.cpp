// The reader scene "Gameplay" as the player meets it.
//
// BM_PageTurn: a tap on the text window to the next page's text shown in it, through the
// coordinator and the main view, at instant text speed, without rendering. Reports frames per
// turn and the live heap at page 100 and at the last page (target: at most 4 frames and
// 0.25 ms a turn, live heap flat).
// BM_TypingFrame: one frame while a 300-character text types at 20 characters a second, at
// 1080 x 1920; without rendering (target 0.5 ms) and with SDL's software renderer on the
// offscreen driver (target 8 ms).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/support/offscreen_host.h"
#include "app/gameplay_scene/gameplay_scene.h"
#include "engine/canvas.h"
#include "engine/frame_loop.h"
#include "engine/label.h"
#include "engine/pointer_input.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "platform/sdl/sdl_host.h"
#include "reader_ui/main_view.h"
#include "reader_ui/reader_ui.h"
#include "reader_ui/text_window.h"
#include "tests/platform/storage/memory_key_value_store.h"
#include "tests/support/fake_text_layout.h"
#include "ui/skin.h"
#include "user/settings.h"

namespace {

using namespace folio;
constexpr float FRAME = 1.0f / 60.0f;

constexpr const char* TEXT_300 =
    "The rain had not stopped for three days when the letter finally came. Mara turned it over "
    "in her hands, reading the unfamiliar stamp, the careful handwriting, the name she had not "
    "heard spoken aloud in years. Somewhere below, the kettle began to whistle. She did not "
    "move. Whatever was inside would change everything.";

size_t LiveHeap() { return mallinfo2().uordblks; }

// Two narration pages that follow each other for ever.
std::string LoopingChapter() {
    return "1,start,T,,,,,,,,,,,,,The first page of the loop.,\n"
           "2,,T,,goto = start,,,,,,,,,,,And the second page of the loop.,";
}

struct Scene {
    explicit Scene(const Engine::ITextLayout* layout) {
        if (layout != nullptr) {
            world.SetTextLayout(layout);
        }
    }
    void Build(const UI::Skin* skin) {
        App::GameplayOptions options;
        options.skin = skin;
        parts = &App::BuildGameplay(world.CreateScene(App::GAMEPLAY_SCENE), options);
        parts->canvas->SetScreen({1080, 1920});
    }
    void Tick() { loop.Tick(FRAME); }

    testing::MemoryKeyValueStore store;
    User::Settings settings{store, nullptr, nullptr};
    Engine::FrameLoop loop;
    Engine::World world{loop};
    App::GameplayScene* parts = nullptr;
};

void BM_PageTurn(benchmark::State& state) {
    testing::FakeTextLayout layout;
    Scene scene(&layout);
    scene.settings.SetTextSpeed(User::Settings::TEXT_SPEED_INSTANT);
    scene.Build(nullptr);
    Reader::UI::ReaderUI& ui = *scene.parts->readerUI;
    Reader::UI::TextWindow& text = *scene.parts->textWindow;
    Reader::UI::SavedVariants saved;
    ui.Init(std::nullopt, saved, nullptr);
    scene.parts->reader->Init(LoopingChapter(), Json::object(), {}, 0);
    ui.Show();

    int64_t turns = 0;
    int64_t frames = 0;
    int maxFrames = 0;
    size_t heapAt100 = 0;
    for (auto _ : state) {
        // The text is typed and its pause has passed: the window takes the tap.
        while (!text.isAnimationEnd() || !text.isInteractable()) {
            scene.Tick();
        }
        const std::string before = text.text->text();
        const auto start = std::chrono::steady_clock::now();
        text.OnPointerClick({});
        int turnFrames = 0;
        while (text.text->text() == before) {
            scene.Tick();
            ++turnFrames;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        frames += turnFrames;
        maxFrames = std::max(maxFrames, turnFrames);
        if (++turns == 100) {
            heapAt100 = LiveHeap();
        }
    }
    state.counters["frames_per_turn"] = static_cast<double>(frames) / static_cast<double>(turns);
    state.counters["max_frames"] = maxFrames;
    if (heapAt100 != 0) {
        state.counters["heap_growth_after_100_bytes"] =
            static_cast<double>(LiveHeap()) - static_cast<double>(heapAt100);
    }
}
BENCHMARK(BM_PageTurn)->UseManualTime()->Iterations(10'000)->Unit(benchmark::kMicrosecond);

// One frame of typing; the text starts again (untimed) before it has typed out.
template <class Frame>
void TypingFrames(benchmark::State& state, Scene& scene, Frame&& frame) {
    Reader::UI::TextWindow& text = *scene.parts->textWindow;
    int sinceShow = 0;
    for (auto _ : state) {
        if (sinceShow == 0) {
            state.PauseTiming();
            text.Show(TEXT_300, "Chapter 1", [] {});
            frame();
            state.ResumeTiming();
        }
        frame();
        sinceShow = (sinceShow + 1) % 600;  // 10 s: 200 of the 300 characters
    }
}

void BM_TypingFrame_NoRendering(benchmark::State& state) {
    testing::FakeTextLayout layout;
    Scene scene(&layout);
    scene.Build(nullptr);
    TypingFrames(state, scene, [&scene] { scene.Tick(); });
}
BENCHMARK(BM_TypingFrame_NoRendering)->Unit(benchmark::kMicrosecond);

void BM_TypingFrame_SoftwareRenderer(benchmark::State& state) {
    Scene scene(nullptr);
    Engine::PointerInput pointers(scene.world, scene.loop);
    const Platform::HostOptions options = bench::SoftwareOffscreenHost(1080, 1920);
    std::string error;
    auto host = Platform::SdlHost::Create(scene.loop, scene.world, pointers, options, &error);
    if (!host) {
        state.SkipWithError(error.c_str());
        return;
    }
    const UI::Skin skin = UI::Skin::Load(UI::Skin::BuiltInDirectory(), host->textureLoader());
    scene.Build(&skin);
    host->SyncCanvases();
    TypingFrames(state, scene, [&scene] { scene.Tick(); });
    scene.world.UnloadScene(*scene.world.FindScene(App::GAMEPLAY_SCENE));
    scene.Tick();
}
BENCHMARK(BM_TypingFrame_SoftwareRenderer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

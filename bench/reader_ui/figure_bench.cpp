// Figures: assembling a six-part figure from parts the catalog has loaded, and a frame of a
// figure whose face is cross-fading against a frame of the same figure at rest.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/allocation_counter.h"
#include "engine/animator.h"
#include "engine/scene_object.h"
#include "reader_ui/character_loader.h"
#include "reader_ui/emotion_part.h"
#include "tests/reader_ui/figure_scene.h"

namespace folio::Reader::UI {
namespace {

// Six parts, the face with its emotions among them.
struct SixPartScene : testing::FigureScene {
    SixPartScene() {
        const char* names[] = {"body", "legs", "coat", "hair", "hat"};
        for (int i = 0; i < 5; ++i) {
            const std::string name = std::string("keeper_") + names[i] + "_part";
            // The key must match what the loader looks up for the short names in Build's
            // description: "body" is stored as harbor/figures/keeper_body_part.
            catalog.Add("harbor/figures/" + name, testing::PartPrefab(name, 5 - i, "[1000, 2000]", "[100, 200, 300, 400]"));
        }
        catalog.Add("harbor/figures/keeper_face_part", testing::FACE_PART);
        Ready();
        place.rectTransform().SetSizeDelta({1080, 1920});
    }
    // Starts the loader's routine and ticks until its callback hands over the figure. If that
    // happens within StartRoutine, no frame is run; if it hasn't happened after ten frames, the
    // result is null.
    Engine::SceneObject* Build() {
        Engine::SceneObject* built = nullptr;
        host.StartRoutine(loader.Instantiate("keeper: body, legs, coat, hair, hat, face",
                                             [&built](Engine::SceneObject& made) { built = &made; }));
        for (int i = 0; i < 10 && built == nullptr; ++i) {
            loop.Tick(1.0f / 60);
        }
        return built;
    }
};

// Times assembly alone. The frames each build needed are summed separately and reported as an
// average.
void BM_BuildSixPartFigure(benchmark::State& state) {
    SixPartScene s;
    int64_t frames = 0;
    for (auto _ : state) {
        const uint64_t before = s.loop.frameCount();
        Engine::SceneObject* figure = s.Build();
        frames += static_cast<int64_t>(s.loop.frameCount() - before);
        state.PauseTiming();
        if (figure == nullptr) {
            state.SkipWithError("the figure was not built");
            break;
        }
        // Unloading and the frame after it run with the clock stopped, so every build starts after
        // the previous figure was unloaded.
        s.loader.Unload(figure);
        s.loop.Tick(1.0f / 60);
        state.ResumeTiming();
    }
    state.counters["frames_per_build"] = benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BuildSixPartFigure)->Unit(benchmark::kMicrosecond);

// A frame of the scene with a shown figure: at rest (0) or always in a cross-fade (1).
void BM_FigureFrame(benchmark::State& state) {
    const bool fading = state.range(0) == 1;
    SixPartScene s;
    Engine::SceneObject* figure = s.Build();
    if (figure == nullptr) {
        state.SkipWithError("the figure was not built");
        return;
    }
    figure->SetParent(&s.place);
    Engine::SceneObject* face = figure->FindChild("keeper_face_part");
    auto* part = face->GetComponent<EmotionPart>();
    // The benchmark calls the part's OnShow and OnUpdate itself.
    part->OnShow();
    auto* animator = face->GetComponent<Engine::Animator>();
    const std::string emotions[] = {"happy", "calm"};
    size_t next = 0;
    // Starts the next cross-fade only once the last one has ended, alternating between the two
    // emotions as next flips between 0 and 1. The parameter is set before OnUpdate so that the
    // part finds the new value. At rest this does nothing.
    auto keepFading = [&] {
        if (fading && !animator->IsInTransition()) {
            s.reader.SetParam("emotion", emotions[next]);
            next = 1 - next;
            part->OnUpdate();
        }
    };
    // Two seconds of frames at 1/60 let first-time work and its allocations pass before anything
    // is counted. The fading case already fades here, so its warm-up matches what is measured.
    for (int i = 0; i < 120; ++i) {
        keepFading();
        s.loop.Tick(1.0f / 60);
    }
    // Allocations() is a running total, so only the difference across the timed loop counts.
    const uint64_t before = bench::Allocations();
    uint64_t frames = 0;
    for (auto _ : state) {
        keepFading();
        s.loop.Tick(1.0f / 60);
        ++frames;
    }
    const uint64_t allocated = bench::Allocations() - before;
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(frames));
}
BENCHMARK(BM_FigureFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace folio::Reader::UI

BENCHMARK_MAIN();

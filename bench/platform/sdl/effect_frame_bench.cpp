// The reader frame at 1080 x 1920 with SDL's software renderer (see reader_frame.h) standing on
// the reader's real background: the background picture with each sample effect over it (the
// storm's lightning striking every 0.5 s), the background during "fade_in", and the sample's
// rain with its pool raised to all 4,096 drops. Target: at most 8 ms per frame for the sample
// effects and the fade.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/platform/sdl/reader_frame.h"
#include "core/read_file.h"
#include "engine/lightning.h"
#include "engine/particle_system.h"
#include "engine/prefab.h"
#include "reader_ui/background_scene.h"
#include "reader_ui/chapter_prefabs.h"
#include "reader_ui/novel_back_effect.h"
#include "reader_ui/novel_back_ui.h"

namespace {

using namespace folio;

// Draws the reader's background, optionally with a prefab effect over it, and times one loop tick
// per iteration. EffectFrame builds the scene in the callback it hands to the reader frame. The
// benchmarks then check ok before they touch the host or the effect, change component settings
// where the case needs it, and run 30 untimed frames before measuring. A missing host or effect
// ends in a skip with a message, not in a figure for an emptier scene.
constexpr float FRAME = 1.0f / 60.0f;

void Show(Engine::Image& slot, std::shared_ptr<const Engine::Sprite> sprite) {
    slot.sprite = std::move(sprite);
    slot.SetEnabled(true);
}

// The reader frame over the background, with the sample effect `effect` (none: empty) fitted
// into the effect holder as the reader fits it.
struct EffectFrame {
    explicit EffectFrame(const std::string& effect)
        : frame([this, effect](Engine::SceneObject& root, const Platform::TextureLoader& loader) {
              parts = Reader::UI::BuildBackground(UI::Build::Stretch(root, "Background"), {});
              Show(*parts.backUI->bgImage, bench::Picture(loader, 960, 1280, false));
              // Loaded for every case but put on screen only by the fade benchmark, which needs a
              // second picture underneath.
              previous = bench::Picture(loader, 960, 1280, true);
              if (!effect.empty()) {
                  made = AddEffect(effect);
              }
          }) {}

    // Returns null when the prefab file cannot be read; made then stays null and ok(true) reports
    // it.
    Engine::SceneObject* AddEffect(const std::string& name) {
        const auto bytes = ReadFileBytes(std::filesystem::path(FOLIO_SOURCE_DIR) / "content/sample/assets/common/effects" /
                                         (name + ".prefab.json"));
        if (!bytes) {
            return nullptr;
        }
        prefab = std::make_unique<Engine::Prefab>(Engine::Prefab::Parse(
            name, std::string(bytes->begin(), bytes->end()), Reader::UI::ChapterPrefabRegistry()));
        Engine::SceneObject& holder = *parts.backEffect->bgRoot;
        Engine::SceneObject& built = prefab->Instantiate(holder, {});
        const Engine::Vec2 size = built.rectTransform().size();
        // Fits the effect to the holder's height and keeps its proportions. An effect of 500 x
        // 1000 in a holder 2000 high gets factor 2, and the holder's width delta becomes 1000. The
        // built height is the divisor, so a prefab must not have a height of zero.
        const float factor = holder.rectTransform().size().y / size.y;
        built.rectTransform().SetLocalScale({factor, factor, factor});
        holder.rectTransform().SetSizeDelta({size.x * factor, 0});
        return &built;
    }
    // The host comes first because Run reads the renderer through it. Cases without an effect pass
    // false, since for them a null made is the expected state.
    bool ok(bool needsEffect) const { return frame.host && (!needsEffect || made != nullptr); }
    void Run(benchmark::State& state) {
        // Half a second of loop time (30 / 60) runs untimed, so that particles are already in the
        // air when measuring starts.
        for (int i = 0; i < 30; ++i) {
            frame.loop.Tick(FRAME);
        }
        for (auto _ : state) {
            frame.loop.Tick(FRAME);
        }
        // The count comes from the last frame alone; it is not an average over the run.
        state.counters["particles"] = frame.host->renderer().lastFrame().particles;
    }

    Reader::UI::BackgroundParts parts;
    std::unique_ptr<Engine::Prefab> prefab;
    std::shared_ptr<const Engine::Sprite> previous;
    Engine::SceneObject* made = nullptr;
    // Must stay the last field. Its constructor runs the callback that fills parts, previous and
    // made, so their initialisers have to be done by then, or they would overwrite the results.
    // Being last, it is also destroyed first, while the prefab still exists.
    bench::ReaderFrame frame;
};

void BM_EffectFrame(benchmark::State& state, const std::string& effect) {
    EffectFrame frame(effect);
    if (!frame.ok(!effect.empty())) {
        state.SkipWithError("no SDL host or no sample effect");
        return;
    }
    if (frame.made != nullptr) {
        std::vector<Engine::Lightning*> strikes;
        // Effects without lightning leave this list empty, so the loop below changes nothing for
        // them.
        frame.made->GetComponentsInChildren(strikes, true);
        for (Engine::Lightning* lightning : strikes) {
            Engine::LightningSettings settings = lightning->settings();
            // Equal limits take the chance out of the interval: at 60 frames a second a strike is
            // due every 30 frames, so runs can be compared.
            settings.intervalMin = settings.intervalMax = 0.5f;
            settings.firstDelay = 0;
            lightning->Configure(settings);
        }
    }
    frame.Run(state);
}
// UseRealTime lets wall time, not processor time, decide when the minimum of one second is
// reached. The empty string selects the bare background, the baseline for the effects below.
BENCHMARK_CAPTURE(BM_EffectFrame, none, std::string())->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_EffectFrame, fog, std::string("fog"))->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_EffectFrame, steam, std::string("steam"))->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_EffectFrame, rain, std::string("rain"))->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_EffectFrame, rain_heavy, std::string("rain_heavy"))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_EffectFrame, lightning, std::string("lightning"))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();

void BM_RainAtCapacity(benchmark::State& state) {
    EffectFrame frame("rain");
    if (!frame.ok(true)) {
        state.SkipWithError("no SDL host or no sample rain");
        return;
    }
    std::vector<Engine::ParticleSystem*> systems;
    frame.made->GetComponentsInChildren(systems, true);
    for (Engine::ParticleSystem* system : systems) {
        // Works on a copy of the sample's settings and hands it back through Configure, so
        // whatever is not changed here stays as the prefab has it.
        Engine::ParticleSettings settings = system->settings();
        settings.capacity = Engine::ParticleSettings::MAX_CAPACITY;
        settings.rate = 8000;
        settings.lifeMin = settings.lifeMax = 0.5f;
        system->Configure(settings);
    }
    frame.Run(state);
}
BENCHMARK(BM_RainAtCapacity)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// "fade_in" over the previous picture, started again whenever it ends.
void BM_FadeInFrame(benchmark::State& state) {
    EffectFrame frame("");
    if (!frame.ok(false)) {
        state.SkipWithError("no SDL host");
        return;
    }
    Show(*frame.parts.backUI->prevBgImage, frame.previous);
    // Same warm-up as in Run, repeated here because the timed loop also has to restart the fade.
    for (int i = 0; i < 30; ++i) {
        frame.frame.loop.Tick(FRAME);
    }
    for (auto _ : state) {
        // Playing only after the last fade has ended keeps a fade in progress in the timed frames;
        // the cost of a restart falls into the frame that begins it.
        if (!frame.parts.backUI->waitingForEnd()) {
            frame.parts.backUI->Play("fade_in", [] {});
        }
        frame.frame.loop.Tick(FRAME);
    }
}
BENCHMARK(BM_FadeInFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

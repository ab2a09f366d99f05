// The reader's background frame at 1080 x 1920 with SDL's software renderer: the background
// picture with each sample effect over it (the storm's lightning striking every 0.5 s), the
// background during "fade_in", and rain at the pool's full 4,096 particles beside the frame
// without an effect. Target: at most 8 ms per frame each.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/offscreen_host.h"
#include "core/read_file.h"
#include "engine/canvas.h"
#include "engine/frame_loop.h"
#include "engine/image.h"
#include "engine/lightning.h"
#include "engine/particle_system.h"
#include "engine/pointer_input.h"
#include "engine/prefab.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "platform/sdl/sdl_host.h"
#include "reader_ui/background_scene.h"
#include "reader_ui/chapter_prefabs.h"
#include "reader_ui/novel_back_effect.h"
#include "reader_ui/novel_back_ui.h"
#include "ui/build.h"

namespace {

using namespace folio;

constexpr float FRAME = 1.0f / 60.0f;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

// A background-sized picture with detail everywhere.
std::shared_ptr<const Engine::Sprite> Picture(const Platform::TextureLoader& loader, uint32_t tint) {
    constexpr int W = 960, H = 1280;
    std::unique_ptr<SDL_Surface, SurfaceDeleter> s(SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGB888));
    for (int y = 0; y < H; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < W; ++x) {
            row[x] = (static_cast<uint32_t>(x * 255 / W) << 16) | (static_cast<uint32_t>(y * 255 / H) << 8) | tint;
        }
    }
    return loader.FromSurface(s.get(), "background").sprite;
}

struct BackgroundFrame {
    BackgroundFrame() {
        host = Platform::SdlHost::Create(loop, world, pointers, bench::SoftwareOffscreenHost(1080, 1920));
        if (!host) {
            return;
        }
        Engine::SceneObject& root = world.CreateScene("Gameplay").CreateObject("Canvas");
        root.AddComponent<Engine::CanvasScaler>();
        pointers.SetCanvas(&root.AddComponent<Engine::Canvas>());
        host->SyncCanvases();
        parts = Reader::UI::BuildBackground(UI::Build::Stretch(root, "Background"), {});
        Show(*parts.backUI->bgImage, Picture(host->textureLoader(), 0x60));
    }
    static void Show(Engine::Image& slot, std::shared_ptr<const Engine::Sprite> sprite) {
        slot.sprite = std::move(sprite);
        slot.SetEnabled(true);
    }
    // The sample's effect, fitted into the effect holder as the reader fits it.
    Engine::SceneObject* AddEffect(const std::string& name) {
        const auto bytes = ReadFileBytes(std::filesystem::path(FOLIO_SOURCE_DIR) / "content/sample/assets/common/effects" /
                                         (name + ".prefab.json"));
        if (!bytes) {
            return nullptr;
        }
        prefab = std::make_unique<Engine::Prefab>(Engine::Prefab::Parse(
            name, std::string(bytes->begin(), bytes->end()), Reader::UI::ChapterPrefabRegistry()));
        Engine::SceneObject& holder = *parts.backEffect->bgRoot;
        Engine::SceneObject& effect = prefab->Instantiate(holder, {});
        const Engine::Vec2 size = effect.rectTransform().size();
        const float factor = holder.rectTransform().size().y / size.y;
        effect.rectTransform().SetLocalScale({factor, factor, factor});
        holder.rectTransform().SetSizeDelta({size.x * factor, 0});
        return &effect;
    }
    void Warm() {
        for (int i = 0; i < 30; ++i) {
            loop.Tick(FRAME);
        }
    }

    Engine::FrameLoop loop;
    Engine::World world{loop};
    Engine::PointerInput pointers{world, loop};
    std::unique_ptr<Platform::SdlHost> host;
    Reader::UI::BackgroundParts parts;
    std::unique_ptr<Engine::Prefab> prefab;
};

void Run(benchmark::State& state, BackgroundFrame& frame) {
    frame.Warm();
    for (auto _ : state) {
        frame.loop.Tick(FRAME);
    }
    state.counters["particles"] = frame.host->renderer().lastFrame().particles;
}

void BM_EffectFrame(benchmark::State& state, const std::string& effect) {
    BackgroundFrame frame;
    Engine::SceneObject* made = frame.host && !effect.empty() ? frame.AddEffect(effect) : nullptr;
    if (!frame.host || (!effect.empty() && made == nullptr)) {
        state.SkipWithError("no SDL host or no sample effect");
        return;
    }
    if (made != nullptr) {
        std::vector<Engine::Lightning*> strikes;
        made->GetComponentsInChildren(strikes, true);
        for (Engine::Lightning* lightning : strikes) {
            Engine::LightningSettings settings = lightning->settings();
            settings.intervalMin = settings.intervalMax = 0.5f;
            settings.firstDelay = 0;
            lightning->Configure(settings);
        }
    }
    Run(state, frame);
}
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

// The sample's rain with its pool raised to the full 4,096 drops, all of them falling.
void BM_RainAtCapacity(benchmark::State& state) {
    BackgroundFrame frame;
    Engine::SceneObject* made = frame.host ? frame.AddEffect("rain") : nullptr;
    if (made == nullptr) {
        state.SkipWithError("no SDL host or no sample rain");
        return;
    }
    std::vector<Engine::ParticleSystem*> systems;
    made->GetComponentsInChildren(systems, true);
    for (Engine::ParticleSystem* system : systems) {
        Engine::ParticleSettings settings = system->settings();
        settings.capacity = Engine::ParticleSettings::MAX_CAPACITY;
        settings.rate = 8000;
        settings.lifeMin = settings.lifeMax = 0.5f;
        system->Configure(settings);
    }
    Run(state, frame);
}
BENCHMARK(BM_RainAtCapacity)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// "fade_in" over the previous picture, started again whenever it ends.
void BM_FadeInFrame(benchmark::State& state) {
    BackgroundFrame frame;
    if (!frame.host) {
        state.SkipWithError("no SDL host");
        return;
    }
    BackgroundFrame::Show(*frame.parts.backUI->prevBgImage, Picture(frame.host->textureLoader(), 0xC0));
    frame.Warm();
    for (auto _ : state) {
        if (!frame.parts.backUI->waitingForEnd()) {
            frame.parts.backUI->Play("fade_in", [] {});
        }
        frame.loop.Tick(FRAME);
    }
}
BENCHMARK(BM_FadeInFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

// The resource panel in use: one frame (no rendering) with the keys countdown running, the gems
// advertising window open and counting down to the next gems, and 20 icons in flight; heap
// allocations per frame once warm. And one flight from a warm pool: the objects it makes.
// Text is measured by the tests' deterministic layout; the placements come from a scripted
// answer of the request channel.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/allocation_counter.h"
#include "engine/canvas.h"
#include "engine/frame_loop.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "loading/pool.h"
#include "menu/ads_windows.h"
#include "menu/resource_icon.h"
#include "menu/resources_panel.h"
#include "server/server_requests.h"
#include "services/ads.h"
#include "tests/platform/device/fake_services.h"
#include "tests/platform/storage/memory_key_value_store.h"
#include "tests/services/fake_mediation.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_http_client.h"
#include "tests/support/fake_text_layout.h"
#include "ui/build.h"
#include "ui/skin.h"
#include "user/user_storage.h"

namespace folio::Menu::UI {
namespace {

// Sets up the resource panel, two advertising windows and an icon pool on fakes, moved by a
// hand-driven clock and a frame loop. The RewardsScene constructor reaches the busy state in a
// fixed sequence: resources, advertising start, scripted answer, mediation events, windows,
// flights. One benchmark then divides the heap allocations of the timed frames by their number.
// The other launches short flights and compares the scene's object count before and after.
constexpr int FLYING = 20;
constexpr float DT = 1.0f / 60;

struct RewardsScene {
    RewardsScene() {
        requests.SetUser("custom", "1", "token", "en");
        // Ties the fake client to the frame: it is polled in the Http phase of each tick, which is
        // why the constructor ticks before and after scripting an answer.
        loop.AddHook(Engine::FramePhase::Http, [this](float) { http.Poll(); });
        world.SetTextLayout(&text);
        canvas.AddComponent<Engine::CanvasScaler>();
        canvas.AddComponent<Engine::Canvas>().SetScreen({1080, 1920});
        panel = BuildResourcesPanel(canvas, skin, user.gems(), user.keys(), pool).panel;
        user.gems().Update(1500, {});
        user.keys().Update(0, 1200, 1700, 2, {});
        ads.Init([](bool) {});
        Tick(1);
        // Every gems advertisement watched: the window counts down to the next ones.
        http.Answer(R"({"success":true,"result":{"ads_info":{"placements":{"Rewarded_Gems":{"attempts":0,)"
                    R"("max_attempts":5,"timer":3000,"drop_timer":86400,"items":{"gem":5}}}}}})");
        Tick(2);
        mediation.onInitSuccess.Invoke();
        mediation.onRewardedLoaded.Invoke();
        // The ended window is built first because the gems window takes a reference to it.
        ended = &BuildAdsEndedWindow(canvas, skin, nullptr);
        window = &BuildAdsGemsWindow(canvas, skin, {&ads, panel, nullptr, &clock}, *ended);
        panel->SetStateAll(true);
        window->Show();
        target = &folio::UI::Build::Place(canvas, "Target", 500, 1400, 80, 80);
        // Long flights, so that all of them are in the air for the whole measurement.
        for (int i = 0; i < FLYING; ++i) {
            // Even flights leave from the gems icon and odd ones from the keys icon. The flag
            // changes every two flights, so each icon uses both values: 0 is gems with true, 1
            // keys with true, 2 gems with false, 3 keys with false.
            ResourceIcon& icon = i % 2 == 0 ? *panel->gemsIconView : *panel->keysIconView;
            icon.CreateFlyParticle(target->rectTransform(), i % 4 < 2, 1e6f, [] {});
        }
        // Two seconds of loop time (120 / 60) pass here, so that start-up work is over before a
        // benchmark begins to count.
        Tick(120);
    }
    // Advances the clock before the loop, so code run in a frame already reads that frame's time.
    // The two steps differ slightly: 120 frames move the clock by 1.92 s and the loop by 2 s.
    void Tick(int frames) {
        for (int i = 0; i < frames; ++i) {
            clock.Advance(std::chrono::milliseconds(16));
            loop.Tick(DT);
        }
    }
    // Counts the object and its whole subtree, so a parent with two childless children gives 3. It
    // does not look at whether an object is active, so a resting icon that still hangs in the
    // scene counts too.
    static size_t Count(const Engine::SceneObject& o) {
        size_t n = 1;
        for (size_t i = 0; i < o.childCount(); ++i) {
            n += Count(o.GetChild(i));
        }
        return n;
    }
    size_t Objects() const {
        size_t n = 0;
        for (size_t i = 0; i < scene.rootCount(); ++i) {
            n += Count(scene.GetRoot(i));
        }
        return n;
    }

    // Starts at the real time of construction and afterwards moves only through Advance, which
    // makes the countdowns depend on frames and not on the speed of the machine.
    folio::testing::FakeClock clock{std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::system_clock::now())};
    folio::testing::FakeHttpClient http;
    Server::ServerRequests requests{http, Server::ServerRequests::DefaultSettings("http://127.0.0.1:9/novels"),
                                    clock};
    folio::testing::MemoryKeyValueStore store;
    folio::testing::FakeDeviceInfo device;
    User::UserStorage user{{requests, store, device, nullptr, nullptr, nullptr, nullptr, &clock}};
    folio::testing::FakeMediation mediation;
    Common::Ads ads{requests, user, mediation, {"key", "rewardunit", "interunit"}, clock};
    Engine::FrameLoop loop;
    Engine::World world{loop};
    folio::testing::FakeTextLayout text;
    folio::UI::Skin skin;
    Engine::Scene& scene = world.CreateScene("Menu");
    Engine::SceneObject& canvas = scene.CreateObject("Canvas");
    Loading::Pool& pool = scene.CreateObject("Pool").AddComponent<Loading::Pool>();
    ResourcesPanel* panel = nullptr;
    AdsEndedWindow* ended = nullptr;
    AdsGemsWindow* window = nullptr;
    Engine::SceneObject* target = nullptr;
};

void BM_RewardsFrame(benchmark::State& state) {
    RewardsScene scene;
    // Without a running keys timer and a filled attempts text the frames would have less to do,
    // and the figures would look better than the case they stand for.
    if (!scene.panel->keysIconView->timerRunning() || scene.window->attempts->text().empty()) {
        state.SkipWithError("the scene is not the one described");
        return;
    }
    // Read after the scene is built, so the allocations of its construction are not charged to the
    // frames.
    const uint64_t before = folio::bench::Allocations();
    int64_t frames = 0;
    for (auto _ : state) {
        scene.clock.Advance(std::chrono::milliseconds(16));
        scene.loop.Tick(DT);
        ++frames;
    }
    const uint64_t allocated = folio::bench::Allocations() - before;
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(frames));
}
BENCHMARK(BM_RewardsFrame)->Unit(benchmark::kMicrosecond);

void BM_FlightFromAWarmPool(benchmark::State& state) {
    RewardsScene scene;
    ResourceIcon& gems = *scene.panel->gemsIconView;
    // Warm: one flight landed, its icon back in the pool.
    int landed = 0;
    gems.CreateFlyParticle(scene.target->rectTransform(), false, 0.1f, [&] { ++landed; });
    scene.Tick(10);
    // Taken after the warm-up flight, so the icon made for it, on top of the 20 long flights, is
    // already part of the baseline.
    const size_t objects = scene.Objects();
    int64_t flights = 0;
    for (auto _ : state) {
        gems.CreateFlyParticle(scene.target->rectTransform(), false, 0.05f, [&] { ++landed; });
        // Four frames last about 0.067 s, longer than the 0.05 s flight, so each icon can land
        // before the next launch and a single pooled icon is enough.
        scene.Tick(4);
        ++flights;
    }
    // Zero means that the flights were served from the pool without adding an object to the scene.
    state.counters["objects_made"] = static_cast<double>(scene.Objects() - objects);
    // The 1 taken off is the warm-up landing: 1,001 landings over 1,000 timed flights give 1.0.
    state.counters["landed_per_flight"] = static_cast<double>(landed - 1) / static_cast<double>(flights);
}
BENCHMARK(BM_FlightFromAWarmPool)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace folio::Menu::UI

BENCHMARK_MAIN();

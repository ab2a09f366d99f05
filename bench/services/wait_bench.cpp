// The wait indicator and its panel in a running frame loop while nothing changes: the
// channel's handle and two added ones polled every frame, nobody waiting (range 0) or one
// waiting with its text (range 1). Target: no allocation per frame from the indicator and the
// panel while the state stays the same.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "bench/support/allocation_counter.h"
#include "engine/canvas.h"
#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "services/wait_for_response.h"
#include "ui/skin.h"
#include "ui/wait_for_response_panel.h"

namespace {

using namespace folio;

class Handle final : public Server::IWaitHandle {
public:
    bool NeedToWait() override { return waiting; }
    std::optional<std::string> text() const override { return say; }
    bool waiting = false;
    std::optional<std::string> say;
};

class Channel final : public Server::IWaitHandleContainer {
public:
    Server::IWaitHandle& GetWaitHandle() override { return handle; }
    Handle handle;
};

void BM_WaitIndicatorFrame(benchmark::State& state) {
    Engine::FrameLoop loop;
    Engine::World world{loop};
    Engine::Scene& scene = world.CreateScene("Wait");
    Engine::SceneObject& root = scene.CreateObject("Canvas");
    root.AddComponent<Engine::CanvasScaler>();
    root.AddComponent<Engine::Canvas>();
    Channel channel;
    auto download = std::make_shared<Handle>();
    auto review = std::make_shared<Handle>();
    auto& indicator = root.CreateChild("Indicator").AddComponent<Common::WaitForResponse>(
        std::vector<Common::WaitForResponse::WaitSource>{&channel});
    indicator.AddHandle(download);
    indicator.AddHandle(review);
    const UI::Skin skin;
    UI::BuildWaitForResponsePanel(root, skin, indicator);
    if (state.range(0) == 1) {
        // A short text, as the channel's handle gives it (its own copy is the handle's cost).
        review->waiting = true;
        review->say = "Saving";
    }
    for (int i = 0; i < 60; ++i) {
        loop.Tick(1.0f / 60);
    }
    const uint64_t before = bench::Allocations();
    uint64_t frames = 0;
    for (auto _ : state) {
        loop.Tick(1.0f / 60);
        ++frames;
    }
    const uint64_t allocated = bench::Allocations() - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(frames));
}
BENCHMARK(BM_WaitIndicatorFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

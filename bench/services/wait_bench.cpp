// The wait indicator and its panel in a running frame loop while nothing changes: the
// channel's handle and two added ones polled every frame, nobody waiting (range 0), one
// waiting with a short text (range 1) or the channel waiting with "Waiting for connection"
// (range 2). Target: no allocation per frame from the indicator and the panel while the state
// stays the same. The wait handles return their text by value, so a text too long for the
// string's own buffer costs the handle one copy per frame (range 2).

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
        review->waiting = true;
        review->say = "Saving";
    } else if (state.range(0) == 2) {
        channel.handle.waiting = true;
        channel.handle.say = "Waiting for connection";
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
    state.counters["waiting"] = indicator.lastState() ? 1 : 0;
}
BENCHMARK(BM_WaitIndicatorFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Start-up to the shown menu for an account that exists, through the real request channel and a
// loopback folio-server over the sample content, frames stepped unpaced. The screens are
// doubles: this is the loaders' chain (eleven requests and the shutter), not the drawing.
#include <benchmark/benchmark.h>

#include "tests/loading/flow_fixture.h"

namespace folio::testing {
namespace {

class FlowBench final : public FlowTest {
public:
    void TestBody() override {}

    // The first run creates the account (and reads the featured novel).
    bool Warm() {
        StartServer();
        run->preloader.Begin();
        return Until([this] { return ReaderShown(); });
    }

    bool StartUpToMenu(int64_t& frameCount) {
        Restart();
        const uint64_t first = frames.frame();
        run->preloader.Begin();
        const bool shown = Until([this] { return MenuShown(); });
        frameCount = static_cast<int64_t>(frames.frame() - first);
        return shown;
    }
};

void BM_ExistingAccountStartUpToMenu(benchmark::State& state) {
    FlowBench flow;
    int64_t frameCount = 0;
    if (!flow.Warm()) {
        state.SkipWithError("the first run did not reach the reader");
        return;
    }
    int64_t total = 0;
    for (auto _ : state) {
        if (!flow.StartUpToMenu(frameCount)) {
            state.SkipWithError("the menu was not shown");
            break;
        }
        total += frameCount;
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ExistingAccountStartUpToMenu)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace folio::testing
BENCHMARK_MAIN();

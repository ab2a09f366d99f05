// Checking a long chapter table as folio-lint does, in memory: quoted multi-line cells,
// conditions and actions on every page (the table of bench/tools/lint_speed.py), on one
// thread, on two, and on as many as the machine gives.

#include <benchmark/benchmark.h>

#include <string>

#include "tools/lint/chapter_lint.h"

namespace {

std::string MakeTable(size_t bytes) {
    std::string table =
        "id,label,type,conditions,then,else,price,bg_img,bg_anim,bg_sound,bg_effect,view,image,emotion,title,"
        "text,prompt";
    for (int page = 1; table.size() < bytes; ++page) {
        const std::string id = std::to_string(page);
        table += '\n' + id + ",," + (page % 2 != 0 ? "DL" : "T") + ",n > " + std::to_string(page % 7) +
                 ",n = n + 1,,,harbor,fade_in,wind,,main,keeper,worried,\"Keeper, " + id +
                 "\",\"Line one of page " + id +
                 ", with a comma, and {name} in it.\nLine two says \"\"hello\"\" in quotes;\nline three: the "
                 "harbor, the light, the long night ahead of us all.\nLine four, the end.\",\"Tap,\nto go on\"";
    }
    return table;
}

void BM_LintChapter(benchmark::State& state) {
    static const std::string table = MakeTable(size_t{20} << 20);
    const folio::tools::LintParallelism parallelism{static_cast<unsigned>(state.range(0)), 0};
    size_t findings = 0;
    for (auto _ : state) {
        findings = folio::tools::LintChapter(table, {}, nullptr, parallelism).size();
        benchmark::DoNotOptimize(findings);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(table.size()));
    state.counters["findings"] = static_cast<double>(findings);
}
// 0: the threads this process may run on, at most eight.
BENCHMARK(BM_LintChapter)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

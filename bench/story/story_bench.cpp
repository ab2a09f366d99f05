// Loading a large chapter table, and page turns on a long chapter with conditions and
// actions on every page (time and heap allocations per turn).

#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/allocation_counter.h"
#include "story/csv.h"
#include "story/narrative.h"

namespace {

using folio::Reader::Narrative;

// A table of about `bytes` bytes: quoted texts with commas, quotes and line feeds,
// conditions, actions, variants with prices.
std::string MakeTable(size_t bytes) {
    std::string table;
    // The size check runs before a row is added, so the table can pass `bytes` by one round of the
    // loop; the extra 1024 bytes hold that round and spare a last reallocation.
    table.reserve(bytes + 1024);
    int id = 0;
    while (table.size() < bytes) {
        ++id;
        if (!table.empty()) {
            table += '\n';
        }
        table += std::to_string(id);
        // Every tenth numbered row has a label, so label10, which the goto of each numbered row
        // names, exists once ten of them are written.
        table += id % 10 == 0 ? ",label" + std::to_string(id) : ",";
        table += id % 3 == 0 ? ",DL" : ",T";
        table += ",gold >= 10 and name != Tom,\"gold += 1; seen = yes\",goto = label10";
        table += ",,Forest,,Rain,,main,Anna,Happy,\"Anna, the \"\"brave\"\"\"";
        table +=
            ",\"Once upon a time, in a land far away,\nthere lived a reader who liked long "
            "texts.\"";
        table += ",Tap to continue";
        // A DL row, every third one, is followed by two V rows with an empty id cell. The first
        // has a condition and the price name gem5, which BM_LoadPages puts in its price table.
        if (id % 3 == 0) {
            table += "\n,,V,x > 1,\"choice = 1\",,gem5,,,,,,card,,Choice,\"Yes, please\",";
            table += "\n,,V,,\"choice = 2\",,,,,,,,,,Choice,No,";
        }
    }
    return table;
}

void BM_LoadPages(benchmark::State& state) {
    // The argument counts mebibytes: 10 << 20 is 10,485,760 bytes.
    const std::string table = MakeTable(static_cast<size_t>(state.range(0)) << 20);
    folio::Reader::PriceTable prices{{"gem5", 5}};
    Narrative narrative;
    for (auto _ : state) {
        narrative.LoadPages(table, prices);
        benchmark::DoNotOptimize(&narrative.pages().back());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(table.size()));
    state.counters["pages"] = static_cast<double>(narrative.pages().size());
}
BENCHMARK(BM_LoadPages)->Arg(10)->Unit(benchmark::kMillisecond);

// The table reader alone, for comparison with the whole load.
void BM_ReadRows(benchmark::State& state) {
    const std::string table = MakeTable(static_cast<size_t>(state.range(0)) << 20);
    for (auto _ : state) {
        folio::Reader::CSV::RowReader reader(table);
        size_t cells = 0;
        while (reader.Next()) {
            cells += reader.row().size();
        }
        benchmark::DoNotOptimize(cells);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(table.size()));
}
BENCHMARK(BM_ReadRows)->Arg(10)->Unit(benchmark::kMillisecond);

std::string MakeLongChapter(int pages) {
    std::string table;
    for (int id = 1; id <= pages; ++id) {
        if (id > 1) {
            table += '\n';
        }
        // No cell here holds a comma, a quote or a line feed, so none needs quoting, unlike the
        // rows of MakeTable.
        table += std::to_string(id) +
                 ",,T,gold >= 10 and name != Tom,gold += 1; seen = yes,,,,,,,,,,,Text,";
    }
    return table;
}

void BM_PageTurn(benchmark::State& state) {
    Narrative narrative;
    narrative.LoadPages(MakeLongChapter(10'000), {});
    // Gold at 10 just meets gold >= 10 and Ann is not Tom, so the condition holds on the first
    // page.
    narrative.SetParameter("gold", 10);
    narrative.SetParameter("name", "Ann");
    int changes = 0;
    narrative.onParamChange.Add([&](std::string_view, const folio::Reader::Value&) { ++changes; });
    // Warm-up: one pass over every page fills the pools, the arena and the parameter map.
    while (narrative.MoveNext()) {
    }
    // The warm-up stops at the end of the chapter, so rewind before the counter is read; otherwise
    // the rewind would fall inside the measured span.
    narrative.Reset(false);
    const uint64_t before = folio::bench::Allocations();
    int64_t turns = 0;
    for (auto _ : state) {
        // At the end of the chapter the rewind and a fresh MoveNext share one iteration, so a pass
        // that wraps still counts as one turn.
        if (!narrative.MoveNext()) {
            narrative.Reset(false);
            narrative.MoveNext();
        }
        ++turns;
    }
    const uint64_t allocations = folio::bench::Allocations() - before;
    state.counters["allocs_per_turn"] =
        static_cast<double>(allocations) / static_cast<double>(turns);
    benchmark::DoNotOptimize(changes);
}
BENCHMARK(BM_PageTurn);

}  // namespace

BENCHMARK_MAIN();

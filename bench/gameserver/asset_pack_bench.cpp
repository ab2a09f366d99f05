// What packing costs the server at start: one label of 2,000 pictures and sounds (64 MB,
// stored) and one of 2,000 scene objects (deflated), built into a zip in memory and hashed
// for its name, as every start does.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gameserver/asset_pack.h"
#include "gameserver/crypto.h"

namespace {

std::vector<folio::GameServer::ZipEntry> Entries(size_t count, size_t size, bool deflate) {
    std::vector<folio::GameServer::ZipEntry> entries;
    uint32_t state = 12345;
    for (size_t i = 0; i < count; ++i) {
        std::string bytes(size, '\0');
        for (char& c : bytes) {
            state = state * 1664525u + 1013904223u;
            // Media is incompressible noise; scene objects are repetitive JSON text.
            c = deflate ? "{\"name\": \"part\", \"offset\": 3}"[state % 30] : static_cast<char>(state >> 24);
        }
        entries.push_back({"images/" + std::to_string(i) + (deflate ? ".prefab.json" : ".png"),
                           std::move(bytes), deflate});
    }
    return entries;
}

void PackLabel(benchmark::State& state, size_t count, size_t size, bool deflate) {
    const auto entries = Entries(count, size, deflate);
    for (auto _ : state) {
        const std::string zip = folio::GameServer::BuildZip(entries);
        benchmark::DoNotOptimize(folio::GameServer::Sha256Hex(zip));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * count * size));
}

void BM_PackMedia64MB(benchmark::State& state) { PackLabel(state, 2000, 32 * 1024, false); }
void BM_PackSceneObjects(benchmark::State& state) { PackLabel(state, 2000, 2048, true); }

BENCHMARK(BM_PackMedia64MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackSceneObjects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Reading every entry of a 64 MB stored pack (2,000 entries) that sits in the page cache.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/assets/pack_file.h"
#include "tests/support/zip_maker.h"

namespace {

// Writes a zip of equal-sized entries to the temporary directory, opens it and times reading entry
// after entry into one reused buffer. PackPath makes the zip on its first call, before the timed
// loop, and later calls return the same path. Throughput is reported from the bytes actually read.
constexpr size_t ENTRIES = 2000;
// The division rounds down: 67,108,864 / 2,000 gives 33,554 bytes, so the contents add up to
// 67,108,000 bytes.
constexpr size_t ENTRY_BYTES = (size_t{64} << 20) / ENTRIES;

const std::filesystem::path& PackPath() {
    static const std::filesystem::path path = [] {
        std::vector<folio::testing::ZipEntry> entries;
        for (size_t i = 0; i < ENTRIES; ++i) {
            entries.push_back({"images/e" + std::to_string(i) + ".png", std::string(ENTRY_BYTES, static_cast<char>('a' + i % 26))});
        }
        const auto file = std::filesystem::temp_directory_path() / "folio-pack-bench.zip";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before its path is handed out.
        std::ofstream(file, std::ios::binary) << folio::testing::MakeZip(entries);
        return file;
    }();
    return path;
}

void BM_ReadAllEntriesOfAStoredPack(benchmark::State& state) {
    auto pack = folio::Platform::PackFile::OpenFile("bench.zip", PackPath());
    std::vector<uint8_t> buffer;
    pack->VerifyAllEntries();  // warm: the file is in the page cache
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& entry : pack->entryNames()) {
            pack->ReadInto(entry, buffer);
            bytes += buffer.size();
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ReadAllEntriesOfAStoredPack)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

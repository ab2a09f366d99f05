#pragma once
// Where the suites find the files of the source tree: ctest runs them with FOLIO_SOURCE_DIR
// set; run by hand from the top of the tree they find them in the current folder.

#include <cstdlib>
#include <filesystem>

namespace folio::testing {

inline std::filesystem::path SourceDir() {
    const char* source = std::getenv("FOLIO_SOURCE_DIR");
    return source != nullptr ? source : ".";
}

// The sample content the game server serves.
inline std::filesystem::path SampleContentDir() {
    return SourceDir() / "content" / "sample";
}

}  // namespace folio::testing

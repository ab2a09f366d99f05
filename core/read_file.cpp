/*
 * Copies a file byte for byte into memory; an empty file gives an empty vector, which callers can
 * tell from a failure.
 */
#include "core/read_file.h"

#include <fstream>
#include <iterator>

namespace folio {

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace folio

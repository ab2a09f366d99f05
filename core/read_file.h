#pragma once
// Reading a whole file as bytes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace folio {

// None when the file cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path);

}  // namespace folio

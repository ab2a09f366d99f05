#pragma once
// Turning a relative path (from a content file or from a client's URL) into a file inside the
// content folder, refusing anything that could step outside it.

#include <filesystem>
#include <optional>
#include <string_view>

namespace folio::GameServer {

// The file `relative` names under `root` (an absolute, canonical folder), or none when the
// path is empty, absolute, holds a "." or ".." segment, a hidden segment, a backslash or a
// control character, or resolves (through links) to somewhere outside `root`.
std::optional<std::filesystem::path> ResolveContentPath(const std::filesystem::path& root,
                                                        std::string_view relative);

// Whether `path` is `folder` or lies under it (both canonical), element by element.
bool IsInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path);

}  // namespace folio::GameServer

#pragma once
// Which content files a client may download from the folder, and as what. Only chapter
// tables, alias texts, pictures and sounds are served: the folder's settings and promo codes
// are JSON files that stay private, and the chapter assets under assets/ leave only inside
// their packs.

#include <filesystem>
#include <optional>
#include <string>

namespace folio::GameServer {

// The MIME type `file` (resolved, inside `root`) is served with, or none when it may not be
// served: by its extension, and nothing under `root`/assets.
std::optional<std::string> PublicFileType(const std::filesystem::path& root,
                                          const std::filesystem::path& file);

}  // namespace folio::GameServer

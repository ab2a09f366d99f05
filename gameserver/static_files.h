#pragma once
// Which content files a client may download, and as what. Only chapter tables, alias texts,
// pictures, sounds, asset packs and asset catalogs are served: the folder's settings and
// promo codes are JSON files that stay private.

#include <optional>
#include <string>
#include <string_view>

namespace folio::GameServer {

// The MIME type a public file is served with, or none when the name may not be served.
std::optional<std::string> PublicFileType(std::string_view fileName);

}  // namespace folio::GameServer

#pragma once
// The chapter catalogs and asset packs the server answers with. Every label becomes one pack
// named "<label>-<hash>.zip"; every chapter gets a catalog of its novel's label and common at
// "<chapter path>/1/Android/catalog.json", with the packs beside it. A client joins the base
// URL, the chapter record's "path", the asset version and the build target to find it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "gameserver/content.h"

namespace folio::GameServer {

inline constexpr std::string_view ASSET_VERSION = "1";
inline constexpr std::string_view BUILD_TARGET = "Android";

// The "path" of a chapter record: "assets/<novel key>/<chapter number>".
std::string ChapterAssetPath(std::string_view novelKey, int32_t chapterNumber);

struct ServedAsset {
    std::shared_ptr<const std::string> bytes;
    std::string type;  // MIME type
};

class ChapterAssets {
public:
    // Builds every pack and catalog of the content; throws ContentError.
    explicit ChapterAssets(const Content& content);

    // The answer for a path under the base URL, or nullptr when it is none of these files.
    const ServedAsset* Find(std::string_view relative) const;

private:
    std::map<std::string, ServedAsset, std::less<>> files_;
};

}  // namespace folio::GameServer

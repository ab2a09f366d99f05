#pragma once
// The content catalog file ("catalog.json"):
//   {"format": 1,
//    "packs": [{"file": "harbor-light-<hash>.zip", "label": "harbor-light", "size": N, "sha256": H}],
//    "assets": [{"address": "harbor-light/backgrounds/harbor", "type": "sprite|audio|prefab",
//                "pack": 0, "entry": "backgrounds/harbor.png"}]}
// Packs sit next to the catalog. Assets keep the file's order.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/asset_catalog.h"

namespace folio::Platform {

struct CatalogFile {
    static constexpr int FORMAT = 1;

    struct Pack {
        std::string file;
        std::string label;
        uint64_t size = 0;
        // 64 lower-case hex digits.
        std::string sha256;
    };
    struct Asset {
        std::string address;
        AssetType type = AssetType::Sprite;
        uint32_t pack = 0;
        std::string entry;
    };
    std::vector<Pack> packs;
    std::vector<Asset> assets;
};

// Raises CatalogError "Catalog `NAME`: ..." for bad JSON, another format, a pack file name that
// is not a plain file name, a bad size or hash, an asset of an unknown type, with an unsafe
// entry name or naming a pack the catalog lacks.
CatalogFile ParseCatalogFile(std::string_view name, std::string_view text);

class CatalogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A name usable as one file in a folder: not empty, not "." or "..", no slash, backslash or
// NUL, at most 255 bytes.
bool IsPlainFileName(std::string_view name);

}  // namespace folio::Platform

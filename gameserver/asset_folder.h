#pragma once
// The chapter assets of a content folder: `assets/common/` and `assets/<novel key>/`, each a
// label. Reading a label checks every file in it: names of `[a-z0-9_-]`, known kinds by place
// and extension, sizes, links that stay inside the content folder, well-formed scene objects,
// and one kind per name within a novel plus common.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace folio::GameServer {

enum class AssetKind {
    Sprite,  // backgrounds/*.png|jpg
    Audio,   // sounds/*.ogg|mp3
    Prefab,  // *.prefab.json outside backgrounds/, sounds/ and images/
    Image,   // images/...: pictures scene objects draw, packed but not addressed
};

struct AssetFile {
    std::string entry;           // path inside the label, "backgrounds/harbor.png"
    AssetKind kind = AssetKind::Sprite;
    std::filesystem::path file;  // on disk, canonical
    uint64_t size = 0;

    // The entry without its extension ("backgrounds/harbor").
    std::string Path() const;
    // The last element of Path(): the short key the reader asks for.
    std::string Name() const;
};

struct AssetLabel {
    std::string name;              // "common" or a novel key
    std::vector<AssetFile> files;  // sorted by entry
};

inline constexpr std::string_view COMMON_LABEL = "common";
inline constexpr uint64_t MAX_ASSET_FILE_BYTES = 64ull << 20;
inline constexpr uint64_t MAX_PREFAB_BYTES = 1ull << 20;
inline constexpr uint64_t MAX_LABEL_BYTES = 512ull << 20;
inline constexpr size_t MAX_LABEL_FILES = 10'000;

// "sprite", "audio" or "prefab" (what a catalog calls the kind); images are not listed.
std::string_view AssetTypeName(AssetKind kind);

// Reads `<root>/assets/`: the common label first, then one label per novel key that has a
// folder. A folder there that is neither is refused, as is every fault in a file; the
// ContentError names the file. No `assets/` folder: no labels.
std::vector<AssetLabel> LoadAssetLabels(const std::filesystem::path& root,
                                        const std::vector<std::string>& novelKeys);

}  // namespace folio::GameServer

/*
 * Prepares every catalog and pack answer when the object is built, so that serving a request is a
 * single map lookup. Each label with files is packed once, then each novel gets one catalog over
 * its own pack and the common one. The answers share their bytes through shared_ptr: all chapters
 * of a novel point to the same catalog text, and all novels to the same common pack.
 */
#include "gameserver/chapter_assets.h"

#include "core/json.h"
#include "gameserver/asset_pack.h"
#include "gameserver/crypto.h"

namespace folio::GameServer {

namespace {

// The hash in a pack's name: enough of its SHA-256 that a changed pack gets a new name.
constexpr size_t NAME_HASH_DIGITS = 16;

struct Pack {
    std::string file;
    std::shared_ptr<const std::string> bytes;
    std::string sha256;
};

// The hash and the name come from the finished bytes, so both are taken before the bytes are moved
// away.
Pack MakePack(const AssetLabel& label) {
    Pack pack;
    std::string bytes = BuildAssetPack(label);
    pack.sha256 = Sha256Hex(bytes);
    pack.file = label.name + "-" + pack.sha256.substr(0, NAME_HASH_DIGITS) + ".zip";
    pack.bytes = std::make_shared<const std::string>(std::move(bytes));
    return pack;
}

// The catalog of the given labels (with their packs), in that order.
Json MakeCatalog(const std::vector<std::pair<const AssetLabel*, const Pack*>>& labels) {
    Json packs = Json::array();
    Json assets = Json::array();
    for (const auto& [label, pack] : labels) {
        // The position this pack is about to take, which its assets refer to. Normally the novel's
        // pack is 0 and common 1; for a novel without a pack, common is 0.
        const size_t index = packs.size();
        packs.push_back(Json{{"file", pack->file},
                             {"label", label->name},
                             {"size", pack->bytes->size()},
                             {"sha256", pack->sha256}});
        for (const AssetFile& file : label->files) {
            // Images travel inside the pack but get no address of their own.
            if (file.kind == AssetKind::Image) {
                continue;
            }
            assets.push_back(Json{{"address", label->name + "/" + file.Path()},
                                  {"type", AssetTypeName(file.kind)},
                                  {"pack", index},
                                  {"entry", file.entry}});
        }
    }
    return Json{{"format", 1}, {"packs", std::move(packs)}, {"assets", std::move(assets)}};
}

}  // namespace

std::string ChapterAssetPath(std::string_view novelKey, int32_t chapterNumber) {
    return "assets/" + std::string(novelKey) + "/" + std::to_string(chapterNumber);
}

ChapterAssets::ChapterAssets(const Content& content) {
    // Needed only during construction: files_ holds its own share of the bytes. A map keeps its
    // elements in place, so the pointers taken below stay good.
    std::map<std::string, Pack> packs;
    for (const AssetLabel& label : content.assetLabels) {
        if (!label.files.empty()) {
            packs.emplace(label.name, MakePack(label));
        }
    }
    const auto withPack = [&](std::string_view name,
                              std::vector<std::pair<const AssetLabel*, const Pack*>>& out) {
        const auto pack = packs.find(std::string(name));
        if (pack != packs.end()) {
            // The label is found for certain, as the names in `packs` come from
            // content.assetLabels.
            out.emplace_back(content.FindAssetLabel(name), &pack->second);
        }
    };
    for (const NovelContent& novel : content.novels) {
        std::vector<std::pair<const AssetLabel*, const Pack*>> labels;
        // The novel goes before common, so its assets are listed ahead of common ones of the same
        // name.
        withPack(novel.key, labels);
        withPack(COMMON_LABEL, labels);
        // A novel without any pack still gets a catalog, with empty lists.
        const auto catalogBytes = std::make_shared<const std::string>(MakeCatalog(labels).dump());
        for (const ChapterContent& chapter : novel.chapters) {
            // For novel "harbor", chapter 2, this gives "assets/harbor/2/1/Android/".
            const std::string folder = ChapterAssetPath(novel.key, chapter.number) + "/" +
                                       std::string(ASSET_VERSION) + "/" +
                                       std::string(BUILD_TARGET) + "/";
            files_.emplace(folder + "catalog.json",
                           ServedAsset{catalogBytes, "application/json; charset=utf-8"});
            for (const auto& [label, pack] : labels) {
                files_.emplace(folder + pack->file, ServedAsset{pack->bytes, "application/zip"});
            }
        }
    }
}

// Matches the whole path exactly. The pointer stays good as long as this object, since files_ is
// filled only by the constructor.
const ServedAsset* ChapterAssets::Find(std::string_view relative) const {
    const auto it = files_.find(relative);
    return it == files_.end() ? nullptr : &it->second;
}

}  // namespace folio::GameServer

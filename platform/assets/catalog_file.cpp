/*
 * Turns the text of a content catalog into a CatalogFile, or throws CatalogError at the first
 * thing that does not fit. Packs are read before assets, because an asset names its pack by
 * position and that number is checked against the packs already read. Both lists keep the file's
 * order, since positions in them serve as references.
 */
#include "platform/assets/catalog_file.h"

#include "core/json.h"
#include "platform/assets/pack_file.h"

namespace folio::Platform {

namespace {

// Upper-case digits are refused because the hash is later compared as text with the lower-case
// output of Sha256Hex.
bool IsSha256Hex(std::string_view text) {
    if (text.size() != 64) {
        return false;
    }
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// Null for a missing member and for one of another type alike. The pointer leads into `node`, so
// it is valid only as long as the parsed JSON lives.
const std::string* StringMember(const Json& node, std::string_view key) {
    const Json* value = FindMember(node, key);
    return value != nullptr && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
    // The explicit length 3 keeps the NUL in the searched set; without it the literal would end
    // before that character.
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

CatalogFile ParseCatalogFile(std::string_view name, std::string_view text) {
    const std::string prefix = "Catalog `" + std::string(name) + "`: ";
    auto fail = [&prefix](const std::string& why) -> CatalogError { return CatalogError(prefix + why); };
    // With exceptions turned off, bad JSON comes back as a discarded value, so it ends in the same
    // CatalogError as a wrong shape.
    const Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        throw fail("not a JSON object");
    }
    const Json* format = FindMember(json, "format");
    if (format == nullptr || !format->is_number_integer() || format->get<int64_t>() != CatalogFile::FORMAT) {
        throw fail("format is not " + std::to_string(CatalogFile::FORMAT));
    }
    const Json* packs = FindMember(json, "packs");
    const Json* assets = FindMember(json, "assets");
    if (packs == nullptr || !packs->is_array() || assets == nullptr || !assets->is_array()) {
        throw fail("`packs` and `assets` must be arrays");
    }
    CatalogFile catalog;
    for (const Json& p : *packs) {
        CatalogFile::Pack pack;
        const std::string* file = p.is_object() ? StringMember(p, "file") : nullptr;
        const std::string* label = p.is_object() ? StringMember(p, "label") : nullptr;
        const std::string* sha = p.is_object() ? StringMember(p, "sha256") : nullptr;
        const Json* size = p.is_object() ? FindMember(p, "size") : nullptr;
        // The number of packs accepted so far is the zero-based position of this one: after two
        // good packs, a bad third is reported as "pack 2".
        const std::string index = std::to_string(catalog.packs.size());
        if (file == nullptr || !IsPlainFileName(*file)) {
            throw fail("pack " + index + ": `file` is not a plain file name");
        }
        if (label == nullptr || label->empty()) {
            throw fail("pack `" + *file + "`: no `label`");
        }
        // Refuses negative numbers and fractions as well as text: -1 and 12.5 both fail here.
        if (size == nullptr || !size->is_number_unsigned()) {
            throw fail("pack `" + *file + "`: `size` is not a byte count");
        }
        if (sha == nullptr || !IsSha256Hex(*sha)) {
            throw fail("pack `" + *file + "`: `sha256` is not 64 lower-case hex digits");
        }
        pack.file = *file;
        pack.label = *label;
        pack.size = size->get<uint64_t>();
        pack.sha256 = *sha;
        catalog.packs.push_back(std::move(pack));
    }
    for (const Json& a : *assets) {
        CatalogFile::Asset asset;
        const std::string* address = a.is_object() ? StringMember(a, "address") : nullptr;
        const std::string* type = a.is_object() ? StringMember(a, "type") : nullptr;
        const std::string* entry = a.is_object() ? StringMember(a, "entry") : nullptr;
        const Json* pack = a.is_object() ? FindMember(a, "pack") : nullptr;
        if (address == nullptr || address->empty()) {
            throw fail("asset " + std::to_string(catalog.assets.size()) + ": no `address`");
        }
        const std::string what = "asset `" + *address + "`: ";
        if (type == nullptr || (*type != "sprite" && *type != "audio" && *type != "prefab")) {
            throw fail(what + "`type` is not sprite, audio or prefab");
        }
        // Users of the catalog index `packs` with this number without another check, so it must be
        // in range: with two packs, 0 and 1 pass and 2 is refused.
        if (pack == nullptr || !pack->is_number_unsigned() || pack->get<uint64_t>() >= catalog.packs.size()) {
            throw fail(what + "`pack` names no pack of the catalog");
        }
        if (entry == nullptr || !IsSafeEntryName(*entry)) {
            throw fail(what + "`entry` is not a safe path");
        }
        asset.address = *address;
        // The type was checked above, so what is neither sprite nor audio can only be prefab.
        asset.type = *type == "sprite" ? AssetType::Sprite : *type == "audio" ? AssetType::Audio : AssetType::Prefab;
        asset.pack = static_cast<uint32_t>(pack->get<uint64_t>());
        asset.entry = *entry;
        catalog.assets.push_back(std::move(asset));
    }
    return catalog;
}

// The same words as the catalog's `type` member; "?" is left for a number cast to the enum that
// matches no member.
std::string_view AssetTypeName(AssetType type) {
    switch (type) {
        case AssetType::Sprite:
            return "sprite";
        case AssetType::Audio:
            return "audio";
        case AssetType::Prefab:
            return "prefab";
    }
    return "?";
}

}  // namespace folio::Platform

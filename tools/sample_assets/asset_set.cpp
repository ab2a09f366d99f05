/*
 * Collects files by path and pictures for a sheet in memory, refusing a second file under a path
 * already taken.
 */
#include "tools/sample_assets/asset_set.h"

#include <stdexcept>

namespace folio::tools::sample {

void AssetSet::AddPng(const std::string& path, const art::Surface& picture) {
    AddFile(path, picture.EncodePng());
}

void AssetSet::AddJson(const std::string& path, const Json& node) { AddFile(path, Dump(node)); }

void AssetSet::AddFile(const std::string& path, std::string bytes) {
    // emplace leaves an existing entry alone, so the first file's bytes survive when this throws.
    if (!files_.emplace(path, std::move(bytes)).second) {
        throw std::logic_error("two assets write " + path);
    }
}

void AssetSet::AddToSheet(std::string section, std::string label, art::Surface picture,
                          bool darkBackdrop) {
    sheet_.push_back({std::move(section), std::move(label), std::move(picture), darkBackdrop});
}

}  // namespace folio::tools::sample

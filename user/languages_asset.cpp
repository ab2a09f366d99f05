/*
 * Turns the JSON language list into a vector in file order, then builds a map by code from it when
 * one is first asked for.
 */
#include "user/languages_asset.h"

#include <fstream>
#include <stdexcept>

#include "core/json.h"

namespace folio::Lang {

LanguagesAsset LanguagesAsset::Load(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary);
    // With exceptions off, a missing or malformed file gives a discarded value, which is not an
    // array and so ends in the error below.
    const Json node = Json::parse(input, nullptr, false);
    if (!node.is_array()) {
        throw std::runtime_error("The language list " + file.string() + " is not a JSON array");
    }
    std::vector<LangInfo> langs;
    for (const Json& entry : node) {
        std::optional<std::string> key = ReadString(entry, "key");
        if (!key || key->empty()) {
            continue;
        }
        langs.push_back({*key, ReadString(entry, "name").value_or(*key),
                         ReadString(entry, "icon").value_or("")});
    }
    return LanguagesAsset(std::move(langs));
}

const std::map<std::string, LanguagesAsset::LangInfo>& LanguagesAsset::languages() {
    if (!languages_) {
        languages_.emplace();
        for (const LangInfo& info : langs_) {
            // emplace does not overwrite, so a later entry with the same code is left out.
            languages_->emplace(info.key, info);
        }
    }
    return *languages_;
}

}  // namespace folio::Lang

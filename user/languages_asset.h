#pragma once
// The languages offered to the player, delivered with the application
// ("languages.json" beside the built-in texts: [{"key", "name", "icon"}]).

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace folio::Lang {

class LanguagesAsset {
public:
    struct LangInfo {
        std::string key;
        // Localization key of the language's name.
        std::string name;
        // Picture path, relative to the asset's folder; empty when the language has none.
        std::string icon;
    };

    explicit LanguagesAsset(std::vector<LangInfo> langs) : langs_(std::move(langs)) {}
    // Entries without a key are skipped; raises std::runtime_error for a file that is not a
    // JSON array.
    static LanguagesAsset Load(const std::filesystem::path& file);

    const std::vector<LangInfo>& langs() const { return langs_; }
    // By code; the first entry wins for a repeated code.
    const std::map<std::string, LangInfo>& languages();

private:
    std::vector<LangInfo> langs_;
    std::optional<std::map<std::string, LangInfo>> languages_;
};

}  // namespace folio::Lang

#pragma once
// What folio-sample-assets writes, collected before anything touches the disk: each file's
// bytes by its path in the content folder, and the small pictures the contact sheet shows.

#include <map>
#include <string>
#include <vector>

#include "tools/art/surface.h"
#include "tools/sample_assets/prefab_json.h"

namespace folio::tools::sample {

struct SheetItem {
    std::string section;  // "Figures", "Effects", ...
    std::string label;
    art::Surface picture;
    bool darkBackdrop = false;
};

class AssetSet {
public:
    void AddPng(const std::string& path, const art::Surface& picture);
    void AddJson(const std::string& path, const Json& node);
    void AddFile(const std::string& path, std::string bytes);
    // A picture for the contact sheet (scaled down when it is drawn there).
    void AddToSheet(std::string section, std::string label, art::Surface picture,
                    bool darkBackdrop = false);

    const std::map<std::string, std::string>& files() const { return files_; }
    const std::vector<SheetItem>& sheet() const { return sheet_; }

private:
    std::map<std::string, std::string> files_;
    std::vector<SheetItem> sheet_;
};

}  // namespace folio::tools::sample

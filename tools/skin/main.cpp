// folio-skin: draws the interface skin (sliced panels, buttons, toggles, bubbles, progress bar,
// spinner, shutter backdrop, icons) and writes the PNGs and skin.json into a folder.
//   folio-skin [--out FOLDER] [--sheet FILE]   (default folder: ui/skin)

#include <cstdio>
#include <exception>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "tools/art/surface.h"
#include "tools/common/command_line.h"
#include "tools/skin/skin_pictures.h"
#include "tools/skin/skin_sheet.h"

int main(int argc, char** argv) {
    using namespace folio::tools;
    CLI::App app{"Draws the interface skin: PNGs and skin.json."};
    std::filesystem::path folder = "ui/skin";
    app.add_option("--out", folder, "folder to write into (default ui/skin)");
    std::filesystem::path sheetFile;
    app.add_option("--sheet", sheetFile, "also draw a contact sheet of the skin into this PNG");
    if (auto status = ParseCommandLine(app, argc, argv)) return *status;
    try {
        nlohmann::ordered_json sprites = nlohmann::ordered_json::object();
        const std::vector<skin::SkinPicture> pictures = skin::DrawSkinPictures();
        for (const skin::SkinPicture& picture : pictures) {
            const std::string file = picture.name + ".png";
            picture.picture.Save(folder / file);
            sprites[picture.name] = {{"file", file}, {"border", picture.border}};
        }
        const skin::SkinSheet sheet = skin::DrawIconSheet();
        sheet.picture.Save(folder / "icons.png");
        const nlohmann::ordered_json json = {
            {"pixels_per_unit", skin::PIXELS_PER_UNIT},
            {"font", "OpenSans"},
            {"sprites", sprites},
            {"icon_sheet", {{"file", "icons.png"}, {"cells", sheet.cells}}},
        };
        art::WriteFile(folder / "skin.json", json.dump(2) + "\n");
        if (!sheetFile.empty()) skin::DrawSkinSheet(pictures, sheet).Save(sheetFile);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "folio-skin: %s\n", e.what());
        return 1;
    }
    return 0;
}

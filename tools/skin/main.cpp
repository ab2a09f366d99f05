// folio-skin: draws the interface skin (sliced panels, buttons, toggles, bubbles, progress bar,
// spinner, shutter backdrop, icons) and writes the PNGs and skin.json into a folder.
//   folio-skin [--out FOLDER] [--sheet FILE] [--languages FILE]   (default folder: ui/skin)
// With --languages (the languages list, user/texts/languages.json) it also draws each
// language's badge into icons/<code>.png beside the list.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/art/surface.h"
#include "tools/common/command_line.h"
#include "tools/skin/language_badges.h"
#include "tools/skin/skin_pictures.h"
#include "tools/skin/skin_sheet.h"

// Pictures are saved one by one while their entries are gathered, then come the icon sheet,
// skin.json and the optional contact sheet and badges. A failure part way leaves the files already
// written in place.
int main(int argc, char** argv) {
    using namespace folio::tools;
    CLI::App app{"Draws the interface skin: PNGs and skin.json."};
    std::filesystem::path folder = "ui/skin";
    app.add_option("--out", folder, "folder to write into (default ui/skin)");
    std::filesystem::path sheetFile;
    app.add_option("--sheet", sheetFile, "also draw a contact sheet of the skin into this PNG");
    std::filesystem::path languagesFile;
    app.add_option("--languages", languagesFile, "also draw the badges of the languages listed in this file");
    // A value here means the run is over, so it becomes the exit status before anything is drawn.
    if (auto status = ParseCommandLine(app, argc, argv)) return *status;
    try {
        // The ordered type keeps insertion order, so skin.json lists the sprites in drawing order.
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
        // Written after the pictures it names, so an exception while saving one of them stops the
        // run before this file is touched.
        art::WriteFile(folder / "skin.json", json.dump(2) + "\n");
        if (!sheetFile.empty()) skin::DrawSkinSheet(pictures, sheet).Save(sheetFile);
        if (!languagesFile.empty()) {
            std::ifstream in(languagesFile);
            if (!in) throw std::runtime_error("cannot read " + languagesFile.string());
            const nlohmann::json languages = nlohmann::json::parse(in);
            // A bare file name has an empty parent path, so languages.json alone gives icons under
            // the working directory.
            const std::filesystem::path icons = languagesFile.parent_path() / "icons";
            std::filesystem::create_directories(icons);
            for (const auto& language : languages) {
                // A missing key throws, as does one that is not text.
                const std::string code = language.at("key").get<std::string>();
                // The code becomes a file name, so letters a to z alone keep out separators and
                // dots: en gives en.png, while pt-BR, EN or an empty code throws. Badges of
                // earlier entries are already saved by then.
                if (code.empty() || code.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) {
                    throw std::runtime_error("a language code is not lower-case letters: " + code);
                }
                skin::LanguageBadge(code).Save(icons / (code + ".png"));
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "folio-skin: %s\n", e.what());
        return 1;
    }
    return 0;
}

// folio-sample-assets: draws the sample content's art and writes it into the content folder:
// the menu pictures (pictures/), every background, figure, figure part, option picture, effect
// and sound the sample chapters name (assets/<label>/) and the menu music (sounds/menu.ogg).
// The same files come out on every run.
//   folio-sample-assets [--out FOLDER] [--sheet FILE]   (default folder: content/sample)

#include <cstdio>
#include <exception>
#include <filesystem>

#include "tools/art/text.h"
#include "tools/common/command_line.h"
#include "tools/sample_assets/asset_set.h"
#include "tools/sample_assets/contact_sheet.h"
#include "tools/sample_assets/sample_art.h"

int main(int argc, char** argv) {
    using namespace folio::tools;
    CLI::App app{"Draws the sample content's pictures, chapter assets and sounds."};
    std::filesystem::path folder = "content/sample";
    std::filesystem::path sheetFile;
    app.add_option("--out", folder, "content folder to write into (default content/sample)");
    app.add_option("--sheet", sheetFile, "also draw a contact sheet of everything into this PNG");
    if (auto status = ParseCommandLine(app, argc, argv)) return *status;
    try {
        const art::Fonts fonts;
        const sample::AssetSet assets = sample::DrawSampleArt(fonts);
        size_t total = 0;
        for (const auto& [path, bytes] : assets.files()) {
            art::WriteFile(folder / path, bytes);
            total += bytes.size();
        }
        std::printf("%zu files, %zu bytes\n", assets.files().size(), total);
        if (!sheetFile.empty()) sample::DrawContactSheet(assets, fonts).Save(sheetFile);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "folio-sample-assets: %s\n", e.what());
        return 1;
    }
    return 0;
}

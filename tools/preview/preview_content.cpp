#include "tools/preview/preview_content.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/json.h"
#include "tools/common/tool_files.h"

namespace folio::Preview {
namespace {

using tools::ToolInputError;
namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.good()) {
        throw ToolInputError(path.string() + ": cannot be written");
    }
}

}  // namespace

void WritePreviewContent(const fs::path& folder, const PreviewInputs& inputs) {
    const std::string table = tools::ReadTextFile(inputs.table);
    Json chapter = Json::object();
    chapter["table"] = "novels/preview/chapter.csv";
    WriteFile(folder / "novels/preview/chapter.csv", table);
    if (inputs.prices) {
        // Read as the reader reads prices, so a bad file is named here rather than by the server.
        tools::LoadPriceTable(*inputs.prices);
        WriteFile(folder / "novels/preview/prices.json", tools::ReadTextFile(*inputs.prices));
        chapter["prices"] = "novels/preview/prices.json";
    }
    if (inputs.aliases) {
        WriteFile(folder / "novels/preview/aliases.txt", tools::ReadTextFile(*inputs.aliases));
        chapter["aliases"] = "novels/preview/aliases.txt";
    }
    chapter["key_required"] = false;
    chapter["complete_reward"] = 0;
    chapter["info"] = "";
    if (inputs.assets) {
        const fs::path assets(*inputs.assets);
        if (!fs::is_directory(assets)) {
            throw ToolInputError(*inputs.assets + ": not a folder");
        }
        std::error_code error;
        fs::copy(assets, folder / "assets", fs::copy_options::recursive, error);
        if (error) {
            throw ToolInputError(*inputs.assets + ": cannot be read (" + error.message() + ")");
        }
    }
    Json novel = Json::object();
    novel["id"] = 1;
    novel["key"] = NOVEL_KEY;
    novel["name"] = "Preview";
    novel["chapters"] = Json::array({chapter});
    WriteFile(folder / "novels/preview/novel.json", novel.dump(2));
    WriteFile(folder / "catalog.json", Json{{"novels", Json::array({"novels/preview"})}}.dump(2));
    Json settings = Json::object();
    settings["economy"] = Json{{"start_gems", START_GEMS}, {"start_keys", 1}};
    WriteFile(folder / "settings.json", settings.dump(2));
}

}  // namespace folio::Preview

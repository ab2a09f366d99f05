/*
 * Builds a content folder in the layout the embedded server reads: a chapter table with optional
 * prices and aliases, the JSON files that describe novel and settings, and a copy of the assets.
 * WritePreviewContent drives it, adding to the chapter object as each input is written and writing
 * novel.json once that object is complete. An unusable input ends the work with ToolInputError,
 * which may leave the folder half filled.
 */
#include "tools/preview/preview_content.h"

#include <unistd.h>

#include <algorithm>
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

// Makes the parent folders first, so a path such as novels/preview/chapter.csv can be written into
// an empty folder.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.good()) {
        throw ToolInputError(path.string() + ": cannot be written");
    }
}

constexpr const char* COMMON = "common";

// The novel folder of `assets` the chapter belongs to.
std::string ChapterNovel(const fs::path& assets, const std::string& shown, const std::optional<std::string>& asked) {
    if (asked) {
        // A plain folder name: nothing above or beside the asset folder is taken.
        const bool plain = !asked->empty() && *asked != "." && *asked != ".." && asked->find('/') == std::string::npos;
        if (!plain || *asked == COMMON || !fs::is_directory(assets / *asked)) {
            throw ToolInputError(shown + ": has no novel folder \"" + *asked + "\" (--novel)");
        }
        return *asked;
    }
    // With no --novel the folder is found by looking: common and rose gives rose, common alone
    // gives an empty name, and two novels are an error.
    std::vector<std::string> novels;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(assets, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && name != COMMON) {
            novels.push_back(name);
        }
    }
    // A folder that cannot be opened gives an empty loop and sets error, so the test comes after
    // it.
    if (error) {
        throw ToolInputError(shown + ": cannot be read (" + error.message() + ")");
    }
    if (novels.size() > 1) {
        // Directory order is unspecified; sorting keeps the message the same from run to run.
        std::sort(novels.begin(), novels.end());
        std::string names;
        for (const std::string& name : novels) {
            names += (names.empty() ? "" : ", ") + name;
        }
        throw ToolInputError(shown + ": holds several novels (" + names + "): name the chapter's with --novel");
    }
    return novels.empty() ? std::string() : novels.front();
}

// The shared assets and the chapter's novel's, the novel's as the preview's own.
void CopyAssets(const std::string& shown, const std::optional<std::string>& novel, const fs::path& to) {
    const fs::path assets(shown);
    if (!fs::is_directory(assets)) {
        throw ToolInputError(shown + ": not a folder");
    }
    const std::string chapterNovel = ChapterNovel(assets, shown, novel);
    fs::create_directories(to);
    std::error_code error;
    // A missing common folder is allowed. Both copies share error, so a failed first one skips the
    // second and is reported below.
    if (fs::is_directory(assets / COMMON)) {
        fs::copy(assets / COMMON, to / COMMON, fs::copy_options::recursive, error);
    }
    if (!error && !chapterNovel.empty()) {
        // Whatever its name in the asset folder, the novel lands under NOVEL_KEY, the key the
        // session asks for when it downloads resources.
        fs::copy(assets / chapterNovel, to / NOVEL_KEY, fs::copy_options::recursive, error);
    }
    if (error) {
        throw ToolInputError(shown + ": cannot be read (" + error.message() + ")");
    }
}

}  // namespace

void WritePreviewContent(const fs::path& folder, const PreviewInputs& inputs) {
    // Read before anything is written, so an unreadable table leaves the folder untouched.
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
        CopyAssets(*inputs.assets, inputs.novel, folder / "assets");
    }
    Json novel = Json::object();
    novel["id"] = 1;
    // Has to match the key Session passes in its chapter, reset and resource requests.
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

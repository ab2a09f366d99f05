// folio-lint on a content folder: every name a table gives a background, sound, effect,
// figure or option is checked through the chapter's aliases against the novel's and common's
// assets, with the figures' parts and faces; the sample passes.

#include "tools/lint/content_lint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>

#include "tests/story/table_builder.h"
#include "tools/common/tool_files.h"

namespace folio::tools {
namespace {

namespace fs = std::filesystem;
using namespace folio::testing;

// Writes a prefab whose emotions each point to a child of the same name: `neutral` and `smile`
// give the pairs `"neutral": "neutral", "smile": "smile"` and two children. The default is fixed
// to `neutral`, so the list should contain it. Names go in unescaped and must need no JSON
// escaping.
std::string Face(const std::string& name, std::initializer_list<const char*> emotions) {
    std::string pairs;
    for (const char* emotion : emotions) {
        pairs += std::string(pairs.empty() ? "" : ", ") + "\"" + emotion + "\": \"" + emotion + "\"";
    }
    std::string children;
    for (const char* emotion : emotions) {
        children += std::string(children.empty() ? "" : ", ") + "{\"name\": \"" + emotion + "\"}";
    }
    return R"({"name": ")" + name +
           R"(", "components": [{"type": "EmotionPart", "default": "neutral", "emotions": {)" +
           pairs + "}}], \"children\": [" + children + "]}";
}

// Owns a content folder on disk for as long as the object lives. The random number in the name
// keeps the folders of one test, or of parallel runs, apart.
struct Folder {
    fs::path root;
    // With an empty map nothing is created and `root` is only a name; the sample test uses this
    // and lets its copy create the folder.
    explicit Folder(const std::map<std::string, std::string>& files) {
        std::random_device random;
        root = fs::temp_directory_path() / ("folio-lint-" + std::to_string(random()));
        for (const auto& [path, text] : files) {
            // An output stream does not create folders, so the parents, `root` among them, must be
            // there first.
            fs::create_directories((root / path).parent_path());
            std::ofstream(root / path, std::ios::binary) << text;
        }
    }
    ~Folder() { fs::remove_all(root); }
};

// One novel `n` with one chapter, whose table and aliases the test chooses. The rest is fixed, and
// the expected findings depend on it: the body part lies in the novel under the figure's name, the
// wool coat in common without it, and `gold` is the only price.
std::map<std::string, std::string> FixtureFolder(const std::string& table, const std::string& aliases) {
    return {
        {"settings.json", "{}"},
        {"catalog.json", R"({"novels": ["novels/n"]})"},
        {"novels/n/novel.json", R"({"id": 1, "key": "n", "name": "N", "chapters": [
            {"table": "novels/n/1.csv", "aliases": "novels/n/1.txt", "prices": "novels/n/prices.json"}]})"},
        {"novels/n/1.csv", table},
        {"novels/n/1.txt", aliases},
        {"novels/n/prices.json", R"({"gold": 2})"},
        {"assets/n/backgrounds/harbor.png", "PNG"},
        {"assets/n/figures/sailor.prefab.json", Face("sailor", {"neutral", "smile"})},
        {"assets/n/figures/keeper.prefab.json", Face("keeper", {"neutral", "smile"})},
        {"assets/n/parts/keeper_body_part.prefab.json", Face("keeper_body_part", {"neutral", "smile"})},
        {"assets/common/parts/coat_wool_part.prefab.json", R"({"name": "coat_wool_part"})"},
        {"assets/common/options/lamp.prefab.json", R"({"name": "lamp"})"},
        {"assets/common/effects/rain.prefab.json", R"({"name": "rain"})"},
        {"assets/common/sounds/wind.ogg", "OGG"},
    };
}

std::vector<std::string> LintFolder(const Folder& folder, const std::vector<std::string>& tables = {}) {
    std::vector<std::string> lines;
    for (const ContentFinding& finding : LintContentFolder(folder.root, tables)) {
        // Keeps just the last part of the path, since the folder name is random; a finding then
        // reads like `1.csv:2: message`.
        lines.push_back(fs::path(finding.file).filename().string() + ":" +
                        std::to_string(finding.finding.line) + ": " + finding.finding.message);
    }
    return lines;
}

TEST(ContentLint, NamesTheAssetsTheNovelAndCommonLack) {
    const std::string table = Table({
        Row({{ID, "1"}, {TYPE, "T"}, {BG_IMG, "harbor"}, {BG_SOUND, "silence"}, {BG_EFFECT, "none"},
             {THEN, "coat = wool"}, {TEXT, "a"}}),
        Row({{ID, "2"}, {TYPE, "T"}, {BG_IMG, "storm"}, {BG_SOUND, "wind"}, {TEXT, "a"}}),
        Row({{ID, "3"}, {TYPE, "T"}, {BG_SOUND, "waves"}, {BG_EFFECT, "rain"}, {TEXT, "a"}}),
        Row({{ID, "4"}, {TYPE, "T"}, {BG_EFFECT, "fog"}, {TEXT, "a"}}),
        Row({{ID, "5"}, {TYPE, "DL"}, {IMAGE, "ghost"}, {TITLE, "G"}, {TEXT, "a"}}),
        Row({{ID, "6"}, {TYPE, "DL"}, {IMAGE, "sailor"}, {EMOTION, "afraid"}, {TITLE, "S"}, {TEXT, "a"}}),
        Row({{ID, "7"}, {TYPE, "DL"}, {IMAGE, "sailor"}, {EMOTION, "smile"}, {TITLE, "S"}, {TEXT, "a"}}),
        Row({{ID, "8"}, {TYPE, "S"}, {TEXT, "Pick"}}),
        Row({{TYPE, "V"}, {IMAGE, "lamp"}, {TEXT, "a"}}),
        Row({{TYPE, "V"}, {IMAGE, "lamp_gold"}, {PRICE, "gold"}, {TEXT, "b"}}),
        Row({{ID, "11"}, {TYPE, "T"}, {BG_IMG, "sailor"}, {TEXT, "a"}}),
        Row({{ID, "12"}, {TYPE, "DR"}, {IMAGE, "keeper"}, {EMOTION, "smile"}, {TITLE, "K"}, {TEXT, "a"}}),
        Row({{ID, "13"}, {TYPE, "T"}, {BG_IMG, "day"}, {THEN, "coat = oilskin; hat = 3"}, {TEXT, "a"}}),
        Row({{ID, "14"}, {TYPE, "T"}, {BG_IMG, "night"}, {BG_EFFECT, "gone"}, {TEXT, "a"}}),
        Row({{ID, "15"}, {TYPE, "DL"}, {IMAGE, "x:"}, {TITLE, "X"}, {TEXT, "a"}}),
        Row({{ID, "16"}, {TYPE, "DL"}, {IMAGE, "hatted"}, {TITLE, "H"}, {TEXT, "a"}}),
        Row({{ID, "17"}, {TYPE, "T"}, {BG_IMG, "harbor"}, {BG_SOUND, "wind"}, {TEXT, "a"}}),
    });
    // The braces are filled with values the table assigns. `coat` is `wool` on page 1 and
    // `oilskin` on page 13, and both are tried for `keeper` on page 12 although the second comes
    // later: the wool part exists, the oilskin part does not. In the same way `hat = 3` turns
    // `hatted` into `sailor_3`. `day` and `gone` lead to names that are accepted, so they give
    // nothing.
    const std::string aliases =
        "img:keeper=keeper: body, coat_{coat};\nback:day=harbor;\nback:night=midnight;\n"
        "effect:gone=none;\nimg:hatted=sailor_{hat}\n";
    const Folder folder(FixtureFolder(table, aliases));
    // The order is part of the check and follows the lines of the table. A missing part is
    // reported with both names it was looked up by, with and without the figure's prefix. An
    // aliased name shows its alias too, so the author can find the cell.
    const std::vector<std::string> expected{
        "1.csv:2: Background `storm` is not among the assets of n and common",
        "1.csv:3: Sound `waves` is not among the assets of n and common",
        "1.csv:4: Effect `fog` is not among the assets of n and common",
        "1.csv:5: Figure `ghost` is not among the assets of n and common",
        "1.csv:6: Figure `sailor` has no face for the emotion `afraid`",
        "1.csv:10: Option `lamp_gold` is not among the assets of n and common",
        "1.csv:11: Background `sailor` is not among the assets of n and common",
        "1.csv:12: Part `keeper_coat_oilskin_part` or `coat_oilskin_part` of `keeper` is not "
        "among the assets of n and common",
        "1.csv:14: Background `midnight` (alias of `night`) is not among the assets of n and common",
        "1.csv:15: [Table Error] Invalid parts format: 'x:'",
        "1.csv:16: Figure `hatted` is not among the assets of n and common",
        "1.csv:16: Figure `sailor_3` (alias of `hatted`) is not among the assets of n and common",
    };
    EXPECT_EQ(LintFolder(folder), expected);
}

TEST(ContentLint, TheTableChecksUseTheFolderPricesAndFacesComeFromTheParts) {
    const std::string table = Table({
        Row({{ID, "1"}, {TYPE, "S"}, {THEN, "coat = wool"}, {TEXT, "Pick"}}),
        Row({{TYPE, "V"}, {IMAGE, "lamp"}, {PRICE, "gold"}, {TEXT, "a"}}),
        Row({{TYPE, "V"}, {IMAGE, "lamp"}, {PRICE, "silver"}, {TEXT, "b"}}),
        Row({{ID, "2"}, {TYPE, "DL"}, {IMAGE, "keeper"}, {EMOTION, "afraid"}, {TITLE, "K"}, {TEXT, "a"}}),
    });
    const Folder folder(FixtureFolder(table, "img:keeper=keeper: body, coat_{coat}"));
    // The unknown emotion is reported twice for one cell: once for the `keeper` prefab, and once
    // for the figure its alias builds from parts, since either has to offer the face.
    EXPECT_EQ(LintFolder(folder),
              (std::vector<std::string>{
                  "1.csv:3: [Table Error] Price 'silver' not found for variant on page 1",
                  "1.csv:4: Figure `keeper` has no face for the emotion `afraid`",
                  "1.csv:4: Figure `keeper` (made of parts) has no face for the emotion `afraid`"}));
}

TEST(ContentLint, ChosenTablesAndRefusedInput) {
    const Folder folder(FixtureFolder(Row({{ID, "1"}, {TYPE, "T"}, {BG_IMG, "storm"}}), ""));
    const std::string table = (folder.root / "novels/n/1.csv").string();
    // The finding carries the path just as the caller gave it. `at(0)` throws if there is no
    // finding at all.
    EXPECT_EQ(LintContentFolder(folder.root, {table}).at(0).file, table);
    // The file exists, but the catalog does not list it as a chapter table, so it is refused as
    // input and not linted.
    EXPECT_THROW(LintContentFolder(folder.root, {(folder.root / "settings.json").string()}),
                 ToolInputError);
    EXPECT_THROW(LintContentFolder(folder.root / "missing", {}), ToolInputError);

    const std::string program = FOLIO_LINT_PATH;
    const std::string dir = folder.root.string();
    const Folder clean(FixtureFolder(Row({{ID, "1"}, {TYPE, "T"}, {BG_IMG, "harbor"}}), ""));
    // Status 0 means no findings, 1 means findings, and 2 means the input was refused. Refused
    // here are a file that is not a chapter, `--prices` together with `--content`, a folder that
    // is not a content folder, and two tables without `--content`.
    const std::pair<std::string, int> cases[] = {
        {"--content " + clean.root.string(), 0},
        {"--content " + dir, 1},
        {"--content " + dir + " " + table, 1},
        {"--content " + dir + " " + dir + "/settings.json", 2},
        {"--content " + dir + " --prices " + dir + "/novels/n/prices.json", 2},
        {"--content " + dir + "/novels", 2},
        {table + " " + table, 2},
    };
    for (const auto& [arguments, status] : cases) {
        const int result = std::system((program + " " + arguments + " >/dev/null 2>&1").c_str());
        // An exit status can be read only from a program that ended by itself, so this check comes
        // before the next one.
        ASSERT_TRUE(WIFEXITED(result)) << arguments;
        EXPECT_EQ(WEXITSTATUS(result), status) << arguments;
    }
}

TEST(ContentLint, TheSampleFolderPassesAndAMissingBackgroundIsNamed) {
    const fs::path sample = "content/sample";
    // The path is relative; this stops the test at once when it is started from another folder.
    ASSERT_TRUE(fs::is_directory(sample / "assets"));
    for (const ContentFinding& finding : LintContentFolder(sample, {})) {
        // Adds one failure per finding, so a broken sample shows its whole list in a single run.
        ADD_FAILURE() << finding.file << ":" << finding.finding.line << ": "
                      << finding.finding.message;
    }
    const Folder copy({});
    // Works on a copy because a file is about to be deleted; the recursive copy also creates the
    // target folder.
    fs::copy(sample, copy.root, fs::copy_options::recursive);
    size_t removed = 0;
    for (const auto& entry : fs::recursive_directory_iterator(copy.root / "assets")) {
        if (entry.path().filename() == "storm.png") {
            fs::remove(entry.path());
            ++removed;
            // Leaves right after the removal, so the iterator does not go on over a folder that
            // has changed. `removed` is then 0 or 1, and the check below proves the file was
            // there.
            break;
        }
    }
    ASSERT_EQ(removed, 1u);
    const auto findings = LintContentFolder(copy.root, {});
    // Taking away one picture must give exactly one finding, which fixes both the chapter that
    // uses it and the absence of side effects on other chapters.
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(fs::path(findings[0].file).filename(), "chapter-2.csv");
    EXPECT_EQ(findings[0].finding.message,
              "Background `storm` is not among the assets of harbor-light and common");
}

}  // namespace
}  // namespace folio::tools

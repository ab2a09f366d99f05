// The content folder: the sample novels load, every chapter table is clean, the first novel
// shows every kind of page, and a malformed folder is refused with a message naming the file.

#include <gtest/gtest.h>

#include <set>

#include "gameserver/content.h"
#include "gameserver/content_path.h"
#include "story/csv.h"
#include "tests/gameserver/game_server_fixture.h"
#include "tests/support/source_tree.h"
#include "tools/common/tool_files.h"
#include "tools/lint/chapter_lint.h"

namespace folio::testing {
namespace {

// The linter takes a PriceTable, while a loaded chapter keeps its prices as a JSON object, so each
// entry is copied over as a 32-bit integer.
Reader::PriceTable Prices(const GameServer::ChapterContent& chapter) {
    Reader::PriceTable prices;
    for (const auto& [key, price] : chapter.prices.items()) {
        prices[key] = price.get<int32_t>();
    }
    return prices;
}

TEST(SampleContentTest, LoadsAndEveryChapterPassesTheLinter) {
    const GameServer::Content content = GameServer::LoadContent(SampleContentDir());
    // An ASSERT, because the next lines index novels[0] and must not run on an empty list.
    ASSERT_GE(content.novels.size(), 2u);
    EXPECT_EQ(content.novels[0].chapters.size(), 3u);
    EXPECT_EQ(content.novels[0].chapters[0].table, "first-chapter.csv");
    for (const auto& novel : content.novels) {
        for (const auto& chapter : novel.chapters) {
            const std::string table = tools::ReadTextFile((content.root / chapter.table).string());
            // Findings are added as failures without stopping, so one run reports them for all
            // chapters.
            for (const auto& finding : tools::LintChapter(table, Prices(chapter))) {
                ADD_FAILURE() << chapter.table << ":" << finding.line << ": " << finding.message;
            }
        }
    }
}

// Collects a tag in seen for each feature met in the first novel's tables, then asks for the
// expected tags one by one, so a missing one is reported by name. A page row sets the page type
// and the V rows after it are tagged with that type: an S row followed by a V row gives "S" and
// "S/common".
TEST(SampleContentTest, FirstNovelUsesEveryKindOfPage) {
    const GameServer::Content content = GameServer::LoadContent(SampleContentDir());
    std::set<std::string> seen;
    std::string actions;
    bool pricedVariant = false;
    for (const auto& chapter : content.novels[0].chapters) {
        const auto rows = Reader::CSV::GetRows(
            tools::ReadTextFile((content.root / chapter.table).string()));
        // Starts empty for each chapter, so a V row is not credited to the last page of the
        // previous table.
        std::string pageType;
        for (const auto& row : rows) {
            const std::string& type = row[2];
            if (type.starts_with("V")) {
                // Exactly "V" counts as common; a longer type that starts with V counts as
                // special.
                seen.insert(pageType + "/" + (type == "V" ? "common" : "special"));
                if (pageType == "F" && !row[15].empty()) {
                    seen.insert("field answer");
                }
                pricedVariant = pricedVariant || !row[6].empty();
            } else {
                pageType = type;
                seen.insert(type);
                // These columns are tagged on page rows alone; a filled cell in a V row does not
                // count.
                for (const int column : {7, 8, 9, 10}) {
                    if (!row[static_cast<size_t>(column)].empty()) {
                        seen.insert("column " + std::to_string(column));
                    }
                }
                if (row[11] == "messenger") {
                    seen.insert("messenger");
                }
            }
            // Both kinds of row add their cells 4 and 5. The semicolons keep the end of one cell
            // from joining the start of the next into a false match.
            actions += row[4] + ";" + row[5] + ";";
        }
        EXPECT_NE(chapter.aliases.find('{'), std::string::npos) << "aliases with placeholders";
    }
    for (const char* expected : {"T", "DL", "DR", "S", "F", "S/common", "S/special", "DL/common",
                                 "field answer", "messenger", "column 7", "column 8", "column 9",
                                 "column 10"}) {
        EXPECT_TRUE(seen.contains(expected)) << expected;
    }
    EXPECT_TRUE(pricedVariant);
    EXPECT_NE(actions.find("goto ="), std::string::npos);
    EXPECT_NE(actions.find("restart ="), std::string::npos);
    EXPECT_TRUE(content.novels[0].nextNovel.has_value());
}

TEST(ContentErrorTest, MalformedFoldersAreRefusedNamingTheFile) {
    const std::pair<std::map<std::string, std::string>, std::string> cases[] = {
        {{{"catalog.json", R"({"novels": ["novels/zz"]})"}}, "novels/zz/novel.json"},
        {{{"novels/a/novel.json", R"({"id": 1, "key": "a", "name": "A", "chapters": [
            {"table": "../outside.csv"}]})"}}, "../outside.csv"},
        {{{"daily_rewards.json", R"({"rewards": [{"diamonds": 1}]})"}}, "diamonds"},
        {{{"promo.json", R"({"codes": [{"code": "X", "items": {"gems": -1}}]})"}}, "promo.json"},
        {{{"settings.json", R"({"economy": {"key_restore_seconds": 0}})"}}, "key_restore_seconds"},
        {{{"novels/a/novel.json", R"({"id": 1, "key": "a", "name": "A", "next_novel": "q",
            "chapters": [{"table": "novels/a/1.csv"}]})"}}, "'q'"},
    };
    // Each case lays its changes over a small folder that loads, so the refusal comes from the
    // change. The expected text is a path in some cases and the offending key or value in others.
    for (const auto& [changes, expected] : cases) {
        const auto dir = MakeTempDir();
        WriteFiles(dir, SmallContent());
        WriteFiles(dir, changes);
        try {
            GameServer::LoadContent(dir);
            // Reached only when LoadContent did not throw.
            ADD_FAILURE() << "loaded despite " << expected;
        } catch (const GameServer::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
        std::filesystem::remove_all(dir);
    }
}

TEST(ContentPathTest, PathsStayInsideTheFolder) {
    const auto dir = MakeTempDir();
    WriteFiles(dir, {{"a/b.csv", "x"}});
    // The temporary folder may itself be reached through a symbolic link; the canonical root makes
    // the comparison below independent of that.
    const auto root = std::filesystem::canonical(dir);
    EXPECT_EQ(GameServer::ResolveContentPath(root, "a/b.csv"), root / "a" / "b.csv");
    // "a/../a/b.csv", "./a/b.csv" and "a//b.csv" would lead to the file written above and are
    // still refused: the spelling of a path counts, not just where it ends.
    for (const char* path : {"", "/etc/passwd", "a/../a/b.csv", "./a/b.csv", "a//b.csv",
                             "a\\b.csv", "a/.git", "c:/x", "a/b.csv\n"}) {
        EXPECT_FALSE(GameServer::ResolveContentPath(root, path).has_value()) << path;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace folio::testing

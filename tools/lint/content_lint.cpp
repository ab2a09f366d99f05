/*
 * Turns a content folder into a list of chapters to lint and gathers their findings, each tagged
 * with its file. LintContentFolder loads the folder, picks the chapters, then runs LintChapter on
 * each with that chapter's prices and aliases and its novel's assets. The picked entries only
 * point into the loaded content, which therefore has to outlive them unchanged.
 */
#include "tools/lint/content_lint.h"

#include <map>

#include "gameserver/content.h"
#include "tools/common/tool_files.h"
#include "tools/lint/asset_lint.h"

namespace folio::tools {
namespace {

namespace fs = std::filesystem;

struct ChapterRef {
    const GameServer::NovelContent* novel;
    const GameServer::ChapterContent* chapter;
};

Reader::PriceTable Prices(const GameServer::ChapterContent& chapter) {
    Reader::PriceTable prices;
    for (const auto& [key, price] : chapter.prices.items()) {
        prices.emplace(key, price.get<int32_t>());
    }
    return prices;
}

// An empty path stands for a file that cannot be resolved, so a caller has to test for it before
// comparing.
fs::path Canonical(const fs::path& path) {
    std::error_code error;
    fs::path canonical = fs::canonical(path, error);
    return error ? fs::path() : canonical;
}

}  // namespace

std::vector<ContentFinding> LintContentFolder(const fs::path& folder,
                                              const std::vector<std::string>& tables) {
    GameServer::Content content;
    try {
        content = GameServer::LoadContent(folder);
    } catch (const GameServer::ContentError& e) {
        throw ToolInputError(e.what());
    }
    std::vector<std::pair<std::string, ChapterRef>> chosen;
    for (const auto& novel : content.novels) {
        for (const auto& chapter : novel.chapters) {
            chosen.emplace_back((folder / chapter.table).string(), ChapterRef{&novel, &chapter});
        }
    }
    if (!tables.empty()) {
        std::vector<std::pair<std::string, ChapterRef>> given;
        for (const std::string& table : tables) {
            const fs::path file = Canonical(table);
            const size_t before = given.size();
            for (const auto& [path, ref] : chosen) {
                // Resolved paths are compared, so `./a.csv` and `a.csv` name the same chapter.
                // Without the empty test, an unresolvable argument would match a chapter whose own
                // table cannot be resolved either.
                if (!file.empty() && Canonical(content.root / ref.chapter->table) == file) {
                    // There is no break: a table shared by two chapters is checked once for each,
                    // with each one's prices and aliases.
                    given.emplace_back(table, ref);
                }
            }
            if (given.size() == before) {
                throw ToolInputError("'" + table + "' is not a chapter table of " +
                                     folder.string());
            }
        }
        chosen = std::move(given);
    }
    // Filled on a novel's first chosen chapter and reused for its later ones. The context below
    // refers to an entry, which a std::map leaves in place when others are added.
    std::map<const GameServer::NovelContent*, NovelAssets> assets;
    std::vector<ContentFinding> findings;
    for (const auto& [file, ref] : chosen) {
        auto it = assets.find(ref.novel);
        if (it == assets.end()) {
            it = assets.emplace(ref.novel, NovelAssets(content, ref.novel->key)).first;
        }
        const ChapterAssetContext context{ref.chapter->aliases, it->second};
        const std::string table = ReadTextFile((content.root / ref.chapter->table).string());
        for (LintFinding& finding : LintChapter(table, Prices(*ref.chapter), &context)) {
            findings.push_back({file, std::move(finding)});
        }
    }
    return findings;
}

}  // namespace folio::tools

#pragma once
// Checks the names a chapter table gives backgrounds, sounds, effects, figures and selector
// options against the assets of its novel and common: each name, through the chapter's
// aliases, must find an asset of the right kind the way the reader looks it up (the first
// address ending in "/" + name, the novel's label before common); a figure built from parts
// needs every part; a dialogue's emotion needs a face in the figure.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "gameserver/content.h"
#include "story/narrative.h"
#include "tools/lint/chapter_lint.h"

namespace folio::tools {

// The assets one novel's chapters see, in lookup order.
class NovelAssets {
public:
    NovelAssets(const GameServer::Content& content, std::string_view novelKey);

    struct Location {
        std::string address;  // "harbor-light/backgrounds/harbor"
        GameServer::AssetKind kind;
        std::set<std::string> emotions;  // faces of a scene object's emotion parts
    };
    // The first location whose address ends with "/" + key, or nullptr.
    const Location* Find(std::string_view key) const;
    // "harbor-light and common", for messages.
    const std::string& description() const { return description_; }

private:
    std::vector<Location> locations_;
    std::string description_;
};

// Findings for the loaded table `narrative` with the chapter's alias definitions text.
std::vector<LintFinding> LintChapterAssets(const Reader::Narrative& narrative,
                                           std::string_view aliases, const NovelAssets& assets);

}  // namespace folio::tools

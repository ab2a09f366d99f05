#pragma once
// Checks a chapter table the way the reader would meet it: the loader's raised and logged
// errors, every condition and action cell parsed, jumps to labels that do not exist, price
// keys missing from the price table, page types no view can show, and selectors the reader
// would refuse (no variants, common and special options mixed, options without a picture);
// with the novel's assets also the names of backgrounds, sounds, effects, figures and options
// (asset_lint.h).

#include <string>
#include <string_view>
#include <vector>

#include "story/record.h"

namespace folio::tools {

struct LintFinding {
    int32_t line;  // row number as the loader counts rows
    std::string message;
};

class NovelAssets;

// The chapter's alias definitions text and the assets its novel sees.
struct ChapterAssetContext {
    std::string_view aliases;
    const NovelAssets& assets;
};

// Findings in row order (stable within a row).
std::vector<LintFinding> LintChapter(std::string_view table, const Reader::PriceTable& prices,
                                     const ChapterAssetContext* assets = nullptr);

}  // namespace folio::tools

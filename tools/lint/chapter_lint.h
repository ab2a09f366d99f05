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

// How a long table is split into parts checked side by side. The findings are the same
// however it is split.
struct LintParallelism {
    static constexpr unsigned MAX_THREADS = 8;
    static constexpr size_t MIN_PART_BYTES = size_t{1} << 20;

    // 0: the machine's hardware threads, at most MAX_THREADS.
    unsigned threads = 0;
    // About the bytes of one part; 0: the table shared out among the threads, parts of
    // MIN_PART_BYTES at the least.
    size_t partBytes = 0;
};

// Findings in row order (stable within a row). With assets the table is checked whole.
std::vector<LintFinding> LintChapter(std::string_view table, const Reader::PriceTable& prices,
                                     const ChapterAssetContext* assets = nullptr,
                                     const LintParallelism& parallelism = {});

}  // namespace folio::tools

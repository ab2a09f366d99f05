#pragma once
// Checks a chapter table the way the reader would meet it: the loader's raised and logged
// errors, every condition and action cell parsed, jumps to labels that do not exist, price
// keys missing from the price table, page types no view can show, and selectors the reader
// would refuse (no variants, common and special options mixed, options without a picture).

#include <string>
#include <string_view>
#include <vector>

#include "story/record.h"

namespace folio::tools {

struct LintFinding {
    int32_t line;  // row number as the loader counts rows
    std::string message;
};

// Findings in row order (stable within a row).
std::vector<LintFinding> LintChapter(std::string_view table, const Reader::PriceTable& prices);

}  // namespace folio::tools

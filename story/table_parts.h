#pragma once
// Splits a long chapter table into parts that are read side by side (Narrative::ScanPart).
// Every part but the first starts at a page row, so no variant row is parted from its page,
// or at a row too short for the table, which ends the reading wherever it stands.

#include <cstddef>
#include <string_view>
#include <vector>

#include "story/narrative.h"

namespace folio::Reader {

struct TableSlice {
    // The part's rows, without the line feed that ends the last one (the table's last part
    // keeps whatever the table ends with).
    std::string_view text;
    Narrative::TablePart where;
};

// At most `parts` slices in table order, together the whole table; the search for the
// boundaries runs on up to `threads` threads.
std::vector<TableSlice> SplitTable(std::string_view table, size_t parts, unsigned threads);

}  // namespace folio::Reader

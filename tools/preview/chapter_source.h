#pragma once
// The chapter as folio-preview --watch reads it again from the author's files: the table text,
// its price table and alias text, checked before it reaches the reader on screen. A table the
// loader refuses (or an unreadable input) makes no source; lint findings come with one that
// loads. Problems read "FILE:ROW: message" (or "FILE: message" for a file as a whole).
#include <optional>
#include <string>
#include <vector>

#include "story/record.h"
#include "tools/preview/preview_content.h"

namespace folio::Preview {

struct ChapterSource {
    std::string table;
    Reader::PriceTable prices;
    std::string aliases;
    // The table's page ids, in table order.
    std::vector<int32_t> pageIds;
};

struct ChapterCheck {
    // None when the chapter cannot be loaded: the last good one stays.
    std::optional<ChapterSource> source;
    std::vector<std::string> problems;
};

ChapterCheck ReadChapterSource(const PreviewInputs& inputs);

// The id of the page to reopen among `pageIds` for the page `id` that was on screen: that page,
// or the nearest earlier one when it is gone; 0 (the first turn) when none is earlier.
int32_t ReopenPageId(const std::vector<int32_t>& pageIds, int32_t id);

}  // namespace folio::Preview

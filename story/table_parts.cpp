/*
 * Cuts a table into slices of similar size that begin at rows where reading can start. Whether a
 * cut falls inside quotes depends on all the text before it, so row ends and quotes are first
 * counted per piece in parallel, then summed in order. A second parallel pass searches onward from
 * each cut for a usable row, and the distinct starts found become the slices.
 */
#include "story/table_parts.h"

#include <optional>

#include "core/parallel_for.h"
#include "core/text.h"
#include "story/csv.h"

namespace folio::Reader {
namespace {

struct PartStart {
    size_t offset = 0;
    int32_t rowsBefore = 0;
    // The identifier of the page row there; absent for a row too short for the table.
    std::optional<int32_t> pageId;
};

// The first row at or after `from` (which lies inside quotes when `quoted`, after
// `rowEndsBefore` row ends) that a part may start with.
std::optional<PartStart> FirstPartRow(std::string_view table, size_t from, bool quoted,
                                      size_t rowEndsBefore) {
    size_t start = CSV::NextRowStart(table, from, quoted);
    if (start == std::string_view::npos || start >= table.size()) {
        return std::nullopt;
    }
    // The search passes one more row end, that of the row the cut falls in: 4 row ends before the
    // cut make 5 rows before this start.
    auto rowsBefore = static_cast<int32_t>(rowEndsBefore + 1);
    const size_t base = start;
    CSV::RowReader reader(table.substr(base));
    while (reader.Next()) {
        std::span<const std::string_view> cells = reader.row();
        if (cells.size() < static_cast<size_t>(Record::COLUMNS_COUNT)) {
            return PartStart{start, rowsBefore, std::nullopt};
        }
        std::string_view type = cells[Record::TYPE_INDEX];
        // Variant rows are passed over, and so are rows whose identifier doesn't parse as a
        // number.
        if (type.empty() || type[0] != 'V') {
            if (std::optional<int32_t> id = text::ParseInt32(cells[Record::ID_INDEX])) {
                return PartStart{start, rowsBefore, id};
            }
        }
        if (reader.ended()) {
            break;
        }
        // The reader counts from `base`, so its position is shifted back to an offset in the whole
        // table.
        start = base + reader.position();
        ++rowsBefore;
    }
    return std::nullopt;
}

}  // namespace

std::vector<TableSlice> SplitTable(std::string_view table, size_t parts, unsigned threads) {
    // At least one part remains, so an empty table yields a single empty slice.
    parts = std::max<size_t>(std::min(parts, table.size()), 1);
    std::vector<size_t> bounds(parts + 1);
    for (size_t k = 0; k <= parts; ++k) {
        // Spreads the remainder without multiplying the full size by `k`, which could overflow: 10
        // bytes in 4 parts give bounds 0, 2, 5, 7, 10.
        bounds[k] = table.size() / parts * k + table.size() % parts * k / parts;
    }
    std::vector<CSV::RowEndCount> counts(parts);
    // Each task writes only its own element, so no lock is needed.
    ParallelFor(parts, threads, [&](size_t k) {
        counts[k] = CSV::CountRowEnds(table.substr(bounds[k], bounds[k + 1] - bounds[k]));
    });
    std::vector<std::optional<PartStart>> found(parts);
    {
        std::vector<bool> quotedAt(parts);
        std::vector<size_t> rowEndsAt(parts);
        bool quoted = false;
        size_t rowEnds = 0;
        for (size_t k = 0; k < parts; ++k) {
            quotedAt[k] = quoted;
            rowEndsAt[k] = rowEnds;
            // Counted before `quoted` flips, because the count depends on the state at the piece's
            // start. An odd number of quotes then toggles the state for the next piece.
            rowEnds += counts[k].RowEnds(quoted);
            quoted = quoted != counts[k].oddQuotes;
        }
        // The first piece is skipped, as it starts at the table's beginning.
        ParallelFor(parts - 1, threads, [&](size_t j) {
            found[j + 1] = FirstPartRow(table, bounds[j + 1], quotedAt[j + 1], rowEndsAt[j + 1]);
        });
    }
    // Neighbouring searches that ended at the same row make one part.
    std::vector<PartStart> starts{PartStart{}};
    for (size_t k = 1; k < parts; ++k) {
        // A cut that found no row is dropped too, so there can be fewer slices than `parts`.
        if (found[k] && found[k]->offset > starts.back().offset) {
            starts.push_back(*found[k]);
        }
    }
    std::vector<TableSlice> slices;
    slices.reserve(starts.size());
    for (size_t k = 0; k < starts.size(); ++k) {
        const bool last = k + 1 == starts.size();
        // Leaves out the line feed before the next part: if that part starts at 120, this one ends
        // before offset 119.
        const size_t end = last ? table.size() : starts[k + 1].offset - 1;
        TableSlice& slice = slices.emplace_back();
        slice.text = table.substr(starts[k].offset, end - starts[k].offset);
        slice.where.rowsBefore = starts[k].rowsBefore;
        if (!last) {
            // Stays absent when the next part starts at a row that is too short.
            slice.where.nextPageId = starts[k + 1].pageId;
        }
    }
    return slices;
}

}  // namespace folio::Reader

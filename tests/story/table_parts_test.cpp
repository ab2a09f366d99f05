/*
 * Checks that SplitTable cuts a table into slices that can be parsed on their own and still report
 * correct row numbers. MixedTable builds a table full of misleading places to cut, and the main
 * test splits it into 1 to 80 requested parts, parsing each slice again to count its rows and see
 * where it starts. A second test covers texts that must come back as one slice.
 */
#include "story/table_parts.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text.h"
#include "story/csv.h"
#include "tests/story/table_builder.h"

namespace folio::Reader {
namespace {

using namespace folio::testing;

// Pages with variants, rows without an identifier, quoted cells over several lines with
// doubled quotes, and one row too short for the table.
std::string MixedTable() {
    std::string table = Row({{ID, "id"}, {TEXT, "header"}});
    for (int page = 1; page <= 30; ++page) {
        const std::string id = std::to_string(page);
        // Each text holds line feeds and doubled quotes inside a quoted cell, so a cut at any
        // plain line feed could land in the middle of a row.
        table += '\n' + Row({{ID, id}, {TYPE, page % 3 == 0 ? "S" : "T"},
                             {TEXT, "Page " + id + ",\n\"quoted\" line\nand more"}});
        if (page % 3 == 0) {
            table += '\n' + Row({{TYPE, "V"}, {TEXT, "first\noption"}});
            table += '\n' + Row({{TYPE, "VRARE"}, {TITLE, "a \"rare\" one"}});
        }
        if (page % 5 == 0) {
            table += '\n' + Row({{TEXT, "a note, no page"}});
        }
        if (page == 20) {
            // One quoted cell with a line feed in it: a single row with fewer cells than the table
            // needs.
            table += "\n\"short,\nrow\"";
        }
    }
    return table;
}

std::vector<std::vector<std::string>> Rows(std::string_view text) {
    return CSV::GetRows(text);
}

TEST(TableParts, PartsJoinToTheTableAndStartAtPageRowsWithTheirRowNumbers) {
    const std::string table = MixedTable();
    size_t mostSlices = 0;
    for (size_t parts = 1; parts <= 80; ++parts) {
        SCOPED_TRACE("parts " + std::to_string(parts));
        const std::vector<TableSlice> slices = SplitTable(table, parts, 3);
        ASSERT_FALSE(slices.empty());
        // The requested number is an upper limit, not a promise.
        ASSERT_LE(slices.size(), parts);
        mostSlices = std::max(mostSlices, slices.size());
        std::string joined;
        size_t rows = 0;
        for (size_t k = 0; k < slices.size(); ++k) {
            const TableSlice& slice = slices[k];
            EXPECT_EQ(slice.where.rowsBefore, static_cast<int32_t>(rows)) << "slice " << k;
            const auto sliceRows = Rows(slice.text);
            rows += sliceRows.size();
            // The line feed at a cut belongs to neither slice, so it is put back here.
            joined += (k > 0 ? "\n" : "") + std::string(slice.text);
            const auto& first = sliceRows.front();
            // The size is tested first because a short row may have no TYPE cell to read. Variant
            // types such as VRARE start with V and must stay with their page.
            const bool pageRow = first.size() >= static_cast<size_t>(Record::COLUMNS_COUNT) &&
                                 first[TYPE].rfind('V', 0) != 0 && text::ParseInt32(first[ID]);
            const bool shortRow = first.size() < static_cast<size_t>(Record::COLUMNS_COUNT);
            if (k > 0) {
                EXPECT_TRUE(pageRow || shortRow) << "slice " << k << " starts at " << first[0];
                // A short row has no usable id, so the slice before it must carry none.
                const std::optional<int32_t> id =
                    pageRow ? text::ParseInt32(first[ID]) : std::nullopt;
                EXPECT_EQ(slices[k - 1].where.nextPageId, id) << "slice " << k;
            }
        }
        EXPECT_FALSE(slices.back().where.nextPageId);
        EXPECT_EQ(joined, table);
    }
    // Without this, returning the whole table each time would pass. The table's start, 30 page
    // rows and one short row allow at most 32 slices.
    EXPECT_GE(mostSlices, 25u) << "long tables split into many parts";
}

TEST(TableParts, ShortAndOddTablesStayWhole) {
    // An unclosed quote takes in the rest of the text, so there is no row end to cut at. The final
    // line feed of the last case must be kept.
    for (std::string table : {std::string(), std::string("\n"), std::string("\"never closed\n1,2"),
                              Row({{ID, "1"}}) + "\n"}) {
        SCOPED_TRACE(::testing::PrintToString(table));
        const std::vector<TableSlice> slices = SplitTable(table, 8, 2);
        ASSERT_EQ(slices.size(), 1u);
        EXPECT_EQ(slices[0].text, table);
        EXPECT_EQ(slices[0].where.rowsBefore, 0);
    }
}

}  // namespace
}  // namespace folio::Reader

#pragma once
// The chapter table dialect: rows end at a line feed outside quotes, cells are separated by
// commas outside quotes, a double quote anywhere opens a quoted section, a doubled quote
// inside one yields one quote, control characters other than white space are dropped.
// The last row is always handed out, even for an empty text or after a final line feed.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace folio::Reader {

class CSV {
public:
    // Lazy row sequence over `text`, which must outlive it. Each row is valid until the next
    // call of Next: cells are views into the text itself where a cell is a plain slice of it,
    // and into the reader's own reused buffer otherwise, so reading allocates next to nothing.
    class RowReader {
    public:
        explicit RowReader(std::string_view text) : text_(text) {}
        // Reads the next row; false when the sequence has ended.
        bool Next();
        std::span<const std::string_view> row() const { return row_; }
        // Where the row after the last one read starts; the text's size once the last row is out.
        size_t position() const { return position_; }
        bool ended() const { return ended_; }

    private:
        struct ScratchCell {
            size_t index;
            size_t begin;
            size_t length;
        };

        // The cell being read: a slice [sliceBegin, sliceEnd) of the text while it is one, else
        // the tail of scratch_ from scratchBegin. Kept by Next as a local, out of memory.
        struct Cell {
            bool inScratch = false;
            bool empty = true;
            size_t sliceBegin = 0;
            size_t sliceEnd = 0;
            size_t scratchBegin = 0;
        };

        void Append(Cell& cell, size_t begin, size_t end);
        void EndCell(Cell& cell);
        void FinishRow();

        std::string_view text_;
        size_t position_ = 0;
        bool ended_ = false;
        std::string scratch_;
        std::vector<ScratchCell> scratchCells_;
        std::vector<std::string_view> row_;
    };

    // Row ends counted without reading cells, for splitting a long text into parts that are
    // read side by side: every double quote toggles the quoted state (a doubled one twice), and
    // a row ends at each line feed outside quotes.
    struct RowEndCount {
        // An odd number of quotes: the text after the span lies inside quotes when the span
        // starts outside them, and the other way round.
        bool oddQuotes = false;
        size_t lineFeeds = 0;
        // The line feeds that end a row when the span starts outside quotes; started inside,
        // the others do.
        size_t rowEnds = 0;

        size_t RowEnds(bool startsQuoted) const { return startsQuoted ? lineFeeds - rowEnds : rowEnds; }
    };
    static RowEndCount CountRowEnds(std::string_view span);
    // The offset just past the first row end at or after `from`, which lies inside quotes when
    // `quoted`; npos when no row ends there.
    static size_t NextRowStart(std::string_view text, size_t from, bool quoted);

    static RowReader GetRowsIterator(std::string_view text) { return RowReader(text); }
    // Every row, collected into owned strings.
    static std::vector<std::vector<std::string>> GetRows(std::string_view text);
};

}  // namespace folio::Reader

/*
 * Pins down the table's CSV dialect in three ways: hand-written cases, a slow reference parser
 * compared on generated texts, and a check that row ends counted in separate pieces agree with the
 * reader. ReferenceRows and MixedTexts serve the later tests. The generator starts from a fixed
 * seed, so a failing round can be repeated.
 */
#include "story/csv.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace folio::Reader {
namespace {

using Rows = std::vector<std::vector<std::string>>;

TEST(CSV, ReadsTheTableDialect) {
    struct Case {
        const char* name;
        std::string text;
        Rows expected;
    };
    // A quote toggles a section anywhere in a cell, not only at its start, so x"y"z reads as xyz.
    // Line breaks split rows only outside quotes, and a carriage return is plain cell content.
    const Case cases[] = {
        {"empty text gives one row with one empty cell", "", {{""}}},
        {"final line feed gives a last empty row", "a,b\n", {{"a", "b"}, {""}}},
        {"empty line inside", "a\n\nb", {{"a"}, {""}, {"b"}}},
        {"carriage returns stay in the last cell", "a,b\r\nc,\r", {{"a", "b\r"}, {"c", "\r"}}},
        {"quoted commas and line feeds", "\"x,y\nz\",w", {{"x,y\nz", "w"}}},
        {"doubled quote inside quotes", "\"say \"\"hi\"\"\",2", {{"say \"hi\"", "2"}}},
        {"quote inside an unquoted cell opens a section", "x\"y\"z", {{"xyz"}}},
        {"quote after a closed section reopens it", "\"ab\"x\"y", {{"abx\"y"}}},
        {"quoted empty cell", "\"\",a", {{"", "a"}}},
        {"control characters dropped, tabs kept",
         std::string("a\x01\tb\x7F"
                     "c,\x1B"),
         {{"a\tbc", ""}}},
        {"C1 controls dropped, NEL kept",
         "a\xC2\x80"
         "b\xC2\x85"
         "c\xC2\xA0",
         {{"ab\xC2\x85"
           "c\xC2\xA0"}}},
        {"rows may differ in length", "a\nb,c,d", {{"a"}, {"b", "c", "d"}}},
        {"unterminated quote runs to the end", "\"a,b\nc", {{"a,b\nc"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CSV::GetRows(c.text), c.expected) << c.name;
    }
}

TEST(CSV, IteratorIsLazyAndEndsAfterTheLastRow) {
    std::string text = "1,\"a\"\"b\"\n2,c";
    CSV::RowReader reader = CSV::GetRowsIterator(text);
    ASSERT_TRUE(reader.Next());
    ASSERT_EQ(reader.row().size(), 2u);
    EXPECT_EQ(reader.row()[1], "a\"b");
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.row()[1], "c");
    EXPECT_FALSE(reader.Next());
    // Calling Next again after the end must keep returning false.
    EXPECT_FALSE(reader.Next());
}

// The dialect character by character, the plain way, to check the reader's fast paths.
Rows ReferenceRows(const std::string& text) {
    // Starting with one row makes empty text give one row with one empty cell.
    Rows rows(1);
    std::string cell;
    bool quote = false;
    bool preQuote = false;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n' && !quote) {
            quote = preQuote = false;
            rows.back().push_back(std::exchange(cell, {}));
            rows.emplace_back();
        } else if (c == '"') {
            // preQuote means that a section of this cell has closed. Ordinary characters do not
            // clear it, so in "ab"x"y the third quote is taken as a literal one and reopens the
            // section, giving abx"y.
            if (preQuote) {
                cell += '"';
                // The first quote of a doubled pair has already closed the section, so the second
                // must open it again.
                quote = true;
                preQuote = false;
            } else if (quote) {
                quote = false;
                preQuote = true;
            } else {
                quote = true;
            }
        } else if (c == ',' && !quote) {
            // Without this reset, the opening quote of the next cell would be read as a literal
            // quote.
            preQuote = false;
            rows.back().push_back(std::exchange(cell, {}));
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // Of the two-byte C1 controls only NEL is kept, with both bytes. C2 A0 never reaches
            // this point, since A0 lies above the range.
            if (static_cast<unsigned char>(text[i + 1]) == 0x85) {
                cell += text.substr(i, 2);
            }
            // Skips the second byte, which would otherwise be added as an ordinary character on
            // the next turn.
            ++i;
        } else if (c >= 0x20 && c != 0x7F) {
            cell += static_cast<char>(c);
        } else if (c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
            // A line feed gets here only inside quotes; outside them the first branch has ended
            // the row.
            cell += static_cast<char>(c);
        }
    }
    // The last cell is added even when empty, which is why a final line feed gives an extra row.
    rows.back().push_back(cell);
    return rows;
}

// Random texts with special bytes at every offset of long plain runs, so that skipping plain
// bytes in blocks meets each of them at each position within a block.
class MixedTexts {
public:
    // Texts are 20 to 220 bytes long: the target is at most 219, and a two-byte special can
    // overshoot it by one. About one step in seven adds a special.
    std::string Next() {
        static const std::string specials[] = {",",        "\"",       "\n",       "\x01", "\x7F",
                                               "\xC2\x85", "\xC2\x90", "\xC2\xA9", "\t",   "\r"};
        std::string text;
        const size_t length = 20 + Random() % 200;
        while (text.size() < length) {
            if (Random() % 7 == 0) {
                text += specials[Random() % std::size(specials)];
            } else {
                text += static_cast<char>('a' + Random() % 26);
            }
        }
        return text;
    }

private:
    // Unsigned arithmetic wraps by definition, so the sequence is the same on every run and
    // platform.
    uint32_t Random() { return seed_ = seed_ * 1103515245u + 12345u; }
    uint32_t seed_ = 12345;
};

TEST(CSV, MatchesTheCharacterByCharacterDialectOnLongMixedInput) {
    MixedTexts texts;
    for (int round = 0; round < 400; ++round) {
        const std::string text = texts.Next();
        ASSERT_EQ(CSV::GetRows(text), ReferenceRows(text)) << "round " << round;
    }
}

TEST(CSV, RowEndsFoundWithoutReadingCellsAgreeWithTheReaderWhereverTheTextIsCut) {
    MixedTexts texts;
    for (int round = 0; round < 100; ++round) {
        const std::string text = texts.Next();
        SCOPED_TRACE(::testing::PrintToString(text));
        // Where the reader starts each row after the first.
        std::vector<size_t> rowStarts;
        CSV::RowReader reader(text);
        // After each row but the last, the position is where the next row starts. The last row has
        // no successor, so n rows give n - 1 starts.
        while (reader.Next() && !reader.ended()) {
            rowStarts.push_back(reader.position());
        }
        const std::string_view all(text);
        ASSERT_EQ(CSV::CountRowEnds(all).rowEnds, rowStarts.size());
        for (size_t cut = 0; cut <= text.size(); ++cut) {
            const CSV::RowEndCount head = CSV::CountRowEnds(all.substr(0, cut));
            // An odd number of quotes before the cut means that the cut falls inside a quoted
            // section.
            const bool quoted = head.oddQuotes;
            // The tail is counted without knowing how it begins, and RowEnds picks the count that
            // fits. For "a\nb"\nc cut after the a, the head has no row end and an open quote, and
            // the tail has one row end when read as quoted, which gives the total of 1.
            EXPECT_EQ(head.rowEnds + CSV::CountRowEnds(all.substr(cut)).RowEnds(quoted),
                      rowStarts.size())
                << "cut at " << cut;
            // upper_bound finds the first start strictly after the cut, so a row starting exactly
            // at the cut does not count as the next one.
            auto next = std::upper_bound(rowStarts.begin(), rowStarts.end(), cut);
            EXPECT_EQ(CSV::NextRowStart(all, cut, quoted),
                      next == rowStarts.end() ? std::string_view::npos : *next)
                << "cut at " << cut;
        }
    }
}

}  // namespace
}  // namespace folio::Reader

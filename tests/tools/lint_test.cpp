/*
 * Feeds small tables to the chapter lint and compares the findings, written as "line: message",
 * with exact lists, so wording, line numbers and order are all fixed. Most tables are built cell
 * by cell and go through `Lint`, which passes them to `LintChapter` with prices and a way to split
 * the work. One long faulty table is linted whole and in parts to show that the split changes
 * nothing. The last tests run the built program for its exit status and check the file readers
 * under it. Paths to the sample are relative, so the tests must start from the folder that holds
 * `content/sample`.
 */
#include "tools/lint/chapter_lint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "tests/story/table_builder.h"
#include "tools/common/tool_files.h"

namespace folio::tools {
namespace {

using namespace folio::testing;

// Flattens each finding to one string, so a failed comparison prints readable lists. With the
// defaults there are no prices, and any price key in a table becomes a finding.
std::vector<std::string> Lint(const std::string& table, const Reader::PriceTable& prices = {},
                              const LintParallelism& parallelism = {}) {
    std::vector<std::string> lines;
    for (const LintFinding& finding : LintChapter(table, prices, nullptr, parallelism)) {
        lines.push_back(std::to_string(finding.line) + ": " + finding.message);
    }
    return lines;
}

TEST(Lint, ReportsEveryKindOfFindingWithItsRow) {
    std::string table = Table({
        Row({{ID, "id"}, {TEXT, "header"}}),
        // A jump to a label further down the table is fine.
        Row({{ID, "1"}, {TYPE, "T"}, {COND, "gold >= ten"}, {THEN, "goto = missing"},
             {ELSE, "goto = finale"}}),
        Row({{TYPE, "V"}, {COND, "(a = 1"}, {THEN, "x += many"}, {PRICE, "nokey"}}),
        Row({{ID, "2"}, {LABEL, "end"}, {TYPE, "Q"}, {ELSE, "goto = end; ++y"}}),
        Row({{ID, "3"}, {LABEL, "end"}, {COND, "a = 1 b = 2"}}),
        Row({{ID, "4"}, {LABEL, "finale"}, {TYPE, "T"}}),
    });
    EXPECT_EQ(Lint(table),
              (std::vector<std::string>{
                  "2: [Table Error] ' ten' cannot be converted to a number",
                  "2: [Table Error] Label 'missing' not found",
                  "3: [Table Error] Price 'nokey' not found for variant on page 1",
                  "3: [Table Error] Missing closing parentheses (1)",
                  "3: [Table Error] No suitable right operand for '+=' operation",
                  "4: [Table Error] Unknown window type `Q` on page 2",
                  "4: [Table Error] Variable name cannot be empty",  // the blank text after ';' is
                                                                     // the left operand
                  "5: [Table Error] A label named 'end' already exists on page 2. The label on "
                  "page 3 will be "
                  "skipped.",
                  "5: [Table Error] The results of some operations were not combined",
              }));
}

TEST(Lint, SelectorsTheReaderWouldRefuse) {
    std::string table = Table({
        Row({{ID, "1"}, {TYPE, "S"}}),
        Row({{TYPE, "V"}, {IMAGE, "a"}}),
        Row({{TYPE, "VRARE"}, {IMAGE, "b"}}),
        Row({{TYPE, "VRARE"}}),
        Row({{ID, "2"}, {TYPE, "S"}}),
        Row({{ID, "3"}, {TYPE, "S"}}),
        Row({{TYPE, "VHAIR"}, {IMAGE, "h"}}),
        Row({{TYPE, "VCOAT"}, {IMAGE, "c"}}),
    });
    EXPECT_EQ(Lint(table), (std::vector<std::string>{
                               "3: [Table Error] Use common and special types separately",
                               "4: [Table Error] Selector variant has no image",
                               "4: [Table Error] Special type tab not found",
                               "5: Selector has no variants",
                           }));
}

TEST(Lint, ReportsTheRaisedLoadErrorAndWhatLoadedBeforeIt) {
    std::string table = Table({Row({{ID, "5"}, {THEN, "goto = nowhere"}}), Row({{ID, "4"}})});
    EXPECT_EQ(Lint(table),
              (std::vector<std::string>{"1: [Table Error] Label 'nowhere' not found",
                                        "2: [Table Error] Invalid page order on line 2"}));
}

// Pages whose every kind of finding repeats down the table: labels defined twice far apart,
// jumps up and down to labels that exist or not, bad cells, selectors and prices.
std::string LongFaultyTable() {
    std::string table = Row({{ID, "id"}, {TEXT, "header"}});
    // Sixty pages over six cases give ten pages of each kind, the number the counts in the next
    // test rest on.
    for (int page = 1; page <= 60; ++page) {
        const std::string id = std::to_string(page);
        // Names run from `l0` to `l16` and return after 17 pages, so both uses of a name can fall
        // into different parts of a split table.
        const std::string label = "l" + std::to_string(page % 17);
        // The line feed goes before each row, so the table does not end with one; a separate case
        // adds it. It also lets the next test find a row by the text `\n31,`.
        auto add = [&table](const std::string& row) { table += '\n' + row; };
        switch (page % 6) {
            case 0:
                // Jumps use 23 names while labels have 17, so some targets are missing: page 18
                // jumps to `l18`, which no page carries, and page 24 jumps back up to `l1` on page
                // 18. The line feed inside quotes is not the end of a row, which a split has to
                // respect.
                add(Row({{ID, id}, {LABEL, label}, {TYPE, "T"}, {THEN, "goto = l" + std::to_string(page % 23)},
                         {TEXT, "text, with\n\"quotes\" over lines"}}));
                break;
            case 1:
                add(Row({{ID, id}, {TYPE, "S"}, {COND, "gold >= ten"}}));
                add(Row({{TYPE, "V"}, {COND, "(a = 1"}, {PRICE, "nokey"}, {IMAGE, "a"}}));
                add(Row({{TYPE, "VRARE"}, {THEN, "x += many"}}));
                break;
            case 2:
                add(Row({{ID, id}, {LABEL, label}, {TYPE, "Q"}, {ELSE, "goto = l1; ++y"}}));
                break;
            case 3:
                add(Row({{ID, id}, {TYPE, "S"}}));
                // A row with neither id nor type adds no variant, so the selector above it stays
                // empty.
                add(Row({{TEXT, "a note without a page"}}));
                break;
            case 4:
                add(Row({{ID, id}, {LABEL, label}, {COND, "a = 1 b = 2"}, {THEN, "goto = nowhere"}}));
                break;
            default:
                // `p` is the one key in the price table of the next test, so this price is
                // accepted.
                add(Row({{ID, id}, {TYPE, "DL"}, {PRICE, "p"}, {TEXT, "plain"}}));
                break;
        }
    }
    return table;
}

TEST(Lint, FindingsDoNotDependOnHowTheTableIsSplit) {
    const Reader::PriceTable prices{{"p", 5}};
    const std::string table = LongFaultyTable();
    // Gives the offset of the page's first digit, one past the line feed found. The comma keeps
    // page 4 from matching page 40. In the quoted text a quote follows the line feed, not a digit,
    // so it cannot match.
    auto rowOf = [&table](int page) {
        return table.find("\n" + std::to_string(page) + ",") + 1;
    };
    struct Case {
        const char* name;
        std::string table;
    };
    std::string outOfOrder = table;
    // Page 31 becomes 29 right after page 30, so the load breaks halfway. The offset comes from
    // the unchanged `table`, and the copy is still identical to it here.
    outOfOrder.replace(rowOf(31), 2, "29");
    std::string shortRow = table;
    // The row has too few cells and a line feed inside quotes, so it moves the line numbers of
    // everything after it.
    shortRow.insert(rowOf(40), "\"short,\nrow\"\n");
    const Case cases[] = {
        {"whole", table},
        {"page order broken midway", outOfOrder},
        {"a short row midway", shortRow},
        {"a final line feed", table + "\n"},
    };
    auto count = [](const std::vector<std::string>& findings, const std::string& part) {
        return std::count_if(findings.begin(), findings.end(), [&](const std::string& finding) {
            return finding.find(part) != std::string::npos;
        });
    };
    // Every page that repeats a faulty cell gets its own finding.
    const std::vector<std::string> all = Lint(table, prices, {1, table.size() + 1});
    // The pages 1, 7 and so on up to 55 carry this cell.
    EXPECT_EQ(count(all, "' ten' cannot be converted"), 10);
    EXPECT_EQ(count(all, "Label 'nowhere' not found"), 10);
    EXPECT_EQ(count(all, "already exists on page"), 13);  // 30 labelled pages, 17 names
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A part size one byte above the table's keeps it in one piece; this result is the
        // reference for the split runs below.
        const std::vector<std::string> whole = Lint(c.table, prices, {1, c.table.size() + 1});
        // Guards against a comparison of two empty or nearly empty lists, which would pass without
        // proving anything.
        ASSERT_GT(whole.size(), 40u);
        // Parts of 1 or 13 bytes cut through rows, cells and quoted line feeds; larger ones leave
        // groups of rows together. Findings, line numbers and order must equal the reference each
        // time.
        for (size_t partBytes : {1, 13, 97, 400, 2000}) {
            EXPECT_EQ(Lint(c.table, prices, {3, partBytes}), whole) << "parts of " << partBytes;
        }
    }
}

TEST(Lint, SampleChapterIsClean) {
    const std::string dir = "content/sample/";
    // The sample needs its own prices, because a key missing from the price table is itself a
    // finding.
    auto prices = LoadPriceTable(dir + "first-chapter.prices.json");
    EXPECT_EQ(Lint(ReadTextFile(dir + "first-chapter.csv"), prices), std::vector<std::string>{});
}

TEST(Lint, ProgramExitStatus) {
    const std::string program = FOLIO_LINT_PATH;
    const std::string bad = ::testing::TempDir() + "lint_bad.csv";
    // A condition made of an operator alone is enough for a finding, so this file gives status 1.
    std::ofstream(bad) << Row({{ID, "1"}, {COND, "="}});
    const std::string badPrices = ::testing::TempDir() + "lint_prices.json";
    // Text where a number belongs makes the price file unusable. It is run with the faulty table,
    // and status 2 must win over the 1 that the table alone would give.
    std::ofstream(badPrices) << "{\"a\": \"x\"}";
    struct Case {
        std::string arguments;
        int status;
    };
    // Status 0 is for no findings, 1 for findings, and 2 for input that cannot be used, which
    // includes naming no table at all.
    const Case cases[] = {
        {"--prices content/sample/first-chapter.prices.json content/sample/first-chapter.csv", 0},
        {bad, 1},
        {"no-such-file.csv", 2},
        {"--prices " + badPrices + " " + bad, 2},
        {"", 2},
    };
    for (const Case& c : cases) {
        int status = std::system((program + " " + c.arguments + " >/dev/null 2>&1").c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.arguments;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.arguments;
    }
}

TEST(ToolFiles, WholeFilesAreReadOrMappedWithEveryByte) {
    const std::string dir = ::testing::TempDir();
    // Quoted multi-line cells, a NUL byte and more than one page.
    std::string big = "id,\"a\nb\"\r\n";
    // Added as a single character, because appending a string literal would stop at the NUL.
    big.push_back('\0');
    // Each turn adds 15 bytes until the text is at least 17 bytes past three pages of 4096, so it
    // ends inside a fourth page and not on a boundary.
    while (big.size() < 3 * 4096 + 17) {
        big += "1,\"x, \"\"y\"\"\nz\"\n";
    }
    const struct {
        std::string name;
        // The empty file is a case of its own, since `mmap` refuses a length of zero.
        std::string text;
    } files[] = {{"tool_files_big.csv", big}, {"tool_files_empty.csv", ""}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        std::ofstream(dir + file.name, std::ios::binary) << file.text;
        EXPECT_EQ(ReadTextFile(dir + file.name), file.text);
        const MappedFile mapped(dir + file.name);
        EXPECT_EQ(mapped.text(), file.text);
    }
    // Files whose size says nothing are read to their end.
    const MappedFile status("/proc/self/status");
    // The contents differ between runs, so only a field that is present each time is looked for.
    EXPECT_NE(status.text().find("Name:"), std::string_view::npos);
    EXPECT_THROW(MappedFile(dir + "no-such-file.csv"), ToolInputError);
    EXPECT_THROW(ReadTextFile(dir + "no-such-file.csv"), ToolInputError);
    // On Linux a folder can be opened for reading and fails only when it is read, so checking the
    // open alone would not catch it.
    EXPECT_THROW(ReadTextFile(dir), ToolInputError) << "a folder";
}

}  // namespace
}  // namespace folio::tools

/*
 * Checks how table text becomes pages, variants, labels and errors in a Narrative. Problems fall
 * into two kinds: a wrong column count or page order raises TableError and stops the load, while
 * an orphan variant, an unknown price or a repeated label is only logged and loading goes on. The
 * remaining tests cover who owns the cell text and what a second load replaces.
 */
#include <gtest/gtest.h>

#include "story/narrative.h"
#include "story/table_error.h"
#include "tests/story/table_builder.h"
#include "tests/support/log_capture.h"

namespace folio::Reader {
namespace {

using namespace folio::testing;

// An empty string stands for a load that raised nothing, so a case that stops failing shows up as
// a mismatch with its expected message.
std::string Raised(const std::string& table) {
    Narrative narrative;
    try {
        narrative.LoadPages(table, {});
    } catch (const TableError& e) {
        return e.what();
    }
    return "";
}

TEST(LoadPages, RaisedTableErrors) {
    struct Case {
        const char* name;
        std::string table;
        std::string message;
    };
    const std::string page10 = Row({{ID, "10"}, {TYPE, "T"}});
    const Case cases[] = {
        {"empty text", "", "[Table Error] Invalid columns count on line 1"},
        {"final line feed", page10 + "\n", "[Table Error] Invalid columns count on line 2"},
        {"short row", page10 + "\n1,2,3", "[Table Error] Invalid columns count on line 2"},
        {"first page 0", Row({{ID, "0"}}), "[Table Error] Invalid page order on line 1"},
        {"negative first page", Row({{ID, "-3"}}), "[Table Error] Invalid page order on line 1"},
        {"same identifier twice", Table({page10, page10}),
         "[Table Error] Invalid page order on line 2"},
        {"descending", Table({page10, Row({{ID, "5"}})}),
         "[Table Error] Invalid page order on line 2"},
        // A quoted cell with line feeds is one row: the message counts rows, not text lines.
        {"rows not lines", Table({Row({{ID, "1"}, {TEXT, "a\nb\nc"}}), Row({{ID, "1"}})}),
         "[Table Error] Invalid page order on line 2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Raised(c.table), c.message) << c.name;
    }
}

TEST(LoadPages, RaisedErrorKeepsThePagesReadSoFar) {
    Narrative narrative;
    EXPECT_THROW(narrative.LoadPages(Table({Row({{ID, "1"}}), Row({{ID, "2"}}), "x"}), {}),
                 TableError);
    // The third row has a single cell and raises, but pages 1 and 2 stay loaded: a failed load is
    // not rolled back.
    EXPECT_EQ(narrative.pages().size(), 2u);
}

TEST(LoadPages, InPlaceReadsTheSamePagesWithoutCopyingTheTable) {
    const std::string table =
        Table({Row({{ID, "1"}, {TYPE, "t"}, {TEXT, "plain"}}),
               Row({{ID, "2"}, {TYPE, "T"}, {TEXT, "say \"hi\""}, {TITLE, " Ann "}})});
    Narrative copied;
    copied.LoadPages(table, {});
    Narrative inPlace;
    // Cells may point straight into the table here, so the string must outlive this narrative and
    // stay unchanged.
    inPlace.LoadPagesInPlace(table, {});
    ASSERT_EQ(inPlace.pages().size(), 2u);
    // The second row has quotes in its text, so the comparison also covers a cell whose raw table
    // form differs from its value.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(inPlace.pages()[i].type, copied.pages()[i].type);
        EXPECT_EQ(inPlace.pages()[i].text, copied.pages()[i].text);
        EXPECT_EQ(inPlace.pages()[i].title, copied.pages()[i].title);
    }
    // A plain cell is a view into the caller's table; the copying load points into its own.
    const char* plain = inPlace.pages()[0].text->data();
    EXPECT_TRUE(plain >= table.data() && plain < table.data() + table.size());
    const char* copiedPlain = copied.pages()[0].text->data();
    EXPECT_FALSE(copiedPlain >= table.data() && copiedPlain < table.data() + table.size());
}

TEST(LoadPages, RowsPagesVariantsAndLoggedErrors) {
    // Set up before the load so that the errors logged during it are captured.
    LogCapture log;
    Narrative narrative;
    // The only known price: "gem5" costs 5, and "nokey" is left out on purpose to reach the logged
    // error.
    PriceTable prices{{"gem5", 5}};
    narrative.LoadPages(
        Table({
            Row({{TYPE, "V"}, {TEXT, "orphan"}}),  // line 1: no target
            Row({{ID, "id"}, {TYPE, "TYPE"}}),     // header: skipped
            Row({{ID, " 10 "},
                 {LABEL, " start "},
                 {TYPE, "dl"},
                 {BG_IMG, " Forest"},
                 {IMAGE, "Anna"},
                 {EMOTION, "Happy"},
                 {TITLE, " Anna "},
                 {TEXT, "Hi, \"you\""},
                 {PROMPT, "  "},
                 {COND, " "},
                 {THEN, "gold += 1"}}),
            Row({{TYPE, "V"}, {PRICE, " gem5 "}, {TEXT, "Pay"}, {IMAGE, "Card"}}),
            Row({{ID, "# comment"}}),  // skipped: variants still join 10
            Row({{TYPE, "Vspecial"}, {PRICE, "nokey"}, {TEXT, "Free"}}),
            Row({{ID, "20"}, {LABEL, "start"}, {TYPE, "v"}}),  // lower-case v: a page
            Row({{ID, "30"}, {LABEL, "Start"}}),
        }),
        prices);

    const auto& pages = narrative.pages();
    // Eight rows give three pages: two rows are variants of page 10, one is an orphan variant, and
    // the header and comment rows are skipped.
    ASSERT_EQ(pages.size(), 3u);
    const Page& first = pages[0];
    EXPECT_EQ(first.id, 10);
    EXPECT_EQ(first.type, "DL");
    EXPECT_EQ(first.bgImage, " forest");  // lower-cased, not trimmed
    EXPECT_EQ(first.image, "anna");
    EXPECT_EQ(first.emotion, "happy");
    EXPECT_EQ(first.title, " Anna ");  // verbatim
    EXPECT_EQ(first.text, "Hi, \"you\"");
    EXPECT_EQ(first.prompt, std::nullopt);  // whitespace only
    EXPECT_EQ(first.conditions, std::nullopt);
    EXPECT_EQ(first.thenActions, "gold += 1");
    EXPECT_EQ(first.bgAnim, std::nullopt);
    ASSERT_TRUE(first.variants.has_value());
    // The comment row between the two variants does not break the link, so both belong to page 10.
    ASSERT_EQ(first.variants->size(), 2u);
    // The cell holds " gem5 ", so the key is trimmed before the price is looked up.
    EXPECT_EQ((*first.variants)[0].price, 5);
    EXPECT_EQ((*first.variants)[0].priceKey, "gem5");
    EXPECT_EQ((*first.variants)[0].image, "card");
    EXPECT_EQ((*first.variants)[1].type, "VSPECIAL");
    // An unknown key makes the variant free but keeps the key, and the problem is logged.
    EXPECT_EQ((*first.variants)[1].price, 0);
    EXPECT_EQ((*first.variants)[1].priceKey, "nokey");
    // Types are stored in upper case, yet the row was judged by its original "v", so this is a
    // page of type V and not a variant.
    EXPECT_EQ(pages[1].type, "V");
    EXPECT_FALSE(pages[1].variants.has_value());
    EXPECT_EQ(pages[2].type, "");

    // Three pages carry labels but "start" is taken twice, and the first one wins. The values are
    // positions in the page list, not identifiers: "Start" on page 30 gives 2.
    EXPECT_EQ(narrative.gotoLabels().size(), 2u);
    EXPECT_EQ(narrative.gotoLabels().at("start"), 0);
    EXPECT_EQ(narrative.gotoLabels().at("Start"), 2);  // labels are case-sensitive

    // The errors appear in row order, and none of them stopped the load.
    EXPECT_EQ(
        log.Errors(),
        (std::vector<std::string>{
            "[Table Error] Invalid variant on line 1, target doesn't exists.",
            "[Table Error] Price 'nokey' not found for variant on page 10",
            "[Table Error] A label named 'start' already exists on page 10. The label on page 20 "
            "will be skipped.",
        }));
}

TEST(LoadPages, CrlfLineBreaksKeepACarriageReturnInTheLastCell) {
    Narrative narrative;
    // PROMPT is the last column, so the carriage return before each line feed ends up in that
    // cell.
    std::string table = Row({{ID, "1"}, {TEXT, "a"}, {PROMPT, "hint"}}) + "\r\n" +
                        Row({{ID, "2"}, {TEXT, "b"}}) + "\r";
    narrative.LoadPages(table, {});
    ASSERT_EQ(narrative.pages().size(), 2u);
    EXPECT_EQ(narrative.pages()[0].prompt, "hint\r");
    // The second row sets no prompt, and a lone carriage return counts as whitespace, so the cell
    // is treated as empty.
    EXPECT_EQ(narrative.pages()[1].prompt, std::nullopt);  // only the carriage return: blank
}

TEST(LoadPages, ReplacesPagesButKeepsParameters) {
    Narrative narrative;
    narrative.LoadPages(Row({{ID, "1"}, {LABEL, "a"}}), {});
    // Set between the two loads to show that parameters live apart from the pages.
    narrative.SetParameter("gold", 3);
    narrative.LoadPages(Row({{ID, "5"}}), {});
    EXPECT_EQ(narrative.pages().size(), 1u);
    // The label came from the first table and its position would mean nothing in the new page
    // list, so it must be gone.
    EXPECT_TRUE(narrative.gotoLabels().empty());
    EXPECT_EQ(narrative.GetParameter<int32_t>("gold", 0), 3);
}

}  // namespace
}  // namespace folio::Reader

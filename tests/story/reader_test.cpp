/*
 * Exercises a Reader through whole chapter sessions: Init takes the table, the saved variables as
 * JSON and a saved page id, and the later calls turn pages, choose variants or set parameters.
 * EventLog subscribes to the reader's events and turns them into one ordered list of texts, so a
 * test can compare exact sequences across event kinds. Init itself restores variables and shows a
 * page, so a log attached before it records the opening, and one attached after it records only
 * the step under test. Listeners survive a second Init on the same reader.
 */
#include "story/reader.h"

#include <gtest/gtest.h>

#include "core/json_utils.h"
#include "story/table_error.h"
#include "tests/story/table_builder.h"
#include "tests/support/log_capture.h"

namespace folio::Reader {
namespace {

using namespace folio::testing;

// Every event of a reader, in order, as short texts.
class EventLog {
public:
    // The listeners capture this and are never detached, so the log must not move and must outlive
    // the last event its reader raises.
    explicit EventLog(Reader& reader) {
        reader.onPageChange.Add(
            [this](const Page& page) { lines.push_back("page " + page.ToString()); });
        reader.onPagesEnd.Add(
            [this](bool noError) { lines.push_back(noError ? "end" : "end with error"); });
        reader.onParamChange.Add([this](std::string_view key, const Value& value) {
            lines.push_back(std::string(key) + "=" + ValueText(value));
        });
        reader.onParamRemoved.Add(
            [this](std::string_view key) { lines.push_back("removed " + std::string(key)); });
    }
    // Hands over the lines and leaves the list empty, so the next comparison sees only later
    // events.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

// Only page 30 has an action, so visits tells whether that page was entered and how often.
const std::string FOUR_PAGES = Table({Row({{ID, "10"}}), Row({{ID, "20"}}),
                                      Row({{ID, "30"}, {THEN, "visits += 1"}}), Row({{ID, "40"}})});

TEST(Reader, OpensAtTheSavedPage) {
    struct Case {
        int32_t savedPage;
        int32_t shown;
        int32_t visits;
    };
    // Opening at page 30 runs its actions, so visits becomes 1. A saved page of 25 moves on to 30
    // with the same effect, while 0 and 1 open page 10 and leave visits unset.
    for (Case c : {Case{30, 30, 1}, Case{1, 10, 0}, Case{0, 10, 0}, Case{25, 30, 1}}) {
        Reader reader;
        EventLog log(reader);
        reader.Init(FOUR_PAGES, Json::object(), {}, c.savedPage);
        ASSERT_NE(reader.currentPage(), nullptr) << c.savedPage;
        EXPECT_EQ(reader.currentPage()->id, c.shown) << c.savedPage;
        EXPECT_EQ(reader.GetParam<int32_t>("visits", 0), c.visits) << c.savedPage;
        EXPECT_EQ(log.lines.back(), "page " + std::to_string(c.shown));
    }
}

TEST(Reader, OrderOfEventsWhileTheChapterOpens) {
    Reader reader;
    EventLog log(reader);
    // Saved variables are announced first, in the order of the JSON text, so the page's action
    // starts from 12 and gives 13. The page's columns follow its actions, and the page event comes
    // last, when listeners can already read the page's final values.
    reader.Init(Table({Row({{ID, "1"}, {THEN, "gold += 1"}, {BG_IMG, "Forest"}, {VIEW, "main"}})}),
                Json::parse(R"({"name": "Ann", "gold": 12})"), {}, 0);
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{"name=Ann", "gold=12", "gold=13", "bg:img=forest",
                                        "view:handler=main", "page 1"}));
}

TEST(Reader, RestoresSavedVariablesByKind) {
    Reader reader;
    // Saved JSON can hold kinds that a parameter cannot, since a Value here is an int32 or a text.
    // 2.7 loses its fraction and becomes 2, 5000000000 exceeds the int32 maximum of 2147483647 and
    // is kept as text, and true becomes the text "true".
    reader.Init(
        FOUR_PAGES,
        Json::parse(R"({"gold": 12, "name": "Ann", "digits": "12", "half": 2.7, "huge": 5000000000,
                               "flag": true})"),
        {}, 0);
    const ParameterMap& p = reader.GetParameters();
    EXPECT_EQ(p.at("gold"), Value(12));
    EXPECT_EQ(p.at("name"), Value("Ann"));
    EXPECT_EQ(p.at("digits"), Value("12"));  // a text of digits stays a text
    EXPECT_EQ(p.at("half"), Value(2));
    EXPECT_EQ(p.at("huge"), Value("5000000000"));  // kept, not wrapped into another number
    EXPECT_EQ(p.at("flag"), Value("true"));
    // The saved variables must be a JSON object; an array is refused, even an empty one.
    EXPECT_THROW(reader.Init(FOUR_PAGES, Json::array(), {}, 0), std::invalid_argument);
}

TEST(Reader, SavedVariablesSurviveASaveAndReload) {
    Reader first;
    // Covers both kinds: 12 and -5 are numbers, while Ann and 007x are texts. Page 10 of the
    // second table has no actions, so opening it adds nothing and the whole maps can be compared.
    first.Init(Table({Row({{ID, "1"}, {THEN, "gold = 12; name = Ann; code = 007x; n = -5"}})}),
               Json::object(), {}, 0);
    const std::string saved = JSONUtils::ValueToNode(first.GetParameters()).dump();
    Reader second;
    second.Init(FOUR_PAGES, Json::parse(saved), {}, 0);
    EXPECT_EQ(second.GetParameters(), first.GetParameters());
}

TEST(Reader, SavedPositionWithoutAPageToShowReportsTheEnd) {
    Reader reader;
    EventLog log(reader);
    // 15 leads to page 20, whose condition fails because x is missing, and no page follows. The
    // reader reports the end and does not fall back to page 10.
    reader.Init(Table({Row({{ID, "10"}}), Row({{ID, "20"}, {COND, "x = 1"}})}), Json::object(), {},
                15);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"end"}));
    EXPECT_EQ(reader.currentPage(), nullptr);

    LogCapture errors;
    reader.Init(Table({Row({{ID, "10"}}), Row({{ID, "20"}, {THEN, "goto = nowhere"}})}),
                Json::object(), {}, 20);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"end with error"}));
}

TEST(Reader, ChoosingAVariant) {
    Reader reader;
    // All three variants belong to page 1. With b_open restored as 1, A and B are on offer and C
    // is not.
    reader.Init(Table({Row({{ID, "1"}}),
                       Row({{TYPE, "V"}, {THEN, "chose = A; b_open = 0"}, {ELSE, "seen_a = 1"}}),
                       Row({{TYPE, "V"}, {COND, "b_open = 1"}, {ELSE, "skipped_b = 1"}}),
                       Row({{TYPE, "V"}, {COND, "b_open = 2"}, {ELSE, "skipped_c = 1"}}),
                       Row({{ID, "2"}})}),
                Json::parse(R"({"b_open": 1})"), {}, 0);
    reader.AcceptVariant(0);
    // B's condition held before A's actions ran, so its ELSE actions run although A closed it.
    EXPECT_EQ(reader.GetParam<std::string>("chose", ""), "A");
    EXPECT_EQ(reader.GetParam<int32_t>("skipped_b", 0), 1);
    // C was not on offer, so it counts as neither chosen nor passed over and its ELSE actions stay
    // unrun.
    EXPECT_EQ(reader.GetParameters().count("skipped_c"), 0u);
    // The chosen variant runs its THEN actions only; ELSE is for variants that were offered but
    // not taken.
    EXPECT_EQ(reader.GetParameters().count("seen_a"), 0u);
    EXPECT_EQ(reader.currentPage()->id, 1);  // choosing does not turn the page
    // The page has three variants, so the valid indexes are 0 to 2.
    EXPECT_THROW(reader.AcceptVariant(3), std::out_of_range);
}

TEST(Reader, RestartFromAVariantStartsAgainAtTheNextTurn) {
    Reader reader;
    EventLog log(reader);
    reader.Init(Table({Row({{ID, "1"}, {THEN, "visits += 1"}}), Row({{ID, "2"}}),
                       Row({{TYPE, "V"}, {THEN, "restart = 1; kept = yes"}}), Row({{ID, "3"}})}),
                Json::object(), {}, 0);
    reader.Next();
    // Drops the events of the opening and of the turn to page 2, so the next comparison holds only
    // what the choice raises.
    log.Take();
    reader.AcceptVariant(0);
    // The reader consumes restart: this log sees its removal but not its setting. The rest of the
    // cell still runs, so kept is stored.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"removed restart", "kept=yes"}));
    reader.Next();
    EXPECT_EQ(reader.currentPage()->id, 1);
    // A restart goes back to the first page but keeps the variables, so page 1's action raises
    // visits from 1 to 2.
    EXPECT_EQ(reader.GetParam<int32_t>("visits", 0), 2);
    EXPECT_EQ(reader.GetParameters().count("restart"), 0u);
}

TEST(Reader, RestartInAFailingPagesElseActionsRestartsAtOnce) {
    Reader reader;
    reader.Init(
        Table({Row({{ID, "1"}, {COND, "round >= 1"}, {THEN, "shown_first = 1"}}),
               Row({{ID, "2"}, {THEN, "round = 1"}}),
               Row({{ID, "3"}, {COND, "round = 0"}, {ELSE, "restart = 1"}}), Row({{ID, "4"}})}),
        Json::object(), {}, 0);
    ASSERT_NE(reader.currentPage(), nullptr);
    ASSERT_EQ(reader.currentPage()->id, 2);  // page 1 failed: round was missing
    // Page 3 fails and restarts within the turn, which goes on with page 1.
    reader.Next();
    ASSERT_NE(reader.currentPage(), nullptr);
    EXPECT_EQ(reader.currentPage()->id, 1);
    // Page 1's THEN actions ran, which shows that its condition was tested anew with round = 1 and
    // passed.
    EXPECT_EQ(reader.GetParam<int32_t>("shown_first", 0), 1);
}

TEST(Reader, RestartInTheShownPagesActionsStillShowsThatPage) {
    Reader reader;
    // The saved id 2 opens page 2 while done is missing, so its condition passes. Its actions then
    // make that condition false and ask for a restart, but the page is already chosen and stays on
    // show; the restart waits for the next turn.
    reader.Init(Table({Row({{ID, "1"}}),
                       Row({{ID, "2"}, {COND, "done != 1"}, {THEN, "done = 1; restart = 1"}})}),
                Json::object(), {}, 2);
    ASSERT_NE(reader.currentPage(), nullptr);
    EXPECT_EQ(reader.currentPage()->id, 2);
    reader.Next();
    EXPECT_EQ(reader.currentPage()->id, 1);
}

TEST(Reader, EndOfPages) {
    Reader reader;
    EventLog log(reader);
    reader.Init(Table({Row({{ID, "1"}})}), Json::object(), {}, 0);
    reader.Next();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"page 1", "end"}));
    EXPECT_EQ(reader.currentPage(), nullptr);

    LogCapture errors;
    reader.Init(Table({Row({{ID, "1"}}), Row({{ID, "2"}, {THEN, "goto = nowhere"}})}),
                Json::object(), {}, 0);
    reader.Next();
    // Page 2's own action breaks the turn, so no page event is raised for it and the end carries
    // the error flag.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"page 1", "end with error"}));
}

TEST(Reader, ParamsSetAndReset) {
    Reader reader;
    reader.Init(FOUR_PAGES, Json::object(), {}, 0);
    // Attached after Init, so the opening page event is not part of the comparison.
    EventLog log(reader);
    reader.SetParam("emotion", "happy");
    reader.ResetParam("emotion");
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"emotion=happy", "removed emotion"}));
}

TEST(Reader, RaisedErrorsLeaveNoPageAndNoEvent) {
    Reader reader;
    // The condition lacks its right side. Init does not raise for it, since page 1 opens first;
    // the error appears only when a turn reaches page 2.
    reader.Init(Table({Row({{ID, "1"}}), Row({{ID, "2"}, {COND, "x >"}})}), Json::object(), {}, 0);
    EventLog log(reader);
    EXPECT_THROW(reader.Next(), TableError);
    // The page shown before the failed turn is gone as well, so a caller that catches the error
    // must expect a null page.
    EXPECT_EQ(reader.currentPage(), nullptr);
    EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace folio::Reader

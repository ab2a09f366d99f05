/*
 * Drives a Narrative over small in-memory tables and checks which page each turn shows and what
 * the actions leave in the parameters. Rows are built with Row, loaded through Load, and stepped
 * with MoveNext, SetCurrentPage or the Walk helper. A page's condition decides whether it is
 * shown: a shown page runs its THEN actions and a failing one its ELSE actions, and both write to
 * the parameters that later conditions read. Some failures end a turn with a logged message and a
 * read-error flag, while others are thrown, so the tests check the two separately.
 */
#include "story/narrative.h"

#include <gtest/gtest.h>

#include "story/table_error.h"
#include "tests/story/table_builder.h"
#include "tests/support/log_capture.h"

namespace folio::Reader {
namespace {

using namespace folio::testing;

// The identifiers of the pages shown by successive turns, until the walk stops.
std::vector<int32_t> Walk(Narrative& narrative, int maxTurns = 20) {
    std::vector<int32_t> shown;
    // The limit is tested before MoveNext, so a table whose jumps keep showing pages ends after 20
    // ids, and no extra turn runs once the limit is used up.
    while (maxTurns-- > 0 && narrative.MoveNext()) {
        shown.push_back(narrative.GetCurrentPage()->id);
    }
    return shown;
}

Narrative& Load(Narrative& narrative, std::initializer_list<std::string> rows) {
    // The text has no header row: its first row is already a page. The returned reference is the
    // argument itself, not a copy.
    narrative.LoadPages(Table(rows), {});
    return narrative;
}

TEST(Narrative, FailingPagesAreSkippedAndTheirElseActionsRun) {
    Narrative n;
    // x is never set, and a condition on a missing parameter fails here instead of raising. The
    // missing skipped counts as 0 for +=, so one run of the ELSE cell leaves 1.
    Load(n, {Row({{ID, "10"}}), Row({{ID, "20"}, {COND, "x = 1"}, {ELSE, "skipped += 1"}}),
             Row({{ID, "30"}})});
    ASSERT_TRUE(n.MoveNext());
    EXPECT_EQ(n.GetCurrentPage()->id, 10);
    // The first turn stops at page 10, so page 20 has not been tried and its ELSE actions have not
    // run.
    EXPECT_EQ(n.FindParameter("skipped"), nullptr);
    ASSERT_TRUE(n.MoveNext());
    EXPECT_EQ(n.GetCurrentPage()->id, 30);
    EXPECT_EQ(n.GetParameter<int32_t>("skipped", 0), 1);
    EXPECT_FALSE(n.MoveNext());
    EXPECT_EQ(n.GetCurrentPage(), nullptr);  // a turn that found no page gives none
    // Running off the end of the table also makes MoveNext return false; hasReadError is what
    // tells it from a failure.
    EXPECT_FALSE(n.hasReadError());
}

TEST(Narrative, Jumps) {
    // A jump from the shown page's THEN actions takes effect at the next turn.
    Narrative a;
    Load(a, {Row({{ID, "10"}, {THEN, "goto = finale"}}), Row({{ID, "20"}}),
             Row({{ID, "30"}, {LABEL, "finale"}})});
    EXPECT_EQ(Walk(a), (std::vector<int32_t>{10, 30}));

    // A failing page's ELSE jump back goes through the earlier pages again in the same turn.
    Narrative b;
    // Turn 1 shows page 1 with loops missing and sets it to 1. In turns 2 and 3 page 2 fails,
    // jumps to top and page 1 is shown again, raising loops to 2 and then 3. In turn 4 page 1 is
    // not revisited and 3 >= 3 lets page 2 show; turn 5 shows page 3.
    Load(b, {Row({{ID, "1"}, {LABEL, "top"}, {COND, "loops < 3"}, {THEN, "loops += 1"}}),
             Row({{ID, "2"}, {COND, "loops >= 3"}, {ELSE, "goto = top"}}), Row({{ID, "3"}})});
    EXPECT_EQ(Walk(b), (std::vector<int32_t>{1, 1, 1, 2, 3}));

    // The last of several jumps in a cell wins.
    Narrative c;
    // Each goto replaces the one waiting, so x is dropped without page 2 ever being shown.
    Load(c, {Row({{ID, "1"}, {THEN, "goto = x; goto = y"}}), Row({{ID, "2"}, {LABEL, "x"}}),
             Row({{ID, "3"}, {LABEL, "y"}})});
    EXPECT_EQ(Walk(c), (std::vector<int32_t>{1, 3}));
}

TEST(Narrative, MissingLabelIsAReadError) {
    LogCapture log;
    Narrative n;
    // Although a jump takes effect only at the next turn, an unknown label already fails the turn
    // that runs the action, so page 10 is never reported as shown.
    Load(n, {Row({{ID, "10"}, {THEN, "goto = Nowhere"}}), Row({{ID, "20"}})});
    EXPECT_FALSE(n.MoveNext());
    EXPECT_TRUE(n.hasReadError());
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"[Table Error] Label 'Nowhere' not found",
                                                      "[Table Error] Error on page: 10"}));
    EXPECT_FALSE(n.MoveNext());  // refuses to move until a reset
    n.Reset(false);
    EXPECT_FALSE(n.hasReadError());
    // -1 is the position before the first page, from which the next turn would start at index 0.
    EXPECT_EQ(n.pageIndex(), -1);
}

TEST(Narrative, FailingPagesJumpingInACycleEndTheTurnInsteadOfHanging) {
    LogCapture log;
    Narrative n;
    // After page 1, pages 2 and 3 both fail because x is missing, and each sends the turn to the
    // other. No page can be shown, so the turn itself has to give up.
    Load(n, {Row({{ID, "1"}}), Row({{ID, "2"}, {LABEL, "a"}, {COND, "x = 1"}, {ELSE, "goto = b"}}),
             Row({{ID, "3"}, {LABEL, "b"}, {COND, "x = 1"}, {ELSE, "goto = a"}})});
    ASSERT_TRUE(n.MoveNext());
    EXPECT_FALSE(n.MoveNext());
    EXPECT_TRUE(n.hasReadError());
    auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    // Only the start of the message is compared, which leaves open on which of the two pages the
    // turn stops.
    EXPECT_EQ(errors[0].rfind("[Table Error] Turn stopped on page ", 0), 0u) << errors[0];
}

TEST(Narrative, RaisedErrorsPropagateAndTheNextTurnStartsAfterTheFailingPage) {
    Narrative n;
    Load(n, {Row({{ID, "1"}, {THEN, "a = 1; b += 1; c = 1"}}), Row({{ID, "2"}})});
    // Adding 1 to a text raises. Actions in a cell run from left to right, so a is already stored,
    // while c comes after the failing action and is never reached.
    n.SetParameter("b", "not a number");
    EXPECT_THROW(n.MoveNext(), TableError);
    EXPECT_EQ(n.GetParameter<int32_t>("a", 0), 1);  // what ran keeps its effect
    EXPECT_EQ(n.FindParameter("c"), nullptr);
    // The failing page counts as passed: the next turn goes on to page 2 and does not run page 1's
    // actions a second time.
    ASSERT_TRUE(n.MoveNext());
    EXPECT_EQ(n.GetCurrentPage()->id, 2);
}

TEST(Narrative, SetCurrentPage) {
    Narrative n;
    Load(n, {Row({{ID, "10"}}), Row({{ID, "20"}, {THEN, "visits += 1"}}), Row({{ID, "30"}})});
    struct Case {
        int32_t id;
        int32_t shown;
    };
    // An id with no page of its own leads to the next higher id, so 25 gives 30. An id above the
    // last page falls back to the first, so 40 gives 10, as do ids below the first page. The cases
    // share one narrative, and only the call with 20 lands on page 20, which is why visits ends at
    // 1.
    for (Case c : {Case{25, 30}, Case{40, 10}, Case{20, 20}, Case{5, 10}, Case{-1, 10}}) {
        n.SetCurrentPage(c.id);
        ASSERT_NE(n.GetCurrentPage(), nullptr) << c.id;
        EXPECT_EQ(n.GetCurrentPage()->id, c.shown) << c.id;
    }
    EXPECT_EQ(n.GetParameter<int32_t>("visits", 0), 1);  // page 20's THEN actions ran again
}

TEST(Narrative, PageParametersPersistUntilChanged) {
    Narrative n;
    // Column texts are stored in lower case, so Forest is announced as forest and Main as main.
    Load(n, {Row({{ID, "1"},
                  {BG_IMG, "Forest"},
                  {VIEW, "Main"},
                  {THEN, "bg:img = cave; bg:sound = rain"}}),
             Row({{ID, "2"}}), Row({{ID, "3"}, {BG_IMG, "city"}, {BG_EFFECT, "snow"}})});
    std::vector<std::string> changes;
    n.onParamChange.Add([&](std::string_view key, const Value& value) {
        changes.push_back(std::string(key) + "=" + ValueText(value));
    });
    ASSERT_TRUE(n.MoveNext());
    // The page's columns are stored after its actions, so they win.
    EXPECT_EQ(changes, (std::vector<std::string>{"bg:img=cave", "bg:sound=rain", "bg:img=forest",
                                                 "view:handler=main"}));
    EXPECT_EQ(n.bgImage(), "forest");
    // Page 2 leaves its background and view cells empty. An empty cell means no change, not a
    // cleared value, so the picture, sound and view of page 1 stay.
    ASSERT_TRUE(n.MoveNext());
    EXPECT_EQ(n.bgImage(), "forest");
    EXPECT_EQ(n.bgSound(), "rain");
    EXPECT_EQ(n.view(), "main");
    ASSERT_TRUE(n.MoveNext());
    EXPECT_EQ(n.bgImage(), "city");
    EXPECT_EQ(n.bgEffect(), "snow");
    EXPECT_EQ(n.bgAnim(), "");
    // A number stored under a background key is read back as text, while a key that was never set
    // reads as an empty text.
    n.SetParameter("bg:anim", 7);
    EXPECT_EQ(n.bgAnim(), "7");
}

TEST(Narrative, TypedValueGoesToTheWaitingVariableAndLapsesAtTheNextTurn) {
    Narrative n;
    Load(n, {Row({{ID, "1"}, {TYPE, "F"}, {THEN, "name = {value}"}}), Row({{ID, "2"}}),
             Row({{ID, "3"}, {TYPE, "F"}, {THEN, "pet = {value}"}}), Row({{ID, "4"}})});
    // With no variable waiting, the typed value is dropped and creates no parameter.
    n.SetExpectedValue("ignored");  // nothing waits yet
    EXPECT_TRUE(n.GetParameters().empty());
    ASSERT_TRUE(n.MoveNext());
    // Assigning {value} on a page of type F stores nothing yet; it only notes the name that the
    // next typed value will be stored under.
    EXPECT_EQ(n.variableExpectingValue(), "name");
    n.SetExpectedValue("Ann");
    EXPECT_EQ(n.GetParameter<std::string>("name", ""), "Ann");
    EXPECT_EQ(n.variableExpectingValue(), std::nullopt);
    ASSERT_TRUE(n.MoveNext());
    ASSERT_TRUE(n.MoveNext());
    EXPECT_EQ(n.variableExpectingValue(), "pet");
    // Turning to page 4 with pet unanswered cancels the request, so Rex has nowhere to go and pet
    // is never created.
    ASSERT_TRUE(n.MoveNext());
    n.SetExpectedValue("Rex");
    EXPECT_EQ(n.FindParameter("pet"), nullptr);
}

TEST(Narrative, FilterVariants) {
    Narrative n;
    // Type V rows have no id and belong to the page above them. They are not entries of pages(),
    // which is why pages()[1] further down is the page with id 2.
    Load(n, {Row({{ID, "1"}}), Row({{TYPE, "V"}, {COND, "x = 1"}, {TEXT, "A"}}),
             Row({{TYPE, "V"}, {COND, "x = 2"}, {TEXT, "B"}}), Row({{TYPE, "V"}, {TEXT, "C"}}),
             Row({{ID, "2"}})});
    n.SetParameter("x", 1);
    std::vector<VariantChoice> offered;
    n.FilterVariants(n.pages()[0], offered);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].first, 0);
    EXPECT_EQ(offered[0].second->text, "A");
    // The index is the place among all variants of the page, not among those offered. With x = 1,
    // B is left out, yet C, which has no condition, keeps index 2.
    EXPECT_EQ(offered[1].first, 2);
    offered.clear();
    n.FilterVariants(n.pages()[1], offered);
    EXPECT_TRUE(offered.empty());
}

TEST(Narrative, ParameterEvents) {
    Narrative n;
    std::vector<std::string> events;
    n.onParamChange.Add(
        [&](std::string_view key, const Value&) { events.push_back("set " + std::string(key)); });
    n.onParamRemoved.Add(
        [&](std::string_view key) { events.push_back("removed " + std::string(key)); });
    n.SetParameter("a", 1);
    n.SetParameter("a", 1);  // the same value still announces
    n.RemoveParameter("a");
    n.RemoveParameter("a");  // absent: no event
    n.SetParameter("b", "x");
    n.Reset(true);  // clears without events
    EXPECT_EQ(events, (std::vector<std::string>{"set a", "set a", "removed a", "set b"}));
    EXPECT_TRUE(n.GetParameters().empty());
    n.SetParameter("c", "t");
    EXPECT_EQ(n.GetParameter<std::string>("c", ""), "t");
    // The default covers only an absent key. A value of another kind raises, so a text is never
    // silently read as 0.
    EXPECT_THROW(n.GetParameter<int32_t>("c", 0), Expressions::ParameterTypeError);
}

TEST(Narrative, ListenersMayRemoveTheKeyBeingAnnouncedAndReenterTheNarrative) {
    Narrative n;
    Load(n, {Row({{ID, "1"}, {THEN, "restart = 1; after = 2"}}),
             Row({{TYPE, "V"}, {COND, "after = 2"}})});
    std::vector<std::string> seen;
    // This listener erases the entry while it is being announced. The key and value handed to the
    // next listener must stay valid after that, or restart=1 could not be recorded below.
    n.onParamChange.Add([&](std::string_view key, const Value&) {
        if (key == "restart") {
            n.RemoveParameter(key);
        }
        if (key == "after") {
            std::vector<VariantChoice> offered;  // evaluates conditions in the middle of an action
            // The parameter is stored before it is announced, so the variant's condition after = 2
            // already holds here and one variant is offered.
            n.FilterVariants(n.pages()[0], offered);
            seen.push_back("offered " + std::to_string(offered.size()));
        }
    });
    n.onParamChange.Add([&](std::string_view key, const Value& value) {
        seen.push_back(std::string(key) + "=" + ValueText(value));  // runs after the removal
    });
    ASSERT_TRUE(n.MoveNext());
    EXPECT_EQ(seen, (std::vector<std::string>{"restart=1", "offered 1", "after=2"}));
    EXPECT_EQ(n.FindParameter("restart"), nullptr);
}

TEST(Narrative, DisposeDropsEverything) {
    Narrative n;
    Load(n, {Row({{ID, "1"}, {LABEL, "a"}})});
    n.SetParameter("x", 1);
    // Without pages a turn just returns false, so a disposed narrative can still be asked to move.
    n.Dispose();
    EXPECT_TRUE(n.pages().empty());
    EXPECT_TRUE(n.gotoLabels().empty());
    EXPECT_TRUE(n.GetParameters().empty());
    EXPECT_FALSE(n.MoveNext());
}

}  // namespace
}  // namespace folio::Reader

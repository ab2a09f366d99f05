/*
 * Runs action cells from the story tables and compares what they leave behind. RunActions() parses
 * a whole cell into statements, executes them against a recording context, and returns the
 * variables, jumps, waits and any table error. Because parsing ends before anything runs, a syntax
 * error leaves the variables as they were. The last test covers the pool of reusable collections.
 */
#include <gtest/gtest.h>

#include <climits>

#include "story/collection_cache.h"
#include "story/expressions/action_expression_parser.h"
#include "story/table_error.h"
#include "tests/story/recording_context.h"

namespace folio::Reader::Expressions::Parser {
namespace {

using Vars = std::map<std::string, Value, std::less<>>;

// An empty `error` means the cell parsed and ran to its end; the other fields are filled in either
// case.
struct Outcome {
    Vars vars;
    std::vector<std::string> jumps;
    std::vector<std::string> waits;
    std::string error;
};

// Parses the whole cell, then runs its statements in order, as a page's actions run.
Outcome RunActions(const std::string& actions, const Vars& vars = {}) {
    testing::RecordingContext context;
    context.values = vars;
    ExpressionScratch scratch;
    Outcome outcome;
    try {
        // Holds plain pointers that nothing here deletes. The scratch passed to the parser is
        // declared outside the block, so it stays alive while the statements run.
        std::vector<Statement*> body;
        ActionExpressionParser::Parse(scratch, body, actions);
        for (Statement* statement : body) {
            statement->Execute(context);
        }
    } catch (const TableError& e) {
        // Only a TableError becomes part of the outcome; any other exception escapes and fails the
        // test.
        outcome.error = e.what();
    }
    outcome.vars = context.values;
    outcome.jumps = context.jumps;
    outcome.waits = context.waits;
    return outcome;
}

TEST(Action, Assignments) {
    // Whole numbers are stored as numbers, so "05" becomes 5, while "5 apples" stays text. In "x =
    // y = 3" the second '=' begins a new statement, giving x the word "y" and y the number 3. A
    // space inside "+ =" breaks the operator, and the plus ends up in the name.
    struct Case {
        std::string actions;
        Vars before;
        Vars after;
    };
    // A missing variable counts as 0, so "gold -= 3" gives -3. Division truncates toward zero (7 /
    // -2 is -3), and dividing by 0 gives 0. Overflow wraps: INT_MAX + 1 is INT_MIN, INT_MAX * 2 is
    // -2, and INT_MIN / -1 stays INT_MIN. Plain int arithmetic would leave these overflows
    // undefined.
    const Case cases[] = {
        {"gold += 5; seen = yes", {}, {{"gold", 5}, {"seen", "yes"}}},
        {"gold += 5\nseen = yes", {{"gold", 1}}, {{"gold", 6}, {"seen", "yes"}}},
        {"x = -5", {}, {{"x", -5}}},
        {"x = +5", {}, {{"x", 5}}},
        {"x = 05", {}, {{"x", 5}}},
        {"x = 5 apples", {}, {{"x", "5 apples"}}},
        {"x =   ;", {}, {{"x", ""}}},
        {"x = y = 3", {}, {{"x", "y"}, {"y", 3}}},
        {"x + = 5", {}, {{"x +", 5}}},
        {"x++", {{"x", 1}}, {{"x", 2}}},
        {"x--", {}, {{"x", -1}}},
        {"x++", {{"x", " 7 "}}, {{"x", 8}}},
        {"gold *= 2", {{"gold", 4}}, {{"gold", 8}}},
        {"gold /= 0", {{"gold", 4}}, {{"gold", 0}}},
        {"gold /= -2", {{"gold", 7}}, {{"gold", -3}}},
        {"gold -= 3", {}, {{"gold", -3}}},
        {"g += 1", {{"g", INT_MAX}}, {{"g", INT_MIN}}},
        {"g *= 2", {{"g", INT_MAX}}, {{"g", -2}}},
        {"g /= -1", {{"g", INT_MIN}}, {{"g", INT_MIN}}},
        {"a = 1; b = ; c = 2", {}, {{"a", 1}, {"b", ""}, {"c", 2}}},
        {"just some text", {{"k", 1}}, {{"k", 1}}},
        {"bg:img = Forest", {}, {{"bg:img", "Forest"}}},
        {"the-name = a-b", {}, {{"the-name", "a-b"}}},
    };
    for (const Case& c : cases) {
        Outcome outcome = RunActions(c.actions, c.before);
        EXPECT_EQ(outcome.error, "") << c.actions;
        // The whole map is compared, so a stray variable fails the case as well.
        EXPECT_EQ(outcome.vars, c.after) << c.actions;
    }
}

TEST(Action, JumpsAndTypedValues) {
    // The keyword matches in either case, and the spaces around the label are trimmed.
    Outcome jump = RunActions("GOTO = Finale; x = 1; goto =  Other ");
    EXPECT_EQ(jump.jumps, (std::vector<std::string>{"Finale", "Other"}));
    EXPECT_EQ(jump.vars, (Vars{{"x", 1}}));  // statements after a jump still run

    // The marker, also in either case, makes the context wait for a value for that name.
    EXPECT_EQ(RunActions("name = {VALUE}").waits, (std::vector<std::string>{"name"}));
    EXPECT_EQ(RunActions(" name = {value} ").waits, (std::vector<std::string>{"name"}));
    // The jump keyword wins over the value marker.
    EXPECT_EQ(RunActions("goto = {value}").jumps, (std::vector<std::string>{"{value}"}));
}

TEST(Action, Errors) {
    struct Case {
        std::string actions;
        Vars before;
        std::string error;
        Vars after;
    };
    // "x =" at the end of a cell is an error, although "x =   ;" stores an empty text. In "x = 1;
    // y = 2; x +=" the last statement fails to parse, so the first two never run. A jump is
    // stricter than an assignment: "goto = ;" is refused because a label cannot be empty.
    const Case cases[] = {
        {"++x", {}, "[Table Error] No suitable left operand for '++' operation", {}},
        {"x =", {}, "[Table Error] No suitable right operand for '=' operation", {}},
        {"x = 1; y = 2; x +=",
         {},
         "[Table Error] No suitable right operand for '+=' operation",
         {}},
        {"gold += many", {}, "[Table Error] No suitable right operand for '+=' operation", {}},
        {"x = = 1", {}, "[Table Error] Variable name cannot be empty", {}},
        {"a = 1; = 2", {}, "[Table Error] Variable name cannot be empty", {}},
        {"goto = ;", {}, "[Table Error] Label name cannot be empty", {}},
        {" = {value}", {}, "[Table Error] Variable name cannot be empty", {}},
        // A failure while running keeps what already ran and stops the rest.
        {"x = 1; gold += 1; y = 2",
         {{"gold", "abc"}},
         "[Table Error] Variable 'gold' is not a number",
         {{"gold", "abc"}, {"x", 1}}},
    };
    for (const Case& c : cases) {
        Outcome outcome = RunActions(c.actions, c.before);
        EXPECT_EQ(outcome.error, c.error) << c.actions;
        EXPECT_EQ(outcome.vars, c.after) << c.actions;
    }
}

TEST(CollectionCache, ReusesReleasedCollections) {
    std::vector<int>* first = nullptr;
    {
        auto list = CollectionCache::GetList<int>();
        // Leaves something in the list, so that finding it empty later proves it was cleared.
        list->push_back(1);
        // Outlives the block that gives the list back, so the pointer is only compared and never
        // followed.
        first = &*list;
    }
    auto again = CollectionCache::GetList<int>();
    EXPECT_EQ(&*again, first);
    EXPECT_TRUE(again->empty());
    // `again` still holds the pooled list, so this call has to supply a different one, filled from
    // the given values.
    auto copy = CollectionCache::GetList<int>(std::vector<int>{1, 2, 3});
    EXPECT_EQ(*copy, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace folio::Reader::Expressions::Parser

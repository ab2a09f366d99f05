/*
 * Runs condition strings through the parser and the expression it yields, and compares each
 * outcome with an expected string. Every test is a table of cases handed to Check, which passes
 * each one to Evaluate. A boolean result and a raised TableError both come back from Evaluate as
 * text, so true, false and failing conditions share one table. Cases cannot affect each other,
 * because each evaluation builds its own context and scratch.
 */
#include <gtest/gtest.h>

#include <climits>
#include <variant>

#include "story/expressions/logic_expression_parser.h"
#include "story/table_error.h"
#include "tests/story/recording_context.h"

namespace folio::Reader::Expressions::Parser {
namespace {

using Vars = std::map<std::string, Value, std::less<>>;

// The result of a condition: "true", "false", or the raised message.
std::string Evaluate(const std::string& condition, const Vars& vars) {
    testing::RecordingContext context;
    context.values = vars;
    // Declared outside the try block, so the scratch outlives whatever Parse returns for the whole
    // Execute call.
    ExpressionScratch scratch;
    try {
        // Parse and Execute share one try block, so a message can come from either stage: "a = 1)"
        // fails on its text alone, while "gold >= 10" fails only when gold holds "abc".
        return LogicExpressionParser::Parse(scratch, condition)->Execute(context) ? "true"
                                                                                  : "false";
    } catch (const TableError& e) {
        // Only TableError becomes a result. Another exception type leaves Evaluate and fails the
        // whole test.
        return e.what();
    }
}

struct Case {
    std::string condition;
    // An empty map means the condition reads variables that were never set, which is a case of its
    // own and not an error.
    Vars vars;
    std::string expected;
};

void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // EXPECT lets the remaining cases run after a mismatch. The condition is printed because
        // all cases fail on this same line.
        EXPECT_EQ(Evaluate(c.condition, c.vars), c.expected) << "condition: " << c.condition;
    }
}

// Ordering operators work on numbers, so " 15 " passes ">= 10" and "abc" raises. Equality works on
// text: "x = 5" is false for "05", yet true for the number 5 and for "5". An unset variable raises
// nothing here: it is not >= 10, not equal to 5, and therefore passes "x != 5".
TEST(Condition, Comparisons) {
    Check({
        {"gold >= 10", {{"gold", 12}}, "true"},
        {"gold >= 10", {}, "false"},
        {"gold >= 10", {{"gold", " 15 "}}, "true"},
        {"gold >= 10", {{"gold", "abc"}}, "[Table Error] Variable 'gold' is not a number"},
        {"gold < 10", {{"gold", -4}}, "true"},
        {"gold <= 10", {{"gold", 10}}, "true"},
        {"gold > 10", {{"gold", 10}}, "false"},
        {"x != 5", {}, "true"},
        {"x = 5", {{"x", 5}}, "true"},
        {"x = 5", {{"x", "5"}}, "true"},
        {"x = 05", {{"x", "05"}}, "true"},
        {"x = 5", {{"x", "05"}}, "false"},
        {"x = 5", {}, "false"},
        {"name = Tom", {{"name", "tom"}}, "false"},  // case-sensitive
        {"SCORE > 5", {{"SCORE", 6}}, "true"},
        {"ORDER = x", {{"ORDER", "x"}}, "true"},
        {"color = red", {{"color", "red"}}, "true"},
        {"\xD0\xB8\xD0\xBC\xD1\x8F = \xD0\x90\xD0\xBD\xD1\x8F",
         {{"\xD0\xB8\xD0\xBC\xD1\x8F", "\xD0\x90\xD0\xBD\xD1\x8F"}},
         "true"},
    });
}

TEST(Condition, LogicWordsAndGroups) {
    // A logic word joins two comparisons only when both sides have an operator; otherwise it stays
    // in the name or value, as in "Tom and Jerry". With several candidates between two operators
    // the last one splits, even inside a word: "a = 1 and x_and_y = 2" compares a with "1 and x_"
    // and _y with 2. "and" binds tighter than "or": with a = 1 alone, "a = 1 or b = 2 and c = 3"
    // is true, where plain left-to-right reading would give false.
    Check({
        {"name = Tom and Jerry", {{"name", "Tom and Jerry"}}, "true"},
        {"name = Tom and Jerry", {{"name", "Tom"}}, "false"},
        {"(name = Tom and Jerry)", {{"name", "Tom and Jerry"}}, "true"},
        {"a = 1 and b = 2 or c = 3", {{"c", 3}}, "true"},
        {"a = 1 and b = 2 or c = 3", {{"a", 1}}, "false"},
        {"a = 1 or b = 2 and c = 3", {{"a", 1}}, "true"},
        {"a = 1 or b = 2 and c = 3", {{"b", 2}}, "false"},
        {"(a = 1 or b = 2) and c = 3", {{"a", 1}}, "false"},
        {"(a = 1 or b = 2) and c = 3", {{"a", 1}, {"c", 3}}, "true"},
        {"((a = 1))", {{"a", 1}}, "true"},
        {"a = 1 AND b = 2", {{"a", 1}, {"b", 2}}, "true"},
        {"a = 1 And b = 2", {{"a", 1}}, "false"},
        {"a = 1 Or b = 2", {{"b", 2}}, "true"},
        {"x_and_y = 1", {{"x_and_y", 1}}, "true"},
        {"x_AND_y = 1", {{"x_and_y", 1}}, "true"},  // a glued word comes back lower case
        {"a = 1 and x_and_y = 2", {{"a", "1 and x_"}, {"_y", 2}}, "true"},
        {"a = 1 and(b = 2)", {{"a", 1}, {"b", 2}}, "true"},
        {"(b = 2) and a = 1", {{"a", 1}, {"b", 2}}, "true"},
        {"(a = 1)or(b = 2)", {{"b", 2}}, "true"},
        {"and x = 1", {{"and x", 1}}, "true"},
        {"x = 1 and", {{"x", "1 and"}}, "true"},
        {"x = rock and roll or y = 1", {{"x", "rock and roll"}}, "true"},
    });
}

TEST(Condition, Errors) {
    // Spacing decides this one: "a = 1 and (b = 2)" raises it, while "a = 1 and(b = 2)" in the
    // test above is true.
    const std::string notCombined =
        "[Table Error] The results of some operations were not combined";
    // Most cases set no variables because the text itself is at fault. The parentheses message
    // carries the number still open, 2 for "((a = 1". One case is no error: in "x = 1 and and y =
    // 2" the second "and" joins and the first stays in the value "1 and".
    Check({
        {"a = 1 and (b = 2)", {}, notCombined},
        {"a = 1 or (b = 2 and c = 3)", {}, notCombined},
        {"a = 1 b = 2", {}, notCombined},
        {"a",
         {},
         "[Table Error] Unexpected token 'Text' was encountered while waiting for a logical "
         "operation"},
        {"(a = 1", {}, "[Table Error] Missing closing parentheses (1)"},
        {"((a = 1", {}, "[Table Error] Missing closing parentheses (2)"},
        {"= 5", {}, "[Table Error] No suitable left operand for '=' operation"},
        {"x =", {}, "[Table Error] No suitable right operand for '=' operation"},
        {"(a = 1) and", {}, "[Table Error] No suitable right operand for 'and' operation"},
        {"and (a = 1)",
         {},
         "[Table Error] Unexpected token 'Text' was encountered while waiting for a logical "
         "operation"},
        {"x = 1 and and y = 2", {{"x", "1 and"}, {"y", 2}}, "true"},
        {"x > abc", {}, "[Table Error] ' abc' cannot be converted to a number"},
        {" = 1", {}, "[Table Error] No suitable left operand for '=' operation"},
        {"(a = 1) and ( = 2)", {}, "[Table Error] No suitable left operand for '=' operation"},
        {"  = 1 and b = 2", {}, "[Table Error] No suitable left operand for '=' operation"},
        {"a = 1)", {}, "[Table Error] Unmatched closing parenthesis"},
        {"()", {}, "[Table Error] Empty parentheses group '()'"},
        {"a = 1 or ()", {}, "[Table Error] Empty parentheses group '()'"},
        // Both sides are evaluated: a failure on the right surfaces though the left decides.
        {"a = 1 or b > 2", {{"a", 1}, {"b", "x"}}, "[Table Error] Variable 'b' is not a number"},
    });
}

}  // namespace
}  // namespace folio::Reader::Expressions::Parser

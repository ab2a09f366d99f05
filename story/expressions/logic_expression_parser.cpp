/*
 * Compiles a condition into a tree of BoolExpression nodes. Tokenize cuts the text into tokens
 * whose characters sit in the scratch builder, and Parse walks them, calling ProcessGroup at each
 * closing parenthesis so that inner groups are built before the outer ones that refer to them.
 * ProcessGroup decides which logic words are operators, turns comparisons into nodes and folds
 * them into one result. Tokens address the builder by offset, so it may grow between steps, while
 * the finished nodes keep their texts in the arena.
 */
#include "story/expressions/logic_expression_parser.h"

#include "core/text.h"
#include "story/collection_cache.h"
#include "story/table_error.h"

namespace folio::Reader::Expressions::Parser {
namespace {

// `lower` must be a lowercase ASCII letter, since its capital is found by subtracting 32. An index
// past the end is simply no match, so callers can look ahead freely.
bool IsLetter(std::string_view str, size_t index, char lower) {
    return index < str.size() && (str[index] == lower || str[index] == lower - 32);
}

}  // namespace

// The end of the text counts as a word boundary. Whole characters are decoded rather than single
// bytes, so a letter outside ASCII also prevents a match.
bool LogicExpressionParser::IsNotSymbol(std::string_view str, size_t index) {
    if (index >= str.size()) {
        return true;
    }
    return !text::IsLetterOrDigit(text::DecodeAt(str, index).value);
}

bool LogicExpressionParser::IsNotSymbolBefore(std::string_view str, size_t index) {
    if (index == 0) {
        return true;
    }
    return !text::IsLetterOrDigit(text::DecodeBefore(str, index).value);
}

void LogicExpressionParser::Tokenize(std::string& sb, std::string_view expression,
                                     std::vector<Token>& tokens) {
    sb.clear();
    size_t textStart = 0;
    size_t i = 0;
    while (i < expression.size()) {
        char c = expression[i];
        switch (c) {
            case '!':
                // A `!` without `=` falls through and stays ordinary text.
                if (HasChar(expression, i + 1, '=')) {
                    AddToken(sb, textStart, tokens, TokenType::Comparison, "!=");
                    i += 2;
                    continue;
                }
                break;
            case '(':
                AddToken(sb, textStart, tokens, TokenType::GroupStart, {});
                ++i;
                continue;
            case ')':
                AddToken(sb, textStart, tokens, TokenType::GroupEnd, {});
                ++i;
                continue;
            case '<':
            case '>': {
                // Looking ahead first keeps `>=` from being split into `>` and `=`.
                bool orEquals = HasChar(expression, i + 1, '=');
                std::string_view op = c == '<' ? (orEquals ? "<=" : "<") : (orEquals ? ">=" : ">");
                AddToken(sb, textStart, tokens, TokenType::Comparison, op);
                i += orEquals ? 2 : 1;
                continue;
            }
            case '=':
                // Only one character is taken, so `a == b` yields two comparison tokens and later
                // fails for want of a right operand.
                AddToken(sb, textStart, tokens, TokenType::Comparison, "=");
                ++i;
                continue;
            case 'a':
            case 'A':
                // Both neighbours must be non-alphanumeric, so `band` and `android` stay text. Any
                // capitalisation matches, but the token is given the lowercase word that the fold
                // passes compare with.
                if (IsNotSymbolBefore(expression, i) && IsNotSymbol(expression, i + 3) &&
                    IsLetter(expression, i + 1, 'n') && IsLetter(expression, i + 2, 'd')) {
                    AddToken(sb, textStart, tokens, TokenType::LogicWord, "and");
                    i += 3;
                    continue;
                }
                break;
            case 'o':
            case 'O':
                if (IsNotSymbolBefore(expression, i) && IsNotSymbol(expression, i + 2) &&
                    IsLetter(expression, i + 1, 'r')) {
                    AddToken(sb, textStart, tokens, TokenType::LogicWord, "or");
                    i += 2;
                    continue;
                }
                break;
            default:
                break;
        }
        sb.push_back(c);
        ++i;
    }
    // Text after the last operator has no following token to close it, so it is added here.
    TryAddTextToken(sb, textStart, tokens);
}

BoolExpression* LogicExpressionParser::Parse(ExpressionScratch& scratch,
                                             std::string_view expression) {
    auto tokens = CollectionCache::GetList<Token>();
    Tokenize(scratch.text, expression, *tokens);

    auto openIndexes = CollectionCache::GetStack<int32_t>();
    auto subStarts = CollectionCache::GetStack<int32_t>();
    auto subGroups = CollectionCache::GetList<SubGroupInfo>();
    // Index in subGroups where the finished sub-groups of the current level begin. Entries before
    // it belong to enclosing levels and must not be consumed yet.
    int32_t subStart = 0;
    const auto count = static_cast<int32_t>(tokens->size());
    for (int32_t i = 0; i < count; ++i) {
        TokenType type = (*tokens)[static_cast<size_t>(i)].type;
        if (type == TokenType::GroupStart) {
            openIndexes->push_back(i);
            // The outer level's start is saved and the new level starts at the end of the list. In
            // `(a=1) and ((b=2) or (c=3))` the second outer parenthesis starts at 1, so its
            // ProcessGroup call takes entries 1 and 2 and leaves entry 0 for the top level.
            subStarts->push_back(subStart);
            subStart = static_cast<int32_t>(subGroups->size());
        } else if (type == TokenType::GroupEnd) {
            if (openIndexes->empty()) {
                throw TableError("Unmatched closing parenthesis");
            }
            int32_t open = openIndexes->back();
            openIndexes->pop_back();
            BoolExpression* group =
                ProcessGroup(scratch, *tokens, *subGroups, open + 1, i - 1, subStart, true);
            // The parent's start must be back in place before the finished group is appended, as
            // the group now counts among the parent's sub-groups. Storing i, the closing
            // parenthesis, lets the parent jump over the whole range.
            subStart = subStarts->back();
            subStarts->pop_back();
            subGroups->push_back({i, group});
        }
    }
    if (!openIndexes->empty()) {
        throw TableError("Missing closing parentheses (" + std::to_string(openIndexes->size()) +
                         ")");
    }
    // Every group is closed here, so the remaining sub-groups belong to the top level and start at
    // 0. An empty condition passes the range 0 to -1, which runs no loop and ends in the "no
    // comparison" error.
    return ProcessGroup(scratch, *tokens, *subGroups, 0, count - 1, 0, false);
}

// Joins the logic word at `index`, and a text right after it, to the text that ends the group. In
// `x = salt and pepper` nothing compares `pepper`, so the right operand becomes `salt and pepper`.
// Only the group's copy of the token changes; `tokens` stays as it was.
void LogicExpressionParser::StickText(std::string& sb, std::vector<Token>& group,
                                      const std::vector<Token>& tokens, int32_t& index,
                                      int32_t endIndex) {
    const Token& word = tokens[static_cast<size_t>(index)];
    const bool hasNextText =
        index + 1 <= endIndex && tokens[static_cast<size_t>(index) + 1].type == TokenType::Text;
    Token* target = nullptr;
    if (!group.empty() && group.back().type == TokenType::Text) {
        target = &group.back();
        // Extend the text in place when it ends the builder; otherwise move a copy there.
        if (target->offset + target->length != sb.size()) {
            // A token is one contiguous range, so it can grow only at the end of the builder. With
            // offset 3 and length 6 in a builder of 20 bytes, the copy starts at 20 and the word
            // follows at 26.
            size_t offset = sb.size();
            sb.append(sb, target->offset, target->length);
            target->offset = static_cast<uint32_t>(offset);
        }
    } else {
        // There is no text to extend at the start of a group or after an operator, so an empty
        // token is opened at the builder's end. This is how `and` becomes the operand in `x =
        // and`.
        group.emplace_back(TokenType::Text, sb.size(), 0);
        target = &group.back();
    }
    sb.append(sb, word.offset, word.length);
    target->length += word.length;
    if (hasNextText) {
        const Token& next = tokens[static_cast<size_t>(index) + 1];
        sb.append(sb, next.offset, next.length);
        target->length += next.length;
        // `index` is the caller's loop variable; moving it on keeps the swallowed text from being
        // added a second time.
        ++index;
    }
}

// Builds the node for the tokens from startIndex to endIndex, both inclusive and without the
// enclosing parentheses. Its sub-groups must already be in subGroupsInfo from subStartIndex on, in
// left-to-right order. isGroup only selects the message for an empty range.
BoolExpression* LogicExpressionParser::ProcessGroup(ExpressionScratch& scratch,
                                                    const std::vector<Token>& tokens,
                                                    std::vector<SubGroupInfo>& subGroupsInfo,
                                                    int32_t startIndex, int32_t endIndex,
                                                    int32_t subStartIndex, bool isGroup) {
    std::string& sb = scratch.text;
    auto at = [&tokens](int32_t i) -> const Token& { return tokens[static_cast<size_t>(i)]; };

    // Pass 1: this group's own tokens, sub-groups standing as a GroupStart/GroupEnd pair.
    auto group = CollectionCache::GetList<Token>();
    int32_t n = subStartIndex;
    for (int32_t i = startIndex; i <= endIndex; ++i) {
        const Token& token = at(i);
        switch (token.type) {
            case TokenType::Text:
                // Dropping blank text keeps it from passing as an operand: `x = ` followed by
                // nothing is an error, not a comparison with an empty text.
                if (!text::IsBlank(token.Value(sb))) {
                    group->push_back(token);
                }
                break;
            case TokenType::GroupStart:
                group->emplace_back(TokenType::GroupStart);
                group->emplace_back(TokenType::GroupEnd);
                // Jumps to the closing parenthesis: for a group spanning tokens 4 to 8, i becomes
                // 8 and the loop goes on at 9.
                i = subGroupsInfo[static_cast<size_t>(n)].endIndex;
                ++n;
                break;
            case TokenType::LogicWord: {
                bool isOperator = false;
                // A word is an operator after a group, directly before one, or between a complete
                // comparison and the start of another. In `a = 1 and b = 2`, `= 1` precedes the
                // word and `b =` follows it. The look back uses the group, where earlier words are
                // already glued in, and the look ahead uses the raw tokens.
                if (!group->empty()) {
                    const Token& last = group->back();
                    isOperator = last.type == TokenType::GroupEnd ||
                                 (i + 1 <= endIndex && at(i + 1).type == TokenType::GroupStart) ||
                                 (last.type == TokenType::Text && group->size() >= 2 &&
                                  (*group)[group->size() - 2].type == TokenType::Comparison &&
                                  i + 2 <= endIndex && at(i + 1).type == TokenType::Text &&
                                  at(i + 2).type == TokenType::Comparison);
                }
                if (isOperator) {
                    group->push_back(token);
                } else {
                    StickText(sb, *group, tokens, i, endIndex);
                }
                break;
            }
            default:
                group->push_back(token);
                break;
        }
    }

    // Pass 2: comparisons become results; slots hold -1 for a result, else a token index.
    auto results = CollectionCache::GetList<BoolExpression*>();
    auto slots = CollectionCache::GetList<int32_t>();
    // The builder no longer grows from here on, so the views taken from it by Value stay valid
    // through the remaining passes.
    const auto& g = *group;
    size_t consumedSubGroups = 0;
    for (size_t j = 0; j < g.size(); ++j) {
        const Token& token = g[j];
        if (token.type == TokenType::GroupStart) {
            results->push_back(
                subGroupsInfo[static_cast<size_t>(subStartIndex) + consumedSubGroups].expression);
            ++consumedSubGroups;
            slots->push_back(-1);
            ++j;
        } else if (token.type == TokenType::Comparison) {
            std::string_view op = token.Value(sb);
            if (j == 0 || g[j - 1].type != TokenType::Text) {
                ThrowLeftOperand(op);
            }
            if (j + 1 >= g.size() || g[j + 1].type != TokenType::Text) {
                ThrowRightOperand(op);
            }
            results->push_back(
                ProcessComparison(scratch, g[j - 1].Value(sb), g[j + 1].Value(sb), op));
            if (slots->empty()) {
                slots->push_back(-1);
            } else {
                // The left operand took a slot one step earlier, and the result now replaces it.
                // For `a = 1 and b = 2` the slots end as -1, 3, -1 with two results. In `a = 1 =
                // 2` both comparisons land in the same slot, leaving one slot for two results.
                slots->back() = -1;
            }
            // Skips the right operand, which would otherwise take a slot of its own.
            ++j;
        } else {
            slots->push_back(static_cast<int32_t>(j));
        }
    }
    // This group's sub-groups are the tail of the list from subStartIndex: all consumed now.
    subGroupsInfo.resize(static_cast<size_t>(subStartIndex));

    // Passes 3 and 4: fold "and", then "or", left to right. Each pass compacts the slots and
    // results in place, which is the same as removing the combined entries one by one.
    for (int pass = 0; pass < 2; ++pass) {
        // Folding `and` first makes it bind tighter: `a=1 or b=2 and c=3` becomes A or (B and C),
        // because the first pass leaves the slots result, `or`, result.
        const bool orPass = pass == 1;
        const std::string_view word = orPass ? "or" : "and";
        auto& s = *slots;
        auto& r = *results;
        size_t outSlots = 0;
        size_t outResults = 0;
        size_t nextResult = 0;
        for (size_t k = 0; k < s.size(); ++k) {
            if (s[k] == -1) {
                s[outSlots++] = -1;
                // Results are matched to -1 slots by order alone, so both must advance together.
                // The write positions never pass the read positions, which makes the in-place
                // compaction possible.
                r[outResults++] = r[nextResult++];
                continue;
            }
            const Token& token = g[static_cast<size_t>(s[k])];
            // A text that no comparison used ends up here, such as `b` in `(a=1) b`.
            if (token.type != TokenType::LogicWord) {
                throw TableError("Unexpected token '" + std::string(TokenTypeName(token.type)) +
                                 "' was encountered while waiting for a logical operation");
            }
            if (token.Value(sb) != word) {
                s[outSlots++] = s[k];
                continue;
            }
            // The left side is checked in the compacted slots, where earlier folds already stand
            // as one result; the right side is checked in the slots not yet visited.
            if (outSlots == 0 || s[outSlots - 1] != -1) {
                ThrowLeftOperand(word);
            }
            if (k + 1 >= s.size() || s[k + 1] != -1) {
                ThrowRightOperand(word);
            }
            // The new node replaces the left result, whose slot is already written, so a chain
            // nests to the left: `a and b and c` gives (a and b) and c.
            r[outResults - 1] =
                scratch.nodes.New<LogicExpression>(r[outResults - 1], r[nextResult++], orPass);
            ++k;  // the right result is folded in
        }
        // Results beyond the slots (two comparisons sharing one operand) stay for the final check.
        while (nextResult < r.size()) {
            r[outResults++] = r[nextResult++];
        }
        s.resize(outSlots);
        r.resize(outResults);
    }

    // One tree must remain. `a = 1 = 2` is caught here, since its two results have no logic word
    // between them.
    if (results->size() >= 2) {
        throw TableError("The results of some operations were not combined");
    }
    if (results->empty()) {
        throw TableError(isGroup ? "Empty parentheses group '()'" : "Condition has no comparison");
    }
    return results->front();
}

BoolExpression* LogicExpressionParser::ProcessComparison(ExpressionScratch& scratch,
                                                         std::string_view left,
                                                         std::string_view right,
                                                         std::string_view operation) {
    NodeArena& arena = scratch.nodes;
    // The left side is always a variable name, even if it looks like a number: `1 = x` reads the
    // variable named `1` and compares it with the text `x`.
    VariableGetExpression* variable = VariableGetExpression::Parse(arena, left);
    if (operation == "=" || operation == "!=") {
        // The variable node serves as a text here and as a number below. Equality therefore
        // depends on spelling: an integer 5 reads as `5` and does not equal `05`.
        return arena.New<EqualityExpression>(variable, StringConstExpression::Parse(arena, right),
                                             operation == "=");
    }
    using Op = NumberComparisonExpression::Operation;
    Op op;
    if (operation == ">") {
        op = Op::Greater;
    } else if (operation == "<") {
        op = Op::Less;
    } else if (operation == ">=") {
        op = Op::GreaterOrEquals;
    } else if (operation == "<=") {
        op = Op::LessOrEquals;
    } else {
        // Tokenize produces just the six operators handled above, so this marks a caller's mistake
        // rather than a faulty condition, and is not a TableError.
        throw std::invalid_argument("invalid comparison operation");
    }
    // The constant is converted while parsing, so a non-numeric right side fails even before the
    // variable is read.
    return arena.New<NumberComparisonExpression>(variable,
                                                 NumberConstExpression::Parse(arena, right), op);
}

}  // namespace folio::Reader::Expressions::Parser

/*
 * Turns the text of an action cell into statement nodes appended to the caller's list. Tokenize
 * splits the text into operand and operator tokens, Parse walks them operator by operator, and
 * ProcessOperation builds one statement for each operator from its neighbours. The tokens are read
 * back through scratch.text, so that buffer must stay unchanged until Parse has finished with
 * them. The nodes come from scratch.nodes.
 */
#include "story/expressions/action_expression_parser.h"

#include "core/text.h"
#include "story/collection_cache.h"
#include "story/table_error.h"

namespace folio::Reader::Expressions::Parser {
// Separators only close the current text and leave no token of their own: "a=1;b++" becomes a, =,
// 1, b, ++.
void ActionExpressionParser::Tokenize(std::string& sb, std::string_view expression,
                                      std::vector<Token>& tokens) {
    sb.clear();
    size_t textStart = 0;
    size_t i = 0;
    while (i < expression.size()) {
        char c = expression[i];
        switch (c) {
            case '\n':
            case ';':
                TryAddTextToken(sb, textStart, tokens);
                ++i;
                continue;
            case '=':
                AddToken(sb, textStart, tokens, TokenType::Assign, "=");
                ++i;
                continue;
            case '+':
            case '-':
                if (HasChar(expression, i + 1, c)) {
                    AddToken(sb, textStart, tokens, TokenType::Assign, c == '+' ? "++" : "--");
                    i += 2;
                    continue;
                }
                if (HasChar(expression, i + 1, '=')) {
                    AddToken(sb, textStart, tokens, TokenType::Assign, c == '+' ? "+=" : "-=");
                    i += 2;
                    continue;
                }
                // A lone sign falls through to the text, so "x=-5" gives x, = and the operand
                // "-5".
                break;
            case '*':
            case '/':
                if (HasChar(expression, i + 1, '=')) {
                    AddToken(sb, textStart, tokens, TokenType::Assign, c == '*' ? "*=" : "/=");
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
    // The last statement needs no separator after it.
    TryAddTextToken(sb, textStart, tokens);
}

// Text tokens are passed over until an operator picks them up, so text with no operator beside it
// yields no statement. When a later operator raises an error, the statements already appended stay
// in `body`.
void ActionExpressionParser::Parse(ExpressionScratch& scratch, std::vector<Statement*>& body,
                                   std::string_view expression) {
    auto tokens = CollectionCache::GetList<Token>();
    Tokenize(scratch.text, expression, *tokens);
    const auto& t = *tokens;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].type != TokenType::Assign) {
            continue;
        }
        std::string_view op = t[i].Value(scratch.text);
        // Must come before t[i - 1] is read below, which needs a token in front of the operator.
        if (i == 0) {
            ThrowLeftOperand(op);
        }
        bool usedRight = false;
        const Token* right = i + 1 < t.size() ? &t[i + 1] : nullptr;
        body.push_back(ProcessOperation(scratch, t[i - 1], right, op, usedRight));
        if (usedRight) {
            ++i;
        }
    }
}

Statement* ActionExpressionParser::ProcessOperation(ExpressionScratch& scratch,
                                                    const Token& leftToken, const Token* rightToken,
                                                    std::string_view operation, bool& usedRight) {
    const std::string& sb = scratch.text;
    NodeArena& arena = scratch.nodes;
    if (leftToken.type != TokenType::Text) {
        ThrowLeftOperand(operation);
    }
    std::string_view left = leftToken.Value(sb);
    const bool unary = operation == "++" || operation == "--";
    std::string_view right;
    // Unary operators leave usedRight false: in "a++;b=2" the token after ++ is the left side of
    // the next statement.
    if (!unary) {
        if (rightToken == nullptr || rightToken->type != TokenType::Text) {
            ThrowRightOperand(operation);
        }
        usedRight = true;
        right = rightToken->Value(sb);
    }

    using BinaryOp = BinaryNumberExpression::Operation;
    // The order of these tests decides the meaning: "goto = 5" is a jump, not an assignment of 5.
    // Names are compared trimmed and without regard to case, but the operands are passed on
    // untrimmed.
    if (operation == "=") {
        if (text::EqualsIgnoreCase(text::Trim(left), GotoExpression::NAME)) {
            return GotoExpression::Parse(arena, right);
        }
        if (text::EqualsIgnoreCase(text::Trim(right), WaitValueExpression::NAME)) {
            return WaitValueExpression::Parse(arena, left);
        }
        // Tried before the string form, which takes whatever is not a number: "x = 7" sets an
        // integer, "x = seven" a string.
        if (NumberConstExpression* number = NumberConstExpression::TryParse(arena, right)) {
            return VariableSetExpression<int32_t>::Parse(arena, left, number);
        }
        return VariableSetExpression<std::string>::Parse(
            arena, left, StringConstExpression::Parse(arena, right));
    }
    if (unary) {
        auto* read = VariableGetExpression::Parse(arena, left);
        auto* step = arena.New<UnaryNumberExpression>(read, operation == "++");
        return VariableSetExpression<int32_t>::Parse(arena, left, step);
    }
    BinaryOp op;
    if (operation == "+=") {
        op = BinaryOp::Add;
    } else if (operation == "-=") {
        op = BinaryOp::Sub;
    } else if (operation == "*=") {
        op = BinaryOp::Mul;
    } else if (operation == "/=") {
        op = BinaryOp::Div;
    } else {
        // Tokenize produces no other operator; a new one added there needs a branch here too.
        throw std::invalid_argument("invalid assignment operation");
    }
    // Compound assignments take only a number constant on the right, so "x += y" raises an error.
    NumberConstExpression* amount = NumberConstExpression::TryParse(arena, right);
    if (amount == nullptr) {
        ThrowRightOperand(operation);
    }
    // The left name serves twice, as the source of the old value and as the target: with x at 4,
    // "x *= 3" stores 12.
    auto* read = VariableGetExpression::Parse(arena, left);
    auto* update = arena.New<BinaryNumberExpression>(read, amount, op);
    return VariableSetExpression<int32_t>::Parse(arena, left, update);
}

}  // namespace folio::Reader::Expressions::Parser

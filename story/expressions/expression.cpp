/*
 * Turns source text into variable, constant, jump and wait nodes, and evaluates the nodes that
 * read, compare and calculate. The Parse functions keep their texts in the arena, so a node
 * outlives the caller's buffer but not a reset of the arena. Execute later runs down the tree
 * against an IExecutionContext, taking the left operand before the right and looking variables up
 * at that moment. Unusable text surfaces as a TableError, either while parsing or when a variable
 * is read as a number.
 */
#include "story/expressions/expression.h"

#include <charconv>
#include <limits>

#include "core/text.h"
#include "story/table_error.h"

namespace folio::Reader::Expressions {
std::string_view detail::ParseKey(NodeArena& arena, std::string_view value,
                                  std::string_view emptyMessage) {
    std::string_view key = text::Trim(value);
    if (key.empty()) {
        throw TableError(emptyMessage);
    }
    // The input may be a view into the token builder, which can reallocate as it grows, so the
    // node needs its own copy.
    return arena.CopyText(key);
}

NumberConstExpression* NumberConstExpression::Parse(NodeArena& arena, std::string_view value) {
    if (NumberConstExpression* node = TryParse(arena, value)) {
        return node;
    }
    throw TableError("'" + std::string(value) + "' cannot be converted to a number");
}

// Allocates a node only when the text parses; nullptr lets a caller try another reading of the
// text without an exception.
NumberConstExpression* NumberConstExpression::TryParse(NodeArena& arena, std::string_view value) {
    std::optional<int32_t> number = text::ParseInt32(value);
    return number ? arena.New<NumberConstExpression>(*number) : nullptr;
}

StringConstExpression* StringConstExpression::Parse(NodeArena& arena, std::string_view value) {
    // Unlike a key, an empty text is accepted here and becomes an empty constant.
    return arena.New<StringConstExpression>(arena.CopyText(text::Trim(value)));
}

VariableGetExpression* VariableGetExpression::Parse(NodeArena& arena, std::string_view value) {
    return arena.New<VariableGetExpression>(detail::ParseKey(arena, value, detail::EMPTY_VARIABLE));
}

int32_t VariableGetExpression::ReadNumber(IExecutionContext& context) {
    const Value* value = context.FindParameter(key_);
    if (value == nullptr) {
        return 0;
    }
    if (const auto* number = std::get_if<int32_t>(value)) {
        return *number;
    }
    if (std::optional<int32_t> parsed = text::ParseInt32(std::get<std::string>(*value))) {
        return *parsed;
    }
    throw TableError("Variable '" + std::string(key_) + "' is not a number");
}

TextValue VariableGetExpression::ReadText(IExecutionContext& context) {
    const Value* value = context.FindParameter(key_);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (const auto* number = std::get_if<int32_t>(value)) {
        // The buffer fits the longest int32_t text, the 11 characters of -2147483648, so to_chars
        // cannot run out of room. The returned view points into this node, and the next integer
        // read through it overwrites the text.
        auto result = std::to_chars(numberText_, numberText_ + sizeof numberText_, *number);
        return std::string_view(numberText_, static_cast<size_t>(result.ptr - numberText_));
    }
    // This view points into the context's stored string, so it must be used before the variable
    // changes.
    return std::string_view(std::get<std::string>(*value));
}

bool EqualityExpression::Execute(IExecutionContext& context) {
    TextValue a = a_->Execute(context);
    TextValue b = b_->Execute(context);
    // An unset variable is nullopt, which differs from every text, even an empty one: an equality
    // check then gives false and an inequality check gives true.
    return (a == b) == checkEquality_;
}

bool NumberComparisonExpression::Execute(IExecutionContext& context) {
    int32_t a = a_->Execute(context);
    int32_t b = b_->Execute(context);
    switch (operation_) {
        case Operation::Greater:
            return a > b;
        case Operation::Less:
            return a < b;
        case Operation::GreaterOrEquals:
            return a >= b;
        case Operation::LessOrEquals:
            return a <= b;
    }
    // Reached only if operation_ holds a value outside the enum.
    return false;
}

bool LogicExpression::Execute(IExecutionContext& context) {
    bool a = a_->Execute(context);
    bool b = b_->Execute(context);
    return orOperator_ ? (a || b) : (a && b);
}

int32_t UnaryNumberExpression::Execute(IExecutionContext& context) {
    // Going through Apply gives the same wrap-around: incrementing 2147483647 yields -2147483648.
    return BinaryNumberExpression::Apply(value_->Execute(context), 1,
                                         increment_ ? BinaryNumberExpression::Operation::Add
                                                    : BinaryNumberExpression::Operation::Sub);
}

int32_t BinaryNumberExpression::Execute(IExecutionContext& context) {
    int32_t a = a_->Execute(context);
    int32_t b = b_->Execute(context);
    return Apply(a, b, operation_);
}

int32_t BinaryNumberExpression::Apply(int32_t a, int32_t b, Operation operation) {
    // Signed overflow is undefined in C++, so sums, differences and products are computed
    // unsigned, modulo 2^32. For -3 * 2, 4294967293 * 2 wraps to 4294967290, which converts back
    // to -6.
    auto ua = static_cast<uint32_t>(a);
    auto ub = static_cast<uint32_t>(b);
    switch (operation) {
        case Operation::Add:
            return static_cast<int32_t>(ua + ub);
        case Operation::Sub:
            return static_cast<int32_t>(ua - ub);
        case Operation::Mul:
            return static_cast<int32_t>(ua * ub);
        case Operation::Div:
            if (b == 0) {
                return 0;
            }
            // The true quotient, 2147483648, does not fit in int32_t, so the division itself would
            // be undefined behaviour.
            if (a == std::numeric_limits<int32_t>::min() && b == -1) {
                return a;
            }
            return a / b;
    }
    return 0;
}

GotoExpression* GotoExpression::Parse(NodeArena& arena, std::string_view value) {
    return arena.New<GotoExpression>(detail::ParseKey(arena, value, "Label name cannot be empty"));
}

WaitValueExpression* WaitValueExpression::Parse(NodeArena& arena, std::string_view value) {
    return arena.New<WaitValueExpression>(detail::ParseKey(arena, value, detail::EMPTY_VARIABLE));
}

}  // namespace folio::Reader::Expressions

#pragma once
// The expression nodes conditions and actions are built from. IExpression<T> evaluates to T;
// IExpression<> (void) is a statement. Nodes live in a NodeArena for the duration of one
// evaluation: they hold plain pointers and views and are never destroyed one by one.

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "story/expressions/execution_context.h"
#include "story/expressions/expression_scratch.h"

namespace folio::Reader::Expressions {

// A text that may be absent (an unset variable read as text).
using TextValue = std::optional<std::string_view>;

template <class T = void>
class IExpression {
public:
    virtual T Execute(IExecutionContext& context) = 0;

protected:
    ~IExpression() = default;
};

using NumberExpression = IExpression<int32_t>;
using TextExpression = IExpression<TextValue>;
using BoolExpression = IExpression<bool>;
using Statement = IExpression<void>;

class NumberConstExpression final : public NumberExpression {
public:
    explicit NumberConstExpression(int32_t value) : value_(value) {}
    int32_t Execute(IExecutionContext&) override { return value_; }
    int32_t value() const { return value_; }

    // Trims and parses; raises "'{0}' cannot be converted to a number" with the text as written.
    static NumberConstExpression* Parse(NodeArena& arena, std::string_view value);
    static NumberConstExpression* TryParse(NodeArena& arena, std::string_view value);

private:
    int32_t value_;
};

class StringConstExpression final : public TextExpression {
public:
    explicit StringConstExpression(std::string_view value) : value_(value) {}
    TextValue Execute(IExecutionContext&) override { return value_; }
    std::string_view value() const { return value_; }

    // A node holding the trimmed text.
    static StringConstExpression* Parse(NodeArena& arena, std::string_view value);

private:
    std::string_view value_;
};

namespace detail {
// Lets one node answer both as a number and as a text.
template <class Derived>
class AsNumber : public NumberExpression {
public:
    int32_t Execute(IExecutionContext& context) override {
        return static_cast<Derived*>(this)->ReadNumber(context);
    }

protected:
    ~AsNumber() = default;
};
template <class Derived>
class AsText : public TextExpression {
public:
    TextValue Execute(IExecutionContext& context) override {
        return static_cast<Derived*>(this)->ReadText(context);
    }

protected:
    ~AsText() = default;
};
}  // namespace detail

class VariableGetExpression final : public detail::AsNumber<VariableGetExpression>,
                                    public detail::AsText<VariableGetExpression> {
public:
    explicit VariableGetExpression(std::string_view key) : key_(key) {}
    std::string_view key() const { return key_; }

    // A missing variable reads as 0; a text is parsed as an integer or raises
    // "Variable '{0}' is not a number".
    int32_t ReadNumber(IExecutionContext& context);
    // A missing variable reads as absent; an integer as its decimal text.
    TextValue ReadText(IExecutionContext& context);

    // The key is the trimmed text; an empty key raises "Variable name cannot be empty".
    static VariableGetExpression* Parse(NodeArena& arena, std::string_view value);

private:
    std::string_view key_;
    char numberText_[12] = {};
};

class EqualityExpression final : public BoolExpression {
public:
    EqualityExpression(TextExpression* a, TextExpression* b, bool checkEquality)
        : a_(a), b_(b), checkEquality_(checkEquality) {}
    bool Execute(IExecutionContext& context) override;

private:
    TextExpression* a_;
    TextExpression* b_;
    bool checkEquality_;
};

class NumberComparisonExpression final : public BoolExpression {
public:
    enum class Operation : int32_t { Greater = 0, Less = 1, GreaterOrEquals = 2, LessOrEquals = 3 };
    NumberComparisonExpression(NumberExpression* a, NumberExpression* b, Operation operation)
        : a_(a), b_(b), operation_(operation) {}
    bool Execute(IExecutionContext& context) override;

private:
    NumberExpression* a_;
    NumberExpression* b_;
    Operation operation_;
};

class LogicExpression final : public BoolExpression {
public:
    LogicExpression(BoolExpression* a, BoolExpression* b, bool orOperator)
        : a_(a), b_(b), orOperator_(orOperator) {}
    // Both sides are always evaluated, so a failure on either side surfaces.
    bool Execute(IExecutionContext& context) override;

private:
    BoolExpression* a_;
    BoolExpression* b_;
    bool orOperator_;
};

class UnaryNumberExpression final : public NumberExpression {
public:
    UnaryNumberExpression(NumberExpression* value, bool increment)
        : value_(value), increment_(increment) {}
    int32_t Execute(IExecutionContext& context) override;

private:
    NumberExpression* value_;
    bool increment_;
};

class BinaryNumberExpression final : public NumberExpression {
public:
    enum class Operation : int32_t { Add = 0, Sub = 1, Mul = 2, Div = 3 };
    BinaryNumberExpression(NumberExpression* a, NumberExpression* b, Operation operation)
        : a_(a), b_(b), operation_(operation) {}
    // 32-bit two's complement wrap-around; division truncates, by 0 gives 0, and
    // INT32_MIN / -1 gives INT32_MIN.
    int32_t Execute(IExecutionContext& context) override;

    static int32_t Apply(int32_t a, int32_t b, Operation operation);

private:
    NumberExpression* a_;
    NumberExpression* b_;
    Operation operation_;
};

namespace detail {
// The trimmed key kept in the arena; an empty one raises TableError(emptyMessage).
std::string_view ParseKey(NodeArena& arena, std::string_view value, std::string_view emptyMessage);
inline constexpr std::string_view EMPTY_VARIABLE = "Variable name cannot be empty";
}  // namespace detail

// Stores the value of its expression under `key`: T is int32_t or std::string.
template <class T>
class VariableSetExpression final : public Statement {
public:
    static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, std::string>);
    using ValueNode =
        std::conditional_t<std::is_same_v<T, int32_t>, NumberExpression, TextExpression>;

    VariableSetExpression(std::string_view key, ValueNode* valueExpression)
        : key_(key), valueExpression_(valueExpression) {}
    void Execute(IExecutionContext& context) override {
        if constexpr (std::is_same_v<T, int32_t>) {
            context.SetParameter(key_, valueExpression_->Execute(context));
        } else {
            context.SetParameter(key_,
                                 valueExpression_->Execute(context).value_or(std::string_view()));
        }
    }
    std::string_view key() const { return key_; }
    ValueNode* valueExpression() const { return valueExpression_; }
    // The key is the trimmed text; an empty key raises "Variable name cannot be empty".
    static VariableSetExpression* Parse(NodeArena& arena, std::string_view value,
                                        ValueNode* valueExpression) {
        return arena.New<VariableSetExpression>(
            detail::ParseKey(arena, value, detail::EMPTY_VARIABLE), valueExpression);
    }

private:
    std::string_view key_;
    ValueNode* valueExpression_;
};

class GotoExpression final : public Statement {
public:
    static constexpr std::string_view NAME = "goto";
    explicit GotoExpression(std::string_view label) : label_(label) {}
    void Execute(IExecutionContext& context) override { context.SetGotoLabel(label_); }
    std::string_view label() const { return label_; }
    // The label is the trimmed text; an empty one raises "Label name cannot be empty".
    static GotoExpression* Parse(NodeArena& arena, std::string_view value);

private:
    std::string_view label_;
};

class WaitValueExpression final : public Statement {
public:
    static constexpr std::string_view NAME = "{value}";
    explicit WaitValueExpression(std::string_view key) : key_(key) {}
    void Execute(IExecutionContext& context) override { context.WaitForValue(key_); }
    std::string_view key() const { return key_; }
    static WaitValueExpression* Parse(NodeArena& arena, std::string_view value);

private:
    std::string_view key_;
};

}  // namespace folio::Reader::Expressions

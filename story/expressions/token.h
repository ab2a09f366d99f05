#pragma once
// Tokens of the condition and action languages. A token's text lives in the parse's scratch
// builder; the token only records where, so tokens stay small values in pooled lists.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace folio::Reader::Expressions::Parser {

enum class TokenType : int32_t {
    Text = 0,
    Comparison = 1,
    LogicWord = 2,
    GroupStart = 3,
    GroupEnd = 4,
    Assign = 5,
};

std::string_view TokenTypeName(TokenType type);

struct Token {
    TokenType type;
    uint32_t offset = 0;
    uint32_t length = 0;
    bool hasValue = false;

    explicit Token(TokenType tokenType) : type(tokenType) {}
    Token(TokenType tokenType, size_t valueOffset, size_t valueLength)
        : type(tokenType),
          offset(static_cast<uint32_t>(valueOffset)),
          length(static_cast<uint32_t>(valueLength)),
          hasValue(true) {}

    std::string_view Value(const std::string& sb) const {
        return hasValue ? std::string_view(sb).substr(offset, length) : std::string_view();
    }
};

// Character at `index` equals `c`; false past the end.
inline bool HasChar(std::string_view str, size_t index, char c) {
    return index < str.size() && str[index] == c;
}

// The operand errors both parsers raise.
[[noreturn]] void ThrowLeftOperand(std::string_view operation);
[[noreturn]] void ThrowRightOperand(std::string_view operation);

// Appends the builder's pending text [textStart, end) as a Text token, if any, and moves
// textStart to the end of the builder.
void TryAddTextToken(std::string& sb, size_t& textStart, std::vector<Token>& tokens);
// Emits a token with a fixed value: pending text first, then the token.
void AddToken(std::string& sb, size_t& textStart, std::vector<Token>& tokens, TokenType type,
              std::string_view value);

}  // namespace folio::Reader::Expressions::Parser

/*
 * Turns text gathered in a growing string builder into tokens by position, so a token stays right
 * when the builder reallocates, and raises the errors for a missing operand.
 */
#include "story/expressions/token.h"

#include "story/table_error.h"

namespace folio::Reader::Expressions::Parser {

std::string_view TokenTypeName(TokenType type) {
    switch (type) {
        case TokenType::Text:
            return "Text";
        case TokenType::Comparison:
            return "Comparison";
        case TokenType::LogicWord:
            return "LogicWord";
        case TokenType::GroupStart:
            return "GroupStart";
        case TokenType::GroupEnd:
            return "GroupEnd";
        case TokenType::Assign:
            return "Assign";
    }
    return "Unknown";
}

void ThrowLeftOperand(std::string_view operation) {
    throw TableError("No suitable left operand for '" + std::string(operation) + "' operation");
}

void ThrowRightOperand(std::string_view operation) {
    throw TableError("No suitable right operand for '" + std::string(operation) + "' operation");
}

void TryAddTextToken(std::string& sb, size_t& textStart, std::vector<Token>& tokens) {
    if (sb.size() > textStart) {
        tokens.emplace_back(TokenType::Text, textStart, sb.size() - textStart);
    }
    textStart = sb.size();
}

// With "ab" pending from 0, adding Comparison ">=" gives Text at 0 with length 2, then Comparison
// at 2 with length 2, and textStart becomes 4.
void AddToken(std::string& sb, size_t& textStart, std::vector<Token>& tokens, TokenType type,
              std::string_view value) {
    // Flushed before the append below, otherwise the fixed value would be taken into the pending
    // text.
    TryAddTextToken(sb, textStart, tokens);
    if (value.empty()) {
        tokens.emplace_back(type);
    } else {
        size_t offset = sb.size();
        sb.append(value);
        tokens.emplace_back(type, offset, value.size());
    }
    textStart = sb.size();
}

}  // namespace folio::Reader::Expressions::Parser

#pragma once
// Actions: assignments ("=", "+=", "-=", "*=", "/=", "++", "--"), jumps ("goto = label") and
// the typed-value marker ("name = {value}"), separated by ";" or line feeds. The whole cell
// is parsed before any statement runs.

#include <string_view>
#include <vector>

#include "story/expressions/expression.h"
#include "story/expressions/token.h"

namespace folio::Reader::Expressions::Parser {

class ActionExpressionParser {
public:
    // Appends the statements of `expression`, in text order, to `body`; raises TableError.
    static void Parse(ExpressionScratch& scratch, std::vector<Statement*>& body,
                      std::string_view expression);

    static void Tokenize(std::string& sb, std::string_view expression, std::vector<Token>& tokens);

private:
    static Statement* ProcessOperation(ExpressionScratch& scratch, const Token& leftToken,
                                       const Token* rightToken, std::string_view operation,
                                       bool& usedRight);
};

}  // namespace folio::Reader::Expressions::Parser

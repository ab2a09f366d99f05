#pragma once
// Conditions: comparisons of one variable with one constant ("=", "!=" compare texts; ">",
// "<", ">=", "<=" compare integers), joined by "and" (binding tighter) and "or", with
// parentheses. A logic word that does not stand between two operands is glued into the
// neighbouring text. Conditions are parsed at every evaluation, from pooled scratch lists.

#include <string_view>
#include <vector>

#include "story/expressions/expression.h"
#include "story/expressions/token.h"

namespace folio::Reader::Expressions::Parser {

class LogicExpressionParser {
public:
    struct SubGroupInfo {
        int32_t endIndex;
        BoolExpression* expression;
    };

    // Parses `expression` into nodes allocated in `scratch.nodes`; raises TableError.
    static BoolExpression* Parse(ExpressionScratch& scratch, std::string_view expression);

    static void Tokenize(std::string& sb, std::string_view expression, std::vector<Token>& tokens);

private:
    static BoolExpression* ProcessGroup(ExpressionScratch& scratch,
                                        const std::vector<Token>& tokens,
                                        std::vector<SubGroupInfo>& subGroupsInfo,
                                        int32_t startIndex, int32_t endIndex, int32_t subStartIndex,
                                        bool isGroup);
    static BoolExpression* ProcessComparison(ExpressionScratch& scratch, std::string_view left,
                                             std::string_view right, std::string_view operation);
    static void StickText(std::string& sb, std::vector<Token>& group,
                          const std::vector<Token>& tokens, int32_t& index, int32_t endIndex);
    static bool IsNotSymbol(std::string_view str, size_t index);
    static bool IsNotSymbolBefore(std::string_view str, size_t index);
};

}  // namespace folio::Reader::Expressions::Parser

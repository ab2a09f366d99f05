#pragma once
// Checks chapter pages one at a time: page types, selectors, and every condition and action
// cell parsed, with the jumps collected until the labels are known.

#include <string>
#include <string_view>
#include <vector>

#include "story/expressions/expression.h"
#include "story/expressions/expression_scratch.h"
#include "story/narrative.h"
#include "tools/lint/cell_memo.h"
#include "tools/lint/chapter_lint.h"

namespace folio::tools {

// Jumps are checked once every label is known: a jump's finding keeps its place among the others
// and is dropped when its label turns out to exist.
class PageChecker {
public:
    explicit PageChecker(std::vector<LintFinding>& findings) : findings_(findings) {}

    void Check(const Reader::Page& page);
    void ResolveJumps(const Reader::LabelMap& labels);

private:
    struct Jump {
        size_t finding;
        std::string label;
    };

    void CheckRecord(const Reader::Record& record);
    void Report(const Reader::Record& record, const CellOutcome& outcome);
    template <class Step>
    void Guard(CellOutcome& outcome, Step&& step);
    void CollectJumps(std::string_view actions, std::vector<std::string>& jumps);

    std::vector<LintFinding>& findings_;
    std::vector<Jump> jumps_;
    std::vector<Reader::Expressions::Statement*> body_;
    Reader::Expressions::ExpressionScratch scratch_;
    CellMemo memo_;
};

}  // namespace folio::tools

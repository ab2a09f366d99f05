/*
 * Checks pages one by one and appends what it finds to a list owned by the caller. Check looks at
 * the page type and the selector, then passes the page and its variants to CheckRecord, which
 * parses their cells through the memo and lets Report place the outcome on the record's row. Jumps
 * are entered as findings with no message yet; ResolveJumps, called after the last page, words
 * them or takes them out. Until then the caller may append to the list but must not reorder or
 * shorten it, because jumps are remembered by index.
 */
#include "tools/lint/page_checker.h"

#include <optional>

#include "core/text.h"
#include "reader_ui/selector_tabs.h"
#include "story/expressions/action_expression_parser.h"
#include "story/expressions/logic_expression_parser.h"
#include "story/table_error.h"

namespace folio::tools {
namespace {

using Reader::Narrative;
using Reader::Record;
using namespace Reader::Expressions;
using namespace Reader::Expressions::Parser;

// A page without a type is accepted too.
bool IsKnownPageType(std::string_view type) {
    return type.empty() || type == Narrative::PAGE_TEXT || type == Narrative::PAGE_DIALOGUE_LEFT ||
           type == Narrative::PAGE_DIALOGUE_RIGHT || type == Narrative::PAGE_SELECTOR ||
           type == Narrative::PAGE_FIELD;
}

// What the selector refuses or complains about when it shows the page's variants.
void CheckSelector(const Reader::Page& page, std::vector<LintFinding>& findings) {
    if (!page.variants || page.variants->empty()) {
        findings.push_back({page.line, "Selector has no variants"});
        return;
    }
    // Holds the kind of the variant just before, not of the first one, and is empty on the first.
    // The order common, special, common therefore gives two mixing findings, one at each change.
    std::optional<bool> previousCommon;
    for (const auto& variant : *page.variants) {
        if (!variant.image) {
            findings.push_back({variant.line, "[Table Error] Selector variant has no image"});
        }
        const bool common = variant.type == Narrative::VARIANT_COMMON;
        // A variant reported for mixing skips the tab lookup, so one row does not get both
        // messages.
        if (previousCommon && *previousCommon != common) {
            findings.push_back({variant.line, "[Table Error] Use common and special types separately"});
        } else if (!common && Reader::UI::FindSelectorTab(variant.type) == nullptr) {
            findings.push_back({variant.line, "[Table Error] Special type tab not found"});
        }
        previousCommon = common;
    }
}

}  // namespace

void PageChecker::Check(const Reader::Page& page) {
    if (!IsKnownPageType(page.type)) {
        findings_.push_back({page.line, "[Table Error] Unknown window type `" +
                                            std::string(page.type) + "` on page " +
                                            page.ToString()});
    }
    if (page.type == Narrative::PAGE_SELECTOR) {
        CheckSelector(page, findings_);
    }
    CheckRecord(page);
    if (page.variants) {
        for (const auto& variant : *page.variants) {
            CheckRecord(variant);
        }
    }
}

void PageChecker::ResolveJumps(const Reader::LabelMap& labels) {
    // Marks are set first and the list closed up afterwards, because erasing at once would shift
    // the indexes held by the remaining jumps.
    std::vector<bool> drop(findings_.size(), false);
    for (const Jump& jump : jumps_) {
        if (labels.contains(jump.label)) {
            drop[jump.finding] = true;
        } else {
            findings_[jump.finding].message = "[Table Error] Label '" + jump.label + "' not found";
        }
    }
    // Closes the gaps in one pass, keeping the order. With four findings and only number 1
    // dropped, 2 moves to 1, 3 moves to 2, and the list is cut to three.
    size_t kept = 0;
    for (size_t i = 0; i < findings_.size(); ++i) {
        if (drop[i]) {
            continue;
        }
        if (kept != i) {
            findings_[kept] = std::move(findings_[i]);
        }
        ++kept;
    }
    findings_.resize(kept);
    // The indexes no longer fit the shortened list.
    jumps_.clear();
}

void PageChecker::CheckRecord(const Record& record) {
    if (record.conditions && !text::IsBlank(*record.conditions)) {
        std::string_view cell = *record.conditions;
        // The kind goes with the text because the same text is read by a different parser as a
        // condition than as actions.
        Report(record, memo_.Find(cell, CellMemo::Kind::Condition, [&](CellOutcome& outcome) {
            Guard(outcome, [&] { LogicExpressionParser::Parse(scratch_, cell); });
        }));
    }
    for (const auto* actions : {&record.thenActions, &record.elseActions}) {
        if (*actions) {
            std::string_view cell = **actions;
            Report(record, memo_.Find(cell, CellMemo::Kind::Actions, [&](CellOutcome& outcome) {
                Guard(outcome, [&] { CollectJumps(cell, outcome.jumps); });
            }));
        }
    }
}

void PageChecker::Report(const Record& record, const CellOutcome& outcome) {
    // An outcome carries no row, so the same cell text can be reported on different records; the
    // row is added here. The index is taken before the push, so it is that of the empty finding
    // added next.
    for (const std::string& label : outcome.jumps) {
        jumps_.push_back({findings_.size(), label});
        findings_.push_back({record.line, {}});
    }
    if (!outcome.error.empty()) {
        findings_.push_back({record.line, outcome.error});
    }
}

// Runs one parse on freshly reset scratch nodes and turns a raised table error into the outcome's
// message. A failed cell keeps no jumps, so it yields just its error.
template <class Step>
void PageChecker::Guard(CellOutcome& outcome, Step&& step) {
    scratch_.nodes.Reset();
    try {
        step();
    } catch (const Reader::TableError& e) {
        outcome.error = e.what();
        outcome.jumps.clear();
    }
}

// Labels are copied out as strings, because the outcome is used after the scratch nodes are reset
// for another cell. The parse completes before the first label is taken.
void PageChecker::CollectJumps(std::string_view actions, std::vector<std::string>& jumps) {
    body_.clear();
    ActionExpressionParser::Parse(scratch_, body_, actions);
    for (Statement* statement : body_) {
        if (auto* jump = dynamic_cast<GotoExpression*>(statement)) {
            jumps.emplace_back(jump->label());
        }
    }
}

}  // namespace folio::tools

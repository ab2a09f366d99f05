#include "tools/lint/chapter_lint.h"

#include <algorithm>
#include <optional>

#include "core/log.h"
#include "reader_ui/selector_tabs.h"
#include "tools/lint/asset_lint.h"
#include "story/collection_cache.h"
#include "story/expressions/action_expression_parser.h"
#include "story/expressions/logic_expression_parser.h"
#include "story/narrative.h"
#include "story/table_error.h"

namespace folio::tools {
namespace {

using Reader::Narrative;
using Reader::Record;
using namespace Reader::Expressions;
using namespace Reader::Expressions::Parser;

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
    std::optional<bool> previousCommon;
    for (const auto& variant : *page.variants) {
        if (!variant.image) {
            findings.push_back({variant.line, "[Table Error] Selector variant has no image"});
        }
        const bool common = variant.type == Narrative::VARIANT_COMMON;
        if (previousCommon && *previousCommon != common) {
            findings.push_back({variant.line, "[Table Error] Use common and special types separately"});
        } else if (!common && Reader::UI::FindSelectorTab(variant.type) == nullptr) {
            findings.push_back({variant.line, "[Table Error] Special type tab not found"});
        }
        previousCommon = common;
    }
}

// Checks each page as it is read. Jumps are checked once every label is known: a jump's finding
// keeps its place among the others and is dropped when its label turns out to exist.
class PageChecker {
public:
    explicit PageChecker(std::vector<LintFinding>& findings) : findings_(findings) {}

    void Check(const Reader::Page& page) {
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

    void ResolveJumps(const Reader::LabelMap& labels) {
        std::vector<bool> drop(findings_.size(), false);
        for (const Jump& jump : jumps_) {
            if (labels.contains(jump.label)) {
                drop[jump.finding] = true;
            } else {
                findings_[jump.finding].message = "[Table Error] Label '" + jump.label + "' not found";
            }
        }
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
        jumps_.clear();
    }

private:
    struct Jump {
        size_t finding;
        std::string label;
    };

    void CheckRecord(const Record& record) {
        if (record.conditions && !text::IsBlank(*record.conditions)) {
            Guard(record, [&] { LogicExpressionParser::Parse(scratch_, *record.conditions); });
        }
        for (const auto* actions : {&record.thenActions, &record.elseActions}) {
            if (*actions) {
                Guard(record, [&] { CheckActions(record, **actions); });
            }
        }
    }

    template <class Step>
    void Guard(const Record& record, Step&& step) {
        scratch_.nodes.Reset();
        try {
            step();
        } catch (const Reader::TableError& e) {
            findings_.push_back({record.line, e.what()});
        }
    }

    void CheckActions(const Record& record, std::string_view actions) {
        body_.clear();
        ActionExpressionParser::Parse(scratch_, body_, actions);
        for (Statement* statement : body_) {
            if (auto* jump = dynamic_cast<GotoExpression*>(statement)) {
                jumps_.push_back({findings_.size(), std::string(jump->label())});
                findings_.push_back({record.line, {}});
            }
        }
    }

    std::vector<LintFinding>& findings_;
    std::vector<Jump> jumps_;
    std::vector<Statement*> body_;
    ExpressionScratch scratch_;
};

}  // namespace

std::vector<LintFinding> LintChapter(std::string_view table, const Reader::PriceTable& prices,
                                     const ChapterAssetContext* assets) {
    std::vector<LintFinding> findings;
    PageChecker checker(findings);
    Narrative narrative;
    {
        ScopedLogListener loaderErrors([&](LogLevel level, std::string_view message) {
            if (level == LogLevel::Error) {
                findings.push_back({narrative.loadLine(), std::string(message)});
            }
        });
        try {
            // The asset checks need every page at once; without them a page is checked as it
            // is read, so a long table is never held.
            if (assets) {
                narrative.LoadPagesInPlace(table, prices);
            } else {
                narrative.ScanPages(table, prices,
                                    [&checker](const Reader::Page& page) { checker.Check(page); });
            }
        } catch (const Reader::TableError& e) {
            findings.push_back({narrative.loadLine(), e.what()});
        }
    }
    for (const auto& page : narrative.pages()) {
        checker.Check(page);
    }
    checker.ResolveJumps(narrative.gotoLabels());
    if (assets) {
        for (LintFinding& finding : LintChapterAssets(narrative, assets->aliases, assets->assets)) {
            findings.push_back(std::move(finding));
        }
    }
    std::stable_sort(findings.begin(), findings.end(),
                     [](const LintFinding& a, const LintFinding& b) { return a.line < b.line; });
    return findings;
}

}  // namespace folio::tools

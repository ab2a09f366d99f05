#include "tools/lint/chapter_lint.h"

#include <algorithm>
#include <optional>

#include "core/log.h"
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
        }
        previousCommon = common;
    }
}

class RecordChecker {
public:
    RecordChecker(const Narrative& narrative, std::vector<LintFinding>& findings)
        : narrative_(narrative), findings_(findings) {}

    void Check(const Record& record) {
        if (record.conditions && !text::IsBlank(*record.conditions)) {
            Guard(record, [&] { LogicExpressionParser::Parse(scratch_, *record.conditions); });
        }
        for (const auto* actions : {&record.thenActions, &record.elseActions}) {
            if (*actions) {
                Guard(record, [&] { CheckActions(record, **actions); });
            }
        }
    }

private:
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
        std::vector<Statement*> body;
        ActionExpressionParser::Parse(scratch_, body, actions);
        for (Statement* statement : body) {
            if (auto* jump = dynamic_cast<GotoExpression*>(statement)) {
                if (!narrative_.gotoLabels().contains(jump->label())) {
                    findings_.push_back(
                        {record.line,
                         "[Table Error] Label '" + std::string(jump->label()) + "' not found"});
                }
            }
        }
    }

    const Narrative& narrative_;
    std::vector<LintFinding>& findings_;
    ExpressionScratch scratch_;
};

}  // namespace

std::vector<LintFinding> LintChapter(std::string_view table, const Reader::PriceTable& prices,
                                     const ChapterAssetContext* assets) {
    std::vector<LintFinding> findings;
    Narrative narrative;
    {
        ScopedLogListener loaderErrors([&](LogLevel level, std::string_view message) {
            if (level == LogLevel::Error) {
                findings.push_back({narrative.loadLine(), std::string(message)});
            }
        });
        try {
            narrative.LoadPagesInPlace(table, prices);
        } catch (const Reader::TableError& e) {
            findings.push_back({narrative.loadLine(), e.what()});
        }
    }
    RecordChecker checker(narrative, findings);
    for (const auto& page : narrative.pages()) {
        if (!IsKnownPageType(page.type)) {
            findings.push_back({page.line, "[Table Error] Unknown window type `" +
                                               std::string(page.type) + "` on page " +
                                               page.ToString()});
        }
        if (page.type == Narrative::PAGE_SELECTOR) {
            CheckSelector(page, findings);
        }
        checker.Check(page);
        if (page.variants) {
            for (const auto& variant : *page.variants) {
                checker.Check(variant);
            }
        }
    }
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

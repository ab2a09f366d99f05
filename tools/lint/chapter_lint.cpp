#include "tools/lint/chapter_lint.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "core/log.h"
#include "core/parallel_for.h"
#include "core/text.h"
#include "story/narrative.h"
#include "story/table_error.h"
#include "story/table_parts.h"
#include "tools/lint/asset_lint.h"
#include "tools/lint/page_checker.h"

namespace folio::tools {
namespace {

using Reader::Narrative;

// One table, or one part of a long one, as one thread checks it. The loader's logged errors
// reach the check running on the logging thread.
class TableCheck {
public:
    TableCheck() = default;
    TableCheck(const TableCheck&) = delete;
    TableCheck& operator=(const TableCheck&) = delete;

    // Reads the table page by page, checking each page as it is read.
    void Scan(std::string_view table, const Reader::PriceTable& prices) {
        Run([&] {
            narrative.ScanPages(table, prices,
                                [this](const Reader::Page& page) { checker.Check(page); });
        });
    }

    // The same for one part of a table, whose labels are joined with the others' afterwards.
    void Scan(const Reader::TableSlice& slice, const Reader::PriceTable& prices) {
        Run([&] {
            narrative.ScanPart(slice.text, prices, slice.where,
                               [this](const Reader::Page& page) { checker.Check(page); }, labels);
        });
    }

    // Loads the whole table and keeps its pages (the asset checks need them all at once).
    void Load(std::string_view table, const Reader::PriceTable& prices) {
        Run([&] { narrative.LoadPagesInPlace(table, prices); });
        for (const auto& page : narrative.pages()) {
            checker.Check(page);
        }
    }

    static void Listen(LogLevel level, std::string_view message) {
        if (level == LogLevel::Error && running != nullptr) {
            running->findings.push_back({running->narrative.loadLine(), std::string(message)});
        }
    }

    Narrative narrative;
    std::vector<LintFinding> findings;
    PageChecker checker{findings};
    std::vector<Narrative::LabelAt> labels;
    // The reading stopped at a raised error.
    bool stopped = false;

private:
    template <class Read>
    void Run(Read&& read) {
        running = this;
        try {
            read();
        } catch (const Reader::TableError& e) {
            findings.push_back({narrative.loadLine(), e.what()});
            stopped = true;
        }
        running = nullptr;
    }

    static inline thread_local TableCheck* running = nullptr;
};

bool ByLine(const LintFinding& a, const LintFinding& b) {
    return a.line < b.line;
}

// Joins the parts read side by side into the findings of the whole table: the parts after the
// first that stopped are dropped, as a reading stops there; labels count in table order, the
// first of each name, and each later one is reported first on its row, as the loader does.
std::vector<LintFinding> JoinParts(std::span<TableCheck> parts) {
    size_t read = 0;
    while (read < parts.size() && !parts[read++].stopped) {
    }
    Reader::LabelMap labels;
    std::vector<LintFinding> skippedLabels;
    for (const TableCheck& part : parts.first(read)) {
        for (const Narrative::LabelAt& at : part.labels) {
            auto [existing, added] = labels.try_emplace(at.label, at.page);
            if (!added) {
                skippedLabels.push_back(
                    {at.line, std::string(Reader::TABLE_ERROR_PREFIX) +
                                  Narrative::DuplicateLabelMessage(
                                      at.label, text::IntToString(existing->second),
                                      text::IntToString(at.page))});
            }
        }
    }
    std::vector<LintFinding> others;
    for (TableCheck& part : parts.first(read)) {
        part.checker.ResolveJumps(labels);
        std::move(part.findings.begin(), part.findings.end(), std::back_inserter(others));
    }
    std::stable_sort(others.begin(), others.end(), ByLine);
    std::vector<LintFinding> findings;
    findings.reserve(skippedLabels.size() + others.size());
    std::merge(std::make_move_iterator(skippedLabels.begin()),
               std::make_move_iterator(skippedLabels.end()),
               std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()),
               std::back_inserter(findings), ByLine);
    return findings;
}

}  // namespace

std::vector<LintFinding> LintChapter(std::string_view table, const Reader::PriceTable& prices,
                                     const ChapterAssetContext* assets,
                                     const LintParallelism& parallelism) {
    ScopedLogListener loaderErrors(&TableCheck::Listen);
    const unsigned threads =
        parallelism.threads != 0 ? parallelism.threads : UsableThreads(LintParallelism::MAX_THREADS);
    const size_t partBytes =
        parallelism.partBytes != 0
            ? parallelism.partBytes
            : std::max(LintParallelism::MIN_PART_BYTES, table.size() / threads + 1);
    const size_t wanted = (table.size() + partBytes - 1) / partBytes;
    if (!assets && wanted > 1) {
        const std::vector<Reader::TableSlice> slices = Reader::SplitTable(table, wanted, threads);
        std::vector<TableCheck> parts(slices.size());
        ParallelFor(slices.size(), threads, [&](size_t k) { parts[k].Scan(slices[k], prices); });
        return JoinParts(parts);
    }
    TableCheck check;
    if (assets) {
        check.Load(table, prices);
    } else {
        check.Scan(table, prices);
    }
    check.checker.ResolveJumps(check.narrative.gotoLabels());
    std::vector<LintFinding> findings = std::move(check.findings);
    if (assets) {
        for (LintFinding& finding :
             LintChapterAssets(check.narrative, assets->aliases, assets->assets)) {
            findings.push_back(std::move(finding));
        }
    }
    std::stable_sort(findings.begin(), findings.end(), ByLine);
    return findings;
}

}  // namespace folio::tools

/*
 * Reads a chapter's inputs from disk and gathers the faults found into one list: unreadable inputs
 * first, then a trial load into a scratch Narrative, then the lint findings. Session::Reload takes
 * the result, and the page ids collected here let ReopenPageId pick where reading goes on.
 */
#include "tools/preview/chapter_source.h"

#include <algorithm>

#include "story/narrative.h"
#include "story/table_error.h"
#include "tools/common/tool_files.h"
#include "tools/lint/chapter_lint.h"

namespace folio::Preview {

ChapterCheck ReadChapterSource(const PreviewInputs& inputs) {
    ChapterCheck check;
    ChapterSource source;
    try {
        source.table = tools::ReadTextFile(inputs.table);
        if (inputs.prices) {
            source.prices = tools::LoadPriceTable(*inputs.prices);
        }
        if (inputs.aliases) {
            source.aliases = tools::ReadTextFile(*inputs.aliases);
        }
    } catch (const tools::ToolInputError& e) {
        check.problems.emplace_back(e.what());
        return check;
    }
    bool loads = true;
    Reader::Narrative narrative;
    try {
        narrative.LoadPages(source.table, source.prices);
    } catch (const Reader::TableError& e) {
        check.problems.push_back(inputs.table + ":" + std::to_string(narrative.loadLine()) + ": " +
                                 e.what());
        loads = false;
    }
    // Lint runs even after a failed load, so the author sees both; a finding whose text equals the
    // loader's line is dropped.
    for (const auto& finding : tools::LintChapter(source.table, source.prices)) {
        std::string line =
            inputs.table + ":" + std::to_string(finding.line) + ": " + finding.message;
        if (std::find(check.problems.begin(), check.problems.end(), line) == check.problems.end()) {
            check.problems.push_back(std::move(line));
        }
    }
    if (loads) {
        for (const auto& page : narrative.pages()) {
            source.pageIds.push_back(page.id);
        }
        check.source = std::move(source);
    }
    return check;
}

// Works on ids in any order: with 10, 20, 40 and id 30 it returns 20, with id 5 it returns 0.
int32_t ReopenPageId(const std::vector<int32_t>& pageIds, int32_t id) {
    int32_t best = 0;
    for (const int32_t page : pageIds) {
        if (page <= id && page > best) {
            best = page;
        }
    }
    return best;
}

}  // namespace folio::Preview

// folio-lint: validates chapter tables and reports findings compiler-style. On its own it
// checks one table (with --prices); with --content it checks a content folder's chapters with
// the folder's prices, aliases and assets.
// Exit status: 0 clean, 1 findings, 2 bad command line or unreadable input.

#include <iostream>

#include "tools/common/command_line.h"
#include "tools/common/tool_files.h"
#include "tools/lint/chapter_lint.h"
#include "tools/lint/content_lint.h"

namespace {

// The shape compilers print, as in `ch1.csv:12: error: ...`, which editors can turn into a jump to
// the row.
void Print(const std::string& file, const folio::tools::LintFinding& finding) {
    std::cout << file << ':' << finding.line << ": error: " << finding.message << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Validate chapter tables: loader errors, condition and action cells, jumps, prices; "
        "with --content also the assets their names ask for."};
    std::string pricesPath;
    std::string contentDir;
    std::vector<std::string> chapterPaths;
    app.add_option("--prices", pricesPath, "JSON object of price key -> gems");
    app.add_option("--content", contentDir,
                   "content folder: prices, aliases and assets come from it; without tables "
                   "every chapter of it is checked");
    app.add_option("CHAPTER.csv", chapterPaths, "chapter tables");
    if (std::optional<int> status = folio::tools::ParseCommandLine(app, argc, argv)) {
        return *status;
    }
    // Without --content exactly one table is required. With it, --prices is refused, as the folder
    // brings its own, and tables may be none or many. So two tables alone, or `--content DIR
    // --prices p.json`, end with status 2.
    if (contentDir.empty() ? chapterPaths.size() != 1 : !pricesPath.empty()) {
        std::cerr << "folio-lint: give one CHAPTER.csv (with --prices), or --content DIR with "
                     "any number of its tables\n";
        return 2;
    }
    try {
        bool clean = true;
        if (!contentDir.empty()) {
            // The call finishes every chapter before the first finding is printed, so a
            // ToolInputError from a late chapter leaves no partial list on standard output.
            for (const auto& [file, finding] :
                 folio::tools::LintContentFolder(contentDir, chapterPaths)) {
                Print(file, finding);
                clean = false;
            }
        } else {
            // Stays empty when --prices is not given, and the table is then checked against no
            // prices at all.
            folio::Reader::PriceTable prices;
            if (!pricesPath.empty()) {
                prices = folio::tools::LoadPriceTable(pricesPath);
            }
            // The mapping has to last through LintChapter, which reads its text; the findings own
            // their messages.
            const folio::tools::MappedFile table(chapterPaths.front());
            for (const auto& finding : folio::tools::LintChapter(table.text(), prices)) {
                Print(chapterPaths.front(), finding);
                clean = false;
            }
        }
        std::cout.flush();
        return clean ? 0 : 1;
    } catch (const folio::tools::ToolInputError& e) {
        std::cerr << "folio-lint: " << e.what() << '\n';
        return 2;
    }
}

// folio-lint: validates a chapter table and reports findings compiler-style.
// Exit status: 0 clean, 1 findings, 2 bad command line or unreadable input.

#include <iostream>

#include "tools/common/command_line.h"
#include "tools/common/tool_files.h"
#include "tools/lint/chapter_lint.h"

int main(int argc, char** argv) {
    CLI::App app{
        "Validate a chapter table: loader errors, condition and action cells, jumps, prices."};
    std::string pricesPath;
    std::string chapterPath;
    app.add_option("--prices", pricesPath, "JSON object of price key -> gems");
    app.add_option("CHAPTER.csv", chapterPath, "the chapter table")->required();
    if (std::optional<int> status = folio::tools::ParseCommandLine(app, argc, argv)) {
        return *status;
    }
    try {
        folio::Reader::PriceTable prices;
        if (!pricesPath.empty()) {
            prices = folio::tools::LoadPriceTable(pricesPath);
        }
        std::string table = folio::tools::ReadTextFile(chapterPath);
        auto findings = folio::tools::LintChapter(table, prices);
        for (const auto& finding : findings) {
            std::cout << chapterPath << ':' << finding.line << ": error: " << finding.message
                      << '\n';
        }
        std::cout.flush();
        return findings.empty() ? 0 : 1;
    } catch (const folio::tools::ToolInputError& e) {
        std::cerr << "folio-lint: " << e.what() << '\n';
        return 2;
    }
}

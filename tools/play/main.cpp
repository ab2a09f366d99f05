// folio-play: walks a chapter in the terminal, or, with --script, through a line protocol.
// Exit status: 0, or 2 for bad options and missing or unreadable files.

#include <unistd.h>

#include <iostream>

#include "tools/common/command_line.h"
#include "tools/common/tool_files.h"
#include "tools/play/play_session.h"

int main(int argc, char** argv) {
    CLI::App app{"Read a chapter table page by page."};
    std::string pricesPath;
    std::string varsPath;
    std::string chapterPath;
    int32_t page = 0;
    bool script = false;
    app.add_option("--prices", pricesPath, "JSON object of price key -> gems");
    app.add_option("--vars", varsPath, "saved variables as a JSON object (default {})");
    app.add_option("--page", page, "saved page identifier (default 0: the first page)");
    app.add_flag("--script", script, "read commands from standard input, write JSON lines");
    app.add_option("CHAPTER.csv", chapterPath, "the chapter table")->required();
    // A value means the run ends here with that status, before a file is opened.
    if (std::optional<int> status = folio::tools::ParseCommandLine(app, argc, argv)) {
        return *status;
    }
    folio::tools::PlayOptions options;
    options.page = page;
    try {
        if (!pricesPath.empty()) {
            options.prices = folio::tools::LoadPriceTable(pricesPath);
        }
        if (!varsPath.empty()) {
            // With exceptions turned off, malformed JSON comes back as a discarded value, which is
            // not an object. Broken text and valid JSON of another kind, such as `[1]`, thus get
            // the same message.
            options.vars = folio::Json::parse(folio::tools::ReadTextFile(varsPath), nullptr, false);
            if (!options.vars.is_object()) {
                throw folio::tools::ToolInputError("'" + varsPath +
                                                   "' is not a JSON object of saved variables");
            }
        }
        // Read inside the try block, so an unreadable table ends with status 2 before either
        // session starts.
        options.table = folio::tools::ReadTextFile(chapterPath);
    } catch (const folio::tools::ToolInputError& e) {
        std::cerr << "folio-play: " << e.what() << '\n';
        return 2;
    }
    // Errors met while reading the chapter are shown by the session itself and do not change the
    // exit status, which stays 0.
    if (script) {
        folio::tools::RunScriptSession(options, std::cin, std::cout);
    } else {
        // Colour is used only when standard output is a terminal, so output sent to a file or pipe
        // carries no escape codes.
        folio::tools::RunTerminalSession(options, std::cin, std::cout,
                                         ::isatty(STDOUT_FILENO) != 0);
    }
    return 0;
}

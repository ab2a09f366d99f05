#pragma once
// Command-line parsing shared by the author tools: --help exits 0, any other parse error
// prints CLI11's message and exits 2.

#include <CLI/CLI.hpp>

#include <optional>

namespace folio::tools {

// None when parsing succeeded; otherwise the exit status the tool returns at once.
inline std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }
    return std::nullopt;
}

}  // namespace folio::tools

// folio-preview: reads one chapter table in the reader, served by the embedded game server on
// a temporary one-novel content folder, in a window or headless with autoplay; with --watch
// it follows the author's edits of the chapter's files.
//
// Exit status: 0 the chapter ended (or the window closed; watching, only that), 1 autoplay
// failed or the table did not load, 2 bad command line or an input that cannot be used.

#include <CLI/CLI.hpp>

#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "app/program/window_size.h"
#include "tools/common/command_line.h"
#include "tools/preview/preview_session.h"

// Turns the command line into PreviewOptions and hands over to RunPreview, whose result becomes
// the exit status. Combinations that cannot work are refused here, before a temporary folder,
// server or window exists.
int main(int argc, char** argv) {
    using namespace folio;
    Preview::PreviewOptions options;
    CLI::App app{"Read a chapter table in the reader, served by an embedded game server"};
    std::optional<std::string> prices;
    std::optional<std::string> aliases;
    std::optional<std::string> assets;
    std::optional<std::string> screenshots;
    std::optional<std::string> size;
    std::optional<std::string> speed;
    app.add_option("CHAPTER", options.inputs.table, "The chapter table (.csv)")->required();
    app.add_option("--prices", prices, "The chapter's price table (JSON: key -> gems)");
    app.add_option("--aliases", aliases, "The chapter's alias definitions");
    std::optional<std::string> novel;
    app.add_option("--assets", assets,
                   "The asset folder, laid out as a content folder's: common and a folder per novel");
    app.add_option("--novel", novel, "The chapter's novel folder in --assets (default: its only one)");
    app.add_flag("--headless", options.headless, "No window (needs --autoplay)");
    app.add_flag("--autoplay", options.autoplay, "Play the chapter and print JSON lines");
    app.add_option("--screenshots", screenshots, "Write a PNG of every page shown (needs --autoplay)");
    app.add_option("--size", size, "Window size in pixels, WxH (default 720x1280)");
    app.add_option("--text-speed", speed, "slow, normal, fast or instant");
    app.add_flag("--watch", options.watch,
                 "Reload the chapter when its table, prices or aliases change on disk");
    // A status here means the command line has already settled the run, so it is returned before
    // any option is used.
    if (auto status = tools::ParseCommandLine(app, argc, argv)) {
        return *status;
    }
    // The parser fills the local variables by reference during the parse, so they can be copied
    // into the options only after it.
    options.inputs.prices = prices;
    options.inputs.aliases = aliases;
    options.inputs.assets = assets;
    options.inputs.novel = novel;
    // Empty both without --size, when the default width and height stay, and with a --size that
    // does not parse. The else branch tells the two apart by whether size itself is set.
    const auto parsedSize = size ? App::ParseWindowSize(*size) : std::nullopt;
    if (parsedSize) {
        options.width = parsedSize->width;
        options.height = parsedSize->height;
    } else if (size) {
        std::cerr << "folio-preview: --size " << *size
                  << ": not WxH with each between 160 and 8192 pixels\n";
        return Preview::EXIT_BAD_INPUT;
    }
    if (speed) {
        // Instant is 0, a real value and not a missing one: textSpeed is optional, so the session
        // still applies 0, while leaving out --text-speed leaves the setting untouched.
        static const std::map<std::string, int> SPEEDS = {
            {"slow", 20}, {"normal", 40}, {"fast", 80}, {"instant", 0}};
        const auto found = SPEEDS.find(*speed);
        if (found == SPEEDS.end()) {
            std::cerr << "folio-preview: --text-speed " << *speed
                      << ": must be slow, normal, fast or instant\n";
            return Preview::EXIT_BAD_INPUT;
        }
        options.textSpeed = found->second;
    }
    // The novel is a folder inside --assets, so without that folder the name has nothing to refer
    // to.
    if (novel && !assets) {
        std::cerr << "folio-preview: --novel needs --assets\n";
        return Preview::EXIT_BAD_INPUT;
    }
    // With no window nobody can turn the pages, so autoplay has to read the chapter to its end.
    if (options.headless && !options.autoplay) {
        std::cerr << "folio-preview: --headless needs --autoplay\n";
        return Preview::EXIT_BAD_INPUT;
    }
    if (screenshots) {
        if (!options.autoplay) {
            std::cerr << "folio-preview: --screenshots needs --autoplay\n";
            return Preview::EXIT_BAD_INPUT;
        }
        options.screenshots = *screenshots;
    }
    return Preview::RunPreview(options, std::cout, std::cerr);
}

#pragma once
// One folio-preview run: the embedded game server on the preview content, a fresh device
// account signed in, the chapter opened as the reader opens it ("chapter", then the table),
// the "Gameplay" scene added and the chapter controller started. The run ends when the
// controller goes back to the menu (status 0), when the window closes (after the quit save),
// or, with autoplay, on an error or when stuck (status 1). Watching, a reload keeps the story
// variables and reopens the page on screen (or the nearest earlier one); table errors and lint
// findings show in a panel over the reader, and a table that does not load leaves the last good
// one on screen.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "tools/preview/preview_content.h"

namespace folio::Preview {

inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_BAD_INPUT = 2;

struct PreviewOptions {
    PreviewInputs inputs;
    bool headless = false;
    bool autoplay = false;
    std::optional<std::filesystem::path> screenshots;
    int width = 720;
    int height = 1280;
    // Characters per second (0 instant); none keeps the setting's default.
    std::optional<int> textSpeed;
    // Reload the chapter whenever its table, price table or alias file changes; the run then
    // lasts until the window closes (autoplay's "end" line comes at each end of the chapter).
    bool watch = false;
};

// Runs the preview; standard output gets only autoplay's lines, `err` the reasons of failures.
int RunPreview(const PreviewOptions& options, std::ostream& out, std::ostream& err);

}  // namespace folio::Preview

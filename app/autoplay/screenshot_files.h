#pragma once
// Autoplay's screenshots: numbered PNG files in one folder, "0001-screen-menu.png",
// "0002-page-12.png", each written before the line that names it.
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace folio::App {

class ScreenshotFiles {
public:
    // Draws the screen into a PNG at `path`; false with `error` set when it could not.
    using Save = std::function<bool(const std::string& path, std::string* error)>;

    // No folder: no screenshots (every Take gives none). Failures are told to `err`.
    ScreenshotFiles(std::optional<std::filesystem::path> folder, Save save, std::ostream& err, std::string program);

    // The path of the new screenshot `name`, or none (no folder, or it could not be written).
    std::optional<std::string> Take(const std::string& name);

private:
    std::optional<std::filesystem::path> folder_;
    Save save_;
    std::ostream* err_;
    std::string program_;
    int count_ = 0;
};

}  // namespace folio::App

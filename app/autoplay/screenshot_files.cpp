/*
 * Saves numbered screenshots through the Save callback and gives back the path, or none without a
 * folder or callback or when saving fails.
 */
#include "app/autoplay/screenshot_files.h"

#include <cstdio>

namespace folio::App {

ScreenshotFiles::ScreenshotFiles(std::optional<std::filesystem::path> folder, Save save, std::ostream& err,
                                 std::string program)
    : folder_(std::move(folder)), save_(std::move(save)), err_(&err), program_(std::move(program)) {}

std::optional<std::string> ScreenshotFiles::Take(const std::string& name) {
    if (!folder_ || !save_) {
        return std::nullopt;
    }
    char prefix[16];
    // Counted before saving, so a failed third shot leaves 0003 unused.
    std::snprintf(prefix, sizeof prefix, "%04d-", ++count_);
    const std::string path = (*folder_ / (prefix + name + ".png")).string();
    std::string error;
    if (!save_(path, &error)) {
        *err_ << program_ << ": " << path << ": " << error << '\n';
        return std::nullopt;
    }
    return path;
}

}  // namespace folio::App

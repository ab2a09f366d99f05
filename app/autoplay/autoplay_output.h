#pragma once
// Autoplay's standard output: one JSON object a line, flushed at once, members in the order
// the line's table gives them.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "core/json.h"

namespace folio::App {

class AutoplayOutput {
public:
    explicit AutoplayOutput(std::ostream& out) : out_(&out) {}

    void Page(const std::string& novel, int32_t chapter, int32_t id, const std::string& type,
              const std::string& view, const std::string& text,
              const std::optional<std::string>& screenshot);
    // A screen or window waiting for the player; novel and chapter only where they apply.
    void Screen(const std::string& name, const std::optional<std::string>& novel,
                std::optional<int32_t> chapter, const std::optional<std::string>& screenshot);
    // `tab`: the selector's tab; none for answers.
    void Choose(int32_t page, const std::optional<std::string>& tab, int32_t index, int32_t price, bool paid);
    void Type(int32_t page, const std::string& value);
    void End(int32_t chapters, const std::string& reason);
    // An advertisement watched (--watch-ads): its placement and "Finished", "Rewarded" or "Failed".
    void AdResult(const std::string& placement, const std::string& result);
    void Error(const std::string& type, const std::string& message,
               const std::optional<std::string>& screenshot);

    // Lines written so far.
    int64_t lineCount() const { return lines_; }
    int64_t pageCount() const { return pages_; }

private:
    void Write(const Json& line);
    std::ostream* out_;
    int64_t lines_ = 0;
    int64_t pages_ = 0;
};

}  // namespace folio::App

/*
 * Stores the level and text of each message passed to the listener's callback, in arrival order;
 * readers take the same mutex and return copies or a plain answer, so a test can check while other
 * threads log.
 */
#pragma once
// Collects log lines while it lives.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/log.h"

namespace folio::testing {

class LogCapture {
public:
    LogCapture()
        : listener_([this](LogLevel level, std::string_view message) {
              std::lock_guard lock(mutex_);
              // Copied into an owned string, since the viewed characters need not outlive this
              // call.
              lines_.push_back({level, std::string(message)});
          }) {}

    struct Line {
        LogLevel level;
        std::string message;
    };

    std::vector<Line> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<std::string> Errors() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto& line : lines_) {
            if (line.level == LogLevel::Error) {
                out.push_back(line.message);
            }
        }
        return out;
    }
    // Whether any line holds `text`.
    bool Contains(std::string_view text) const {
        // Case-sensitive, and matched within one message at a time, so text split over two is not
        // found.
        std::lock_guard lock(mutex_);
        for (const auto& line : lines_) {
            if (line.message.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    // Declared last, so it is built after and destroyed before the mutex and vector its callback
    // reaches through `this`.
    ScopedLogListener listener_;
};

}  // namespace folio::testing

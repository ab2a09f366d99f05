#pragma once
// The diagnostics log: every line of the application's log appended to "log.txt" in the
// persistent data directory, one open-append-close per line under a lock, so lines from many
// threads never mix and a crash loses at most the line being written. Forms:
//   "[{0}][{1}] {2}\n"       {0} local short date and medium time, {1} ERROR, WARNING or LOG
//   "[{0}][EXCEPTION] {1}\n" for uncaught failures
// A file that cannot be written is reported once on standard error; after that the handler
// stays silent (it never throws and never logs back into the log).

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "core/log.h"
#include "platform/device/date_format.h"

namespace folio::Common {

class FileLogHandler {
public:
    explicit FileLogHandler(std::filesystem::path path, const Clock& clock = Clock::System(),
                            Platform::DateFormatOptions dates = {});
    // "[now][TYPE] message\n"; `type` is written as given (upper case).
    void LogFormat(std::string_view type, std::string_view message);
    void LogException(std::string_view text);
    const std::filesystem::path& path() const { return path_; }
    bool failed() const;

private:
    void Append(const std::string& line);

    std::filesystem::path path_;
    const Clock* clock_;
    Platform::DateFormatOptions dates_;
    mutable std::mutex mutex_;
    bool failed_ = false;
};

class AppDebugLogger {
public:
    static constexpr std::string_view LOG_PATH = "log.txt";
    // Where log.txt goes; set before the first use of `logger()` (the data directory).
    static void SetDataDirectory(std::filesystem::path directory);
    // Made on first use.
    static FileLogHandler& logger();

    // Sends every line of the application's log to the file while it lives.
    class Attachment {
    public:
        explicit Attachment(FileLogHandler& handler);
        ~Attachment();
        Attachment(const Attachment&) = delete;
        Attachment& operator=(const Attachment&) = delete;

    private:
        Log::Handle handle_;
    };
    static std::unique_ptr<Attachment> Attach() { return std::make_unique<Attachment>(logger()); }
};

}  // namespace folio::Common

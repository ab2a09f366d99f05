/*
 * Turns entries of the application's log into lines of a text file. An attachment registers a
 * listener that picks a tag by level; the handler stamps the line with its clock and appends it.
 * One current handler serves the whole process, made on demand and replaced after a change of
 * directory. The shared state and each handler have separate locks, so writing a line does not
 * wait for a directory change.
 */
#include "services/app_debug_logger.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include "core/format.h"

namespace folio::Common {
namespace {

struct Shared {
    std::mutex mutex;
    std::filesystem::path directory = ".";
    std::unique_ptr<FileLogHandler> logger;
    // Handlers replaced by a new directory stay alive: attachments may still hold them.
    std::vector<std::unique_ptr<FileLogHandler>> retired;
};

Shared& GetShared() {
    static Shared shared;
    return shared;
}

}  // namespace

FileLogHandler::FileLogHandler(std::filesystem::path path, const Clock& clock, Platform::DateFormatOptions dates)
    : path_(std::move(path)), clock_(&clock), dates_(std::move(dates)) {}

bool FileLogHandler::failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

void FileLogHandler::LogFormat(std::string_view type, std::string_view message) {
    const std::string now = Platform::FormatShortDateMediumTime(clock_->Now(), dates_);
    Append(Format("[{0}][{1}] {2}\n", {std::string_view(now), type, message}));
}

void FileLogHandler::LogException(std::string_view text) {
    const std::string now = Platform::FormatShortDateMediumTime(clock_->Now(), dates_);
    Append(Format("[{0}][EXCEPTION] {1}\n", {std::string_view(now), text}));
}

void FileLogHandler::Append(const std::string& line) {
    std::lock_guard lock(mutex_);
    if (failed_) {
        return;
    }
    std::FILE* file = std::fopen(path_.c_str(), "ab");
    bool written = file != nullptr && std::fwrite(line.data(), 1, line.size(), file) == line.size();
    if (file != nullptr) {
        // fclose stands first in the condition so that the file is closed even after a short
        // write. It also flushes, so a full disk may show up only here.
        written = std::fclose(file) == 0 && written;
    }
    if (!written) {
        // Never through the log: that would come straight back here.
        failed_ = true;
        std::fprintf(stderr, "diagnostics log not writable, no more lines go to it: %s\n", path_.c_str());
    }
}

void AppDebugLogger::SetDataDirectory(std::filesystem::path directory) {
    Shared& shared = GetShared();
    std::lock_guard lock(shared.mutex);
    shared.directory = std::move(directory);
    // The current handler is set aside and the next logger() call builds one for the new
    // directory. Attachments made earlier go on writing to the old file.
    if (shared.logger) {
        shared.retired.push_back(std::move(shared.logger));
    }
}

FileLogHandler& AppDebugLogger::logger() {
    Shared& shared = GetShared();
    std::lock_guard lock(shared.mutex);
    if (!shared.logger) {
        shared.logger = std::make_unique<FileLogHandler>(shared.directory / LOG_PATH);
    }
    // The reference stays valid after a later directory change, since retiring moves the
    // unique_ptr and not the handler.
    return *shared.logger;
}

// The listener keeps a reference, so the handler must outlive the attachment.
AppDebugLogger::Attachment::Attachment(FileLogHandler& handler)
    : handle_(Log::AddEntryListener([&handler](const LogEntry& entry) {
          switch (entry.level) {
              case LogLevel::Info:
                  handler.LogFormat("LOG", entry.message);
                  break;
              case LogLevel::Warning:
                  handler.LogFormat("WARNING", entry.message);
                  break;
              case LogLevel::Error:
                  handler.LogFormat("ERROR", entry.message);
                  break;
              case LogLevel::Exception:
                  // Type "IoError" with message "disk full" gives "IoError: disk full"; without a
                  // type the message stands alone.
                  handler.LogException(entry.exceptionType.empty()
                                           ? std::string(entry.message)
                                           : std::string(entry.exceptionType) + ": " + std::string(entry.message));
                  break;
          }
      })) {}

AppDebugLogger::Attachment::~Attachment() { Log::RemoveListener(handle_); }

}  // namespace folio::Common

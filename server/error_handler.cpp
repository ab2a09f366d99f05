/*
 * Routes failures along two paths set up in the constructor. An error from the channel goes
 * straight to ShowErrorMessage and the window; an error line of the log is copied, queued, and
 * ends in OnLogMessage, which drops repeats and sends the rest through that same channel. SetInfo
 * and RemoveInfo change the context that later reports carry.
 */
#include "server/error_handler.h"

#include "core/format.h"
#include "core/text.h"
#include "engine/main_thread_queue.h"
#include "platform/device/analytics_service.h"
#include "server/log_request.h"

namespace folio::Server {
namespace {

constexpr std::string_view ELLIPSIS = "\u2026";

std::string DataText(const ErrorData& data) {
    if (const auto* text = std::get_if<std::string>(&data)) {
        return *text;
    }
    // A time point or no data reads as an empty text.
    return {};
}

// Where a line was logged, and the type of an uncaught failure.
std::string TraceOf(const LogEntry& entry) {
    std::string trace;
    if (!entry.exceptionType.empty()) {
        trace.append(entry.exceptionType);
        trace.push_back('\n');
    }
    trace.append("at ");
    trace.append(DescribeLocation(entry.where));
    return trace;
}

}  // namespace

ErrorHandler::ErrorHandler(Services services) : services_(std::move(services)) {
    // The callbacks hold a weak reference on purpose: a shared copy would keep the token alive by
    // itself, and the expiry check could never stop a line that is still queued when the handler
    // is destroyed.
    std::weak_ptr<int> alive = alive_;
    errorSubscription_ = services_.requests.onError.Add([this, alive](ErrorType type, const ErrorData& data) {
        if (!alive.expired()) {
            ShowErrorMessage(type, data);
        }
    });
    // Any thread: copy the line and hand it to the main thread; `this` is only used there,
    // once the token shows that the handler still lives.
    logListener_ = Log::AddEntryListener([this, alive](const LogEntry& entry) {
        if (entry.level != LogLevel::Error && entry.level != LogLevel::Exception) {
            return;
        }
        Engine::MainThreadQueue::Enqueue(
            [this, alive, type = std::string(entry.level == LogLevel::Error ? "error" : "exception"),
             message = std::string(entry.message), trace = TraceOf(entry)] {
                if (!alive.expired()) {
                    OnLogMessage(message, trace, type);
                }
            });
    });
}

ErrorHandler::~ErrorHandler() {
    Log::RemoveListener(logListener_);
    services_.requests.onError.Remove(errorSubscription_);
}

void ErrorHandler::ShowErrorMessage(ErrorType type, const ErrorData& data) {
    switch (type) {
        case ErrorType::Maintenance: {
            const auto* end = std::get_if<Clock::TimePoint>(&data);
            // Without a time in the data the window gets the clock's epoch, a default TimePoint.
            services_.window.Show(type, end != nullptr ? *end : Clock::TimePoint{});
            break;
        }
        case ErrorType::Version:
            services_.window.Show(type, ErrorDataType::Link, DataText(data));
            break;
        // Server, User and FatalClient errors end here, with the failure text first and the user
        // id below it; an unset userId function counts as 0.
        default: {
            const std::string text = DataText(data);
            const int64_t uid = services_.userId ? services_.userId() : 0;
            services_.window.Show(type, ErrorDataType::Clipboard,
                                  Format("{0}\nUser: {1}\nVersion: {2:F2}",
                                         {std::string_view(text), uid, std::string_view(services_.version)}));
            break;
        }
    }
}

void ErrorHandler::SetUser(int32_t uid) {
    if (services_.analytics != nullptr) {
        services_.analytics->SetCrashReportUserId(std::to_string(uid));
    }
}

void ErrorHandler::SetInfo(const std::string& key, Json value) { info_[key] = std::move(value); }

void ErrorHandler::RemoveInfo(const std::string& key) { info_.erase(key); }

void ErrorHandler::OnLogMessage(const std::string& condition, const std::string& stackTrace, const std::string& type) {
    if (type != "error" && type != "exception") {
        return;
    }
    std::string key = condition;
    key.push_back('\n');
    key.append(stackTrace);
    // The key is stored before the send, so a text is tried once even if sending fails, and a
    // failure that logs the same text again cannot loop. The same message from two places has two
    // traces and counts as two.
    if (!ignoreMessages_.insert(std::move(key)).second) {
        return;
    }
    // Refreshed for each report, so it replaces a "user" entry set through SetInfo.
    info_["user"] = services_.userId ? services_.userId() : 0;
    LogRequest::ErrorLog(services_.requests, type, CutReportText(condition), CutReportText(stackTrace), info_);
}

std::string ErrorHandler::CutReportText(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return std::string(text);
    }
    // The ellipsis takes 3 bytes in UTF-8, so a limit of 1000 leaves 997 for text. If a two-byte
    // character starts at byte 996, it would end at 998, so the cut falls at 996 and the result
    // has 999 bytes.
    const size_t room = maxBytes > ELLIPSIS.size() ? maxBytes - ELLIPSIS.size() : 0;
    size_t end = 0;
    while (end < text.size()) {
        const size_t next = end + text::DecodeAt(text, end).length;
        if (next > room) {
            break;
        }
        end = next;
    }
    std::string out(text.substr(0, end));
    out.append(ELLIPSIS);
    return out;
}

}  // namespace folio::Server

#pragma once
// The one place where failures reach the player and the developers: every error the request
// channel raises, and every error reported directly, goes to the error window; every error or
// exception line of the log goes to the game server once per distinct text, as an "error"
// report with a small context ("user" and, while a chapter is open, "novel").
//
// The log may call from any thread: its listener only queues the line on the main thread
// queue; the dedupe, the context and the send run on the main thread, in order, behind a
// liveness token, so the channel is never entered from a log call inside it. Message and
// trace are cut to MAX_REPORT_BYTES each (whole code points, ending "…") to keep the report
// under the server's request line limit; the dedupe key keeps the whole text.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/log.h"
#include "server/error_type.h"
#include "server/error_window.h"
#include "server/server_requests.h"

namespace folio::Platform {
class IAnalyticsService;
}

namespace folio::Server {

class ErrorHandler {
public:
    static constexpr size_t MAX_REPORT_BYTES = 1000;

    struct Services {
        ServerRequests& requests;
        IErrorWindow& window;
        // The signed-in user's id (0 before a sign-in).
        std::function<int32_t()> userId;
        // Told the user id for crash reports (may be absent).
        Platform::IAnalyticsService* analytics = nullptr;
        // The application version the error texts name.
        std::string version;
    };

    explicit ErrorHandler(Services services);
    ~ErrorHandler();
    ErrorHandler(const ErrorHandler&) = delete;
    ErrorHandler& operator=(const ErrorHandler&) = delete;

    void ShowErrorMessage(ErrorType type, const ErrorData& data);
    void SetUser(int32_t uid);
    void SetInfo(const std::string& key, Json value);
    void RemoveInfo(const std::string& key);
    const Json& info() const { return info_; }

    // Main thread: reports the line unless its text was reported before. `type` is "error"
    // or "exception"; other types are not reported.
    void OnLogMessage(const std::string& condition, const std::string& stackTrace, const std::string& type);
    size_t reportedCount() const { return ignoreMessages_.size(); }

    // `text` cut to at most `maxBytes` bytes on a code point boundary, ending "…" when cut.
    static std::string CutReportText(std::string_view text, size_t maxBytes = MAX_REPORT_BYTES);

private:
    Services services_;
    std::set<std::string, std::less<>> ignoreMessages_;
    Json info_ = Json::object();
    EventHandle errorSubscription_ = 0;
    Log::Handle logListener_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace folio::Server

#pragma once
// The one channel to the game server. Requests are queued and sent strictly one at a time,
// in order, as GETs of REQUEST_URI; every record of an answer goes to the listeners of its
// key before the request's own callback gets its record. A failed transfer (and a "send
// again" answer) is sent again without limit: the first resend at once, later ones paced by
// `RetryPacing`, so a server that is down is not asked again every frame. An answer the
// device cannot take (over the size limit) and a server or client error are raised once on
// `onError` and the request's callback is never called. After a request ends the next one
// starts on the next frame. Main thread only.

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "core/event.h"
#include "core/json.h"
#include "platform/http/http_client.h"
#include "server/error_type.h"
#include "server/request_handler.h"
#include "server/request_sender.h"
#include "server/retry_pacing.h"
#include "server/wait_all_responses_handle.h"
#include "server/wait_handle.h"
#include "server/wait_text.h"

namespace folio::Server {

class ServerRequests final : public IRequestSender,
                             public IResponseCallbacksContainer,
                             public IRequestUserInfo,
                             public IWaitHandleContainer {
public:
    using RequestHandler = Server::RequestHandler;
    using WaitAllResponsesHandle = Server::WaitAllResponsesHandle;

    struct Settings {
        // The deployment's server directory, "http(s)://host/.../novels".
        std::string serverUri;
        std::string version;
        // The interface text lookup for "Waiting for connection".
        Translate translate;
        RetryPacingSettings retry{};
    };

    // Settings whose version is the application's.
    static Settings DefaultSettings(std::string serverUri);

    // Throws std::invalid_argument when the server URI is not an http(s) URL.
    ServerRequests(Platform::IHttpClient& http, Settings settings,
                   const Clock& clock = Clock::System());
    ~ServerRequests() override;
    ServerRequests(const ServerRequests&) = delete;
    ServerRequests& operator=(const ServerRequests&) = delete;

    const std::string& SERVER_URI() const { return serverUri_; }
    const std::string& REQUEST_URI() const { return endpoint_->requestUri; }

    std::shared_ptr<IProgressHandle> SendRequest(std::string type, RequestParameters parameters,
                                                 OnResponse callback) override;

    ResponseListenerHandle AddResponseListener(std::string_view type,
                                               ResponseListener callback) override;
    void RemoveResponseListener(std::string_view type, ResponseListenerHandle handle) override;

    void SetUser(std::string_view platform, std::string_view uid, std::string_view token,
                 std::string_view lang);
    const Json& user() const override { return user_; }

    IWaitHandle& GetWaitHandle() override { return waitHandle_; }

    bool hasActiveRequest() const { return inProcess_; }
    // The handler in flight; null while the channel is not busy.
    const RequestHandler* activeRequest() const;
    // True while the request in flight sits out a pause before it is sent again.
    bool isPausedForResend() const { return resendDue_.has_value(); }
    Clock::TimePoint sendStartTime() const { return sendStartTime_; }
    void SetSendStartTime(Clock::TimePoint time) { sendStartTime_ = time; }

    // (type, data). A subscriber that throws is logged and the channel goes on.
    Event<ErrorType, const ErrorData&> onError;

private:
    using ListenerList = Event<const Json&>;

    void NextRequest();
    void OnRequestComplete(CompleteType type, std::optional<ErrorInfo> error);
    void Resend();
    void ResendWhenDue();
    void DispatchRecord(const std::string& key, const Json& record);
    void RaiseError(const ErrorInfo& error);

    const Clock& clock_;
    std::string serverUri_;
    std::shared_ptr<const RequestEndpoint> endpoint_;
    Clock::TimePoint sendStartTime_{};
    bool inProcess_ = false;
    std::deque<std::shared_ptr<RequestHandler>> requestsQueue_;
    // Each list sits in its own cell so that a dispatch keeps it alive whatever its
    // listeners do to the map.
    std::map<std::string, std::shared_ptr<ListenerList>, std::less<>> listeners_;
    Json user_;
    WaitAllResponsesHandle waitHandle_;
    RetryPacing pacing_;
    std::optional<Clock::TimePoint> resendDue_;
    // Calls deferred to the next frame check it, so they never reach a destroyed channel.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace folio::Server

/*
 * Runs the request queue as a small state machine around its front entry. `SendRequest` appends a
 * handler and `NextRequest` starts the front one if the channel is idle; the handler then reports
 * back through `onComplete`. A resend leaves the entry in front and `inProcess_` set, so later
 * requests cannot overtake it, while any other ending removes it and books the next start. Code
 * that runs during an attempt may therefore call `SendRequest` freely: the new request just joins
 * the queue.
 */
#include "server/server_requests.h"

#include <stdexcept>
#include <utility>

#include "core/log.h"
#include "engine/update_manager.h"
#include "server/app_version.h"

namespace folio::Server {

namespace {

std::string CheckedServerUri(std::string uri) {
    while (!uri.empty() && uri.back() == '/') {
        uri.pop_back();
    }
    const bool http = uri.starts_with("http://") && uri.size() > 7;
    const bool https = uri.starts_with("https://") && uri.size() > 8;
    if (!http && !https) {
        throw std::invalid_argument("The server URL must be an http:// or https:// URL");
    }
    return uri;
}

}  // namespace

ServerRequests::Settings ServerRequests::DefaultSettings(std::string serverUri) {
    return Settings{std::move(serverUri), std::string(ApplicationVersion()), {}, {}};
}

// The client and the clock are not owned; both must outlive the channel.
ServerRequests::ServerRequests(Platform::IHttpClient& http, Settings settings, const Clock& clock)
    : clock_(clock),
      serverUri_(CheckedServerUri(std::move(settings.serverUri))),
      waitHandle_(*this, clock),
      pacing_(settings.retry) {
    auto endpoint = std::make_shared<RequestEndpoint>();
    endpoint->http = &http;
    endpoint->requestUri = serverUri_ + "/request.php";
    endpoint->version = std::move(settings.version);
    endpoint->translate = std::move(settings.translate);
    endpoint_ = std::move(endpoint);
}

ServerRequests::~ServerRequests() {
    // Handles given out may outlive the channel; they must not call back into it.
    for (auto& handler : requestsQueue_) {
        handler->onComplete = nullptr;
        handler->onReceivedInfo = nullptr;
        handler->Cancel();
    }
}

std::shared_ptr<IProgressHandle> ServerRequests::SendRequest(std::string type,
                                                             RequestParameters parameters,
                                                             OnResponse callback) {
    if (!parameters.is_null() && !parameters.is_object()) {
        // Anything else would silently lose the parameters.
        throw InvalidOperationError("Request parameters must be a JSON object");
    }
    if (parameters.is_object() && parameters.contains("request")) {
        throw InvalidOperationError("The key 'request' is reserved");
    }
    auto handler = std::make_shared<RequestHandler>(endpoint_, std::move(type),
                                                    std::move(parameters), std::move(callback));
    handler->onReceivedInfo = [this](const std::string& key, const Json& record) {
        DispatchRecord(key, record);
    };
    handler->onComplete = [this](CompleteType how, std::optional<ErrorInfo> error) {
        OnRequestComplete(how, std::move(error));
    };
    // Only a request that finds the queue empty sets the time. One that joins a waiting queue
    // keeps the earlier value, so it marks the start of the whole run.
    if (requestsQueue_.empty()) {
        sendStartTime_ = clock_.Now();
    }
    requestsQueue_.push_back(handler);
    NextRequest();
    return handler;
}

void ServerRequests::NextRequest() {
    if (inProcess_ || requestsQueue_.empty()) {
        return;
    }
    // Set before `Execute`, because an attempt that ended inside that call would clear the flag
    // first, and setting it afterwards would leave the channel busy for good.
    inProcess_ = true;
    requestsQueue_.front()->Execute();
}

const RequestHandler* ServerRequests::activeRequest() const {
    return inProcess_ && !requestsQueue_.empty() ? requestsQueue_.front().get() : nullptr;
}

void ServerRequests::OnRequestComplete(CompleteType type, std::optional<ErrorInfo> error) {
    if (type == CompleteType::Resend) {
        Resend();
        return;
    }
    // The request got its answer: the server is reachable again.
    pacing_.Reset();
    // Subscribers run while the failed request is still in front and the channel still busy, so a
    // request they send waits its turn instead of starting here.
    if (type == CompleteType::Error && error) {
        RaiseError(*error);
    }
    requestsQueue_.pop_front();
    inProcess_ = false;
    // A `SendRequest` made before that frame finds the channel idle and starts the front request
    // itself; the deferred call then sees `inProcess_` set and does nothing.
    Engine::UpdateManager::CallOnNextFrame([this, alive = std::weak_ptr<int>(alive_)] {
        if (!alive.expired()) {
            NextRequest();
        }
    });
}

void ServerRequests::Resend() {
    const auto wait = pacing_.NextWait();
    // The first resend of a series has no wait and goes out inside this call, without touching
    // `resendDue_`.
    if (wait.count() <= 0) {
        requestsQueue_.front()->Execute();
        return;
    }
    // The channel stays busy with the same head request while it waits.
    resendDue_ = clock_.Now() + wait;
    ResendWhenDue();
}

void ServerRequests::ResendWhenDue() {
    CallOnFrameWhenDue(clock_, *resendDue_, alive_, [this] {
        if (!resendDue_) {
            return;
        }
        // Cleared before `Execute`: if the new attempt fails at once, `Resend` stores the next due
        // time here, and clearing it afterwards would lose that pause.
        resendDue_.reset();
        requestsQueue_.front()->Execute();
    });
}

void ServerRequests::RaiseError(const ErrorInfo& error) {
    try {
        // An exception let through here would skip the removal of the front request in
        // `OnRequestComplete`, and the queue would stop.
        onError.Invoke(error.type, error.data);
    } catch (...) {
        Log::Exception(std::current_exception());
    }
}

void ServerRequests::DispatchRecord(const std::string& key, const Json& record) {
    auto it = listeners_.find(key);
    if (it == listeners_.end()) {
        return;
    }
    std::shared_ptr<ListenerList> list = it->second;
    list->Invoke(record);
}

ResponseListenerHandle ServerRequests::AddResponseListener(std::string_view type,
                                                           ResponseListener callback) {
    auto it = listeners_.find(type);
    if (it == listeners_.end()) {
        // The list is created with the first listener of its key; a record whose key has no list
        // is dropped by `DispatchRecord`.
        it = listeners_.emplace(std::string(type), std::make_shared<ListenerList>()).first;
    }
    return it->second->Add(std::move(callback));
}

void ServerRequests::RemoveResponseListener(std::string_view type, ResponseListenerHandle handle) {
    auto it = listeners_.find(type);
    if (it == listeners_.end()) {
        return;
    }
    // The emptied list stays: its handles must never be reused for a later listener.
    it->second->Remove(handle);
}

void ServerRequests::SetUser(std::string_view platform, std::string_view uid,
                             std::string_view token, std::string_view lang) {
    // Built whole and then swapped in, so no field of an earlier user remains.
    Json user = Json::object();
    user["platform"] = std::string(platform);
    user["uid"] = std::string(uid);
    user["token"] = std::string(token);
    user["lang"] = std::string(lang);
    user_ = std::move(user);
}

}  // namespace folio::Server

#pragma once
// One queued request of the channel: it builds its URL, sends it, reads the answer envelope
// and tells the channel how the attempt ended. It is the request's progress handle and its
// own wait handle ("Waiting for connection" while the network is away).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/json.h"
#include "platform/http/http_client.h"
#include "server/error_type.h"
#include "server/progress_handle.h"
#include "server/request_sender.h"
#include "server/wait_handle.h"
#include "server/wait_text.h"

namespace folio::Server {

// What every handler of one channel shares.
struct RequestEndpoint {
    Platform::IHttpClient* http = nullptr;
    std::string requestUri;
    std::string version;
    Translate translate;
};

class RequestHandler final : public IProgressHandle,
                             public IWaitHandle,
                             public std::enable_shared_from_this<RequestHandler> {
public:
    using ReceivedInfo = std::function<void(const std::string& key, const Json& record)>;
    // The ErrorInfo is set for CompleteType::Error only.
    using Complete = std::function<void(CompleteType type, std::optional<ErrorInfo> error)>;

    RequestHandler(std::shared_ptr<const RequestEndpoint> endpoint, std::string type,
                   RequestParameters parameters, OnResponse callback);
    ~RequestHandler() override;
    RequestHandler(const RequestHandler&) = delete;
    RequestHandler& operator=(const RequestHandler&) = delete;

    const std::string& type() const { return type_; }
    const RequestParameters& parameters() const { return parameters_; }
    bool waitForNetwork() const { return waitForNetwork_; }
    bool hasRequest() const { return request_ != nullptr; }

    float progress() const override;
    bool isDone() const override { return isDone_; }
    bool NeedToWait() override { return waitForNetwork_; }
    std::optional<std::string> text() const override;

    // Starts one attempt. Must be owned by a shared_ptr.
    void Execute();
    // Drops the attempt in flight without ending it, and the callback with it.
    void Cancel();

    ReceivedInfo onReceivedInfo;
    Complete onComplete;

private:
    struct Outcome {
        CompleteType type = CompleteType::Success;
        std::optional<ErrorInfo> error;
    };
    static Outcome Failure(ErrorType type, ErrorData data);

    void OnComplete(Platform::IHttpRequest& http);
    // Runs the listeners and the callback of a successful answer.
    Outcome ReadAnswer(std::string_view body);
    Outcome ReadError(const Json& answer);
    void End(Outcome outcome);

    std::shared_ptr<const RequestEndpoint> endpoint_;
    bool isDone_ = false;
    std::string type_;
    RequestParameters parameters_;
    OnResponse callback_;
    std::shared_ptr<Platform::IHttpRequest> request_;
    bool waitForNetwork_ = false;
};

}  // namespace folio::Server

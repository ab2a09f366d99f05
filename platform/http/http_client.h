#pragma once
// The HTTP client the system code talks to. Requests never block: `Poll()`, called once per
// frame on the main thread, moves every transfer forward and runs the completions of the
// transfers that ended, on that same thread, in the order they ended. A completion runs at
// most once, and never after `Abort()`. Nothing here is thread-safe; use it from the main
// thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace folio::Platform {

enum class HttpResult : int32_t {
    InProgress = 0,
    Success = 1,
    // The server could not be reached or the transfer broke off.
    ConnectionError = 2,
    // The server answered with an HTTP error status (see `responseCode()`).
    ProtocolError = 3,
    // The answer arrived but cannot be used (undecodable encoding, over the size limit).
    DataProcessingError = 4,
};

std::string_view HttpResultName(HttpResult result);

// One transfer. It keeps its answer after it ended until the last owner lets it go.
class IHttpRequest {
public:
    virtual ~IHttpRequest() = default;

    virtual bool isDone() const = 0;
    virtual HttpResult result() const = 0;
    // The HTTP status of the answer; 0 when no answer arrived.
    virtual int64_t responseCode() const = 0;
    // 0 to 1 each; a direction with nothing to send or receive counts as 1 once it ended.
    virtual float uploadProgress() const = 0;
    virtual float downloadProgress() const = 0;
    // What went wrong, for logs. Never contains the request's URL.
    virtual std::string_view error() const = 0;
    // The body as received. `text()` and `bytes()` are the same octets.
    virtual std::string_view text() const = 0;
    virtual std::basic_string_view<uint8_t> bytes() const = 0;

    // Ends the transfer at once; its completion will not run. Ending an ended one is a no-op.
    virtual void Abort() = 0;
};

// The state every request reports, kept in one place: clients fill the fields, callers read
// them through IHttpRequest.
class HttpRequestState : public IHttpRequest {
public:
    bool isDone() const override { return result_ != HttpResult::InProgress; }
    HttpResult result() const override { return result_; }
    int64_t responseCode() const override { return responseCode_; }
    float uploadProgress() const override { return uploadProgress_; }
    float downloadProgress() const override { return downloadProgress_; }
    std::string_view error() const override { return error_; }
    std::string_view text() const override { return body_; }
    std::basic_string_view<uint8_t> bytes() const override {
        return {reinterpret_cast<const uint8_t*>(body_.data()), body_.size()};
    }

protected:
    HttpResult result_ = HttpResult::InProgress;
    int64_t responseCode_ = 0;
    float uploadProgress_ = 0.0f;
    float downloadProgress_ = 0.0f;
    std::string body_;
    std::string error_;
};

using HttpCompletion = std::function<void(IHttpRequest& request)>;

class IHttpClient {
public:
    virtual ~IHttpClient() = default;

    // Starts a GET of `url`. The transfer begins on the next `Poll()`.
    virtual std::shared_ptr<IHttpRequest> Get(std::string_view url, HttpCompletion onComplete) = 0;
    // Forgets every cookie the client holds.
    virtual void ClearCookieCache() = 0;
    // Drives the transfers and runs the completions of those that ended.
    virtual void Poll() = 0;
};

}  // namespace folio::Platform

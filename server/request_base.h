#pragma once
// The typed layer the message families are written in. A concrete request derives from
// RequestBase<> (no value) or RequestBase<T> (its own record converted to T), is created
// with std::make_shared, sends itself once and is kept alive only by the channel's queue
// entry until its answer has been handled. Its callback runs at most once.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/json.h"
#include "server/progress_handle.h"
#include "server/request_sender.h"

namespace folio::Server {

template <class T = void>
class RequestBase;

template <>
class RequestBase<void> : public std::enable_shared_from_this<RequestBase<void>> {
public:
    using OnResponseCallback = std::function<void(bool success)>;

    RequestBase(IRequestSender& sender, OnResponseCallback callback)
        : sender_(sender), callback_(std::move(callback)) {}
    virtual ~RequestBase() = default;

protected:
    void SendRequest(std::string type, RequestParameters parameters) {
        Server::OnResponse onResponse;
        // A request nobody waits for needs no one to keep it alive.
        if (callback_) {
            onResponse = [self = shared_from_this()](bool success, const Json&) {
                self->OnResponse(success);
            };
        }
        sender_.SendRequest(std::move(type), std::move(parameters), std::move(onResponse));
    }

    IRequestSender& sender() const { return sender_; }

private:
    void OnResponse(bool success) {
        OnResponseCallback callback = std::move(callback_);
        callback_ = nullptr;
        if (callback) {
            callback(success);
        }
    }

    IRequestSender& sender_;
    OnResponseCallback callback_;
};

template <class T>
class RequestBase : public std::enable_shared_from_this<RequestBase<T>> {
public:
    using OnResponseCallback = std::function<void(bool success, const T& value)>;

    RequestBase(IRequestSender& sender, OnResponseCallback callback)
        : sender_(sender), callback_(std::move(callback)) {}
    virtual ~RequestBase() = default;

protected:
    std::shared_ptr<IProgressHandle> SendRequest(std::string type, RequestParameters parameters) {
        return sender_.SendRequest(
            std::move(type), std::move(parameters),
            [self = this->shared_from_this()](bool success, const Json& node) {
                self->OnResponse(success, node);
            });
    }

    // Turns the request's own record (null when the answer had none) into the value. A
    // throw ends the request as a FatalClient error; the callback is then not called.
    virtual T ConvertResult(const Json& node) = 0;

    IRequestSender& sender() const { return sender_; }

private:
    void OnResponse(bool success, const Json& node) {
        if (!callback_) {
            return;
        }
        T value = success ? ConvertResult(node) : T{};
        OnResponseCallback callback = std::move(callback_);
        callback_ = nullptr;
        callback(success, value);
    }

    IRequestSender& sender_;
    OnResponseCallback callback_;
};

}  // namespace folio::Server

#pragma once
// What every message family shares: reading records with the protocol's conventions (a
// missing string reads as none, a missing integer as 0, a missing boolean as false), the
// "user" parameter, date-times, and sending a request whose record converts to a value.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/json.h"
#include "server/listener_converter.h"
#include "server/request_base.h"
#include "server/request_sender.h"

namespace folio::Server {

// A record that does not convert; the channel reports it as a FatalClient error.
class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using TimePoint = Clock::TimePoint;
// (key, amount) pairs in the order of their JSON object.
using RewardItems = std::vector<std::pair<std::string, int32_t>>;

// The request's own record; raises RecordError when the answer had none.
const Json& RequireRecord(const Json& node, std::string_view name);
// A 32-bit integer member: 0 when missing or not a number; clamped to the 32-bit range.
int32_t ReadInt32(const Json& node, std::string_view key);
int32_t NodeInt32(const Json& node);
// A member given as a decimal integer, as a number or as text; raises RecordError otherwise.
int64_t ReadRequiredInt64(const Json& node, std::string_view key);
// An object member as (key, integer) pairs in order; empty when it is not an object.
RewardItems ReadItems(const Json& node, std::string_view key);
// A member that is an array, or an empty array.
const Json& ArrayMember(const Json& node, std::string_view key);
// A UTC date-time text ("2026-12-23 18:00:00"); raises RecordError when it does not parse.
TimePoint ReadUtcTime(const Json& node, std::string_view key);
// A date-time text taken as the device's local wall-clock time, without zone conversion.
TimePoint ReadLocalTime(const Json& node, std::string_view key);
// now + a number of seconds (fractions allowed; not a number counts as 0).
TimePoint SecondsFromNow(const Clock& clock, const Json& seconds);

// The signed-in user's identity for the "user" parameter. Raises InvalidOperationError
// before a sign-in: a request must never carry a null identity.
Json RequireUser(IRequestSender& sender);

// A one-shot request whose record is converted by a function.
template <class T>
class ConvertingRequest final : public RequestBase<T> {
public:
    using Convert = std::function<T(const Json& node)>;
    using Callback = typename RequestBase<T>::OnResponseCallback;

    ConvertingRequest(IRequestSender& sender, Callback callback, Convert convert)
        : RequestBase<T>(sender, std::move(callback)), convert_(std::move(convert)) {}

    std::shared_ptr<IProgressHandle> Send(std::string type, Json parameters) {
        return this->SendRequest(std::move(type), std::move(parameters));
    }

protected:
    T ConvertResult(const Json& node) override { return convert_(node); }

private:
    Convert convert_;
};

// A one-shot request that only reports success.
class PlainRequest final : public RequestBase<> {
public:
    using RequestBase::RequestBase;
    void Send(std::string type, Json parameters) {
        SendRequest(std::move(type), std::move(parameters));
    }
};

template <class T>
std::shared_ptr<IProgressHandle> SendConverting(IRequestSender& sender, std::string type,
                                                Json parameters,
                                                typename ConvertingRequest<T>::Convert convert,
                                                typename ConvertingRequest<T>::Callback callback) {
    auto request =
        std::make_shared<ConvertingRequest<T>>(sender, std::move(callback), std::move(convert));
    return request->Send(std::move(type), std::move(parameters));
}

inline void SendPlain(IRequestSender& sender, std::string type, Json parameters,
                      RequestBase<>::OnResponseCallback callback) {
    auto request = std::make_shared<PlainRequest>(sender, std::move(callback));
    request->Send(std::move(type), std::move(parameters));
}

template <class T>
std::unique_ptr<ListenerConverter<T>> Listen(IResponseCallbacksContainer& container,
                                             std::string key,
                                             typename ListenerConverter<T>::Converter converter,
                                             typename ListenerConverter<T>::OnResult listener) {
    return std::make_unique<ListenerConverter<T>>(std::move(key), std::move(converter), container,
                                                  std::move(listener));
}

}  // namespace folio::Server

#pragma once
// The faces of the request channel that the rest of the system sees.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/json.h"
#include "server/progress_handle.h"

namespace folio::Server {

// A request's answer: `node` is the request's own record, null when the answer had none.
using OnResponse = std::function<void(bool success, const Json& node)>;

// Request parameters: a JSON object whose member order is the order on the wire, or null for
// none. Strings travel as their text, every other value as its compact JSON text.
using RequestParameters = Json;

class InvalidOperationError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class IRequestSender {
public:
    virtual ~IRequestSender() = default;
    // Queues `type`. Throws InvalidOperationError, queueing nothing, when `parameters` holds
    // the reserved key "request" or is neither null nor an object. The handle stays valid
    // after the request has ended.
    virtual std::shared_ptr<IProgressHandle> SendRequest(std::string type,
                                                         RequestParameters parameters,
                                                         OnResponse callback) = 0;
};

using ResponseListener = std::function<void(const Json& record)>;
using ResponseListenerHandle = uint64_t;

// Listeners for records the server pushes inside any answer, by record key.
class IResponseCallbacksContainer {
public:
    virtual ~IResponseCallbacksContainer() = default;
    // Listeners of one key run in the order they were added.
    virtual ResponseListenerHandle AddResponseListener(std::string_view type,
                                                       ResponseListener callback) = 0;
    // Removes exactly the listener added under `handle`; unknown keys and handles are ignored.
    virtual void RemoveResponseListener(std::string_view type, ResponseListenerHandle handle) = 0;
};

class IRequestUserInfo {
public:
    virtual ~IRequestUserInfo() = default;
    // The signed-in user's identity object; null before the first sign-in.
    virtual const Json& user() const = 0;
};

}  // namespace folio::Server

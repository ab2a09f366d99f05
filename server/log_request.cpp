/*
 * Packs one log line and its context into a single request, sent without a callback.
 */
#include "server/log_request.h"

namespace folio::Server {

void LogRequest::ErrorLog(IRequestSender& sender, const std::string& type,
                          const std::string& message, const std::string& stacktrace,
                          const Json& info) {
    // RequireUser is not called, so failures before a sign-in can be reported too.
    SendPlain(
        sender, "error",
        Json{{"type", type}, {"message", message}, {"trace", stacktrace}, {"parameters", info}},
        nullptr);
}

}  // namespace folio::Server

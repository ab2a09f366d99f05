#pragma once
// Error reports: "error". Nobody waits for the answer.

#include <string>

#include "server/message_support.h"

namespace folio::Server {

class LogRequest {
public:
    // `info` names the user and the context; the report carries no "user" parameter.
    static void ErrorLog(IRequestSender& sender, const std::string& type,
                         const std::string& message, const std::string& stacktrace,
                         const Json& info);
};

}  // namespace folio::Server

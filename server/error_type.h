#pragma once
// How a request ends and what the channel raises when it ends badly.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace folio::Server {

enum class ErrorType : int32_t {
    Server = 0,
    User = 1,
    Version = 2,
    FatalClient = 3,
    Maintenance = 4,
};

std::string_view ErrorTypeName(ErrorType type);

// The data raised with an error: a text (a message, an update link, a failure text), none
// when the server sent no text, or the end of a maintenance for `Maintenance`.
using ErrorData = std::variant<std::monostate, std::string, std::chrono::system_clock::time_point>;

struct ErrorInfo {
    ErrorType type = ErrorType::Server;
    ErrorData data;
};

// How a handler ends one attempt.
enum class CompleteType : int32_t {
    Success = 0,
    Error = 1,
    Resend = 2,
};

}  // namespace folio::Server

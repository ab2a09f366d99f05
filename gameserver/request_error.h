#pragma once
// A refusal: the envelope answers "success": false with this code and message. Code 2 is a
// text the player reads; 1 is the server's own failure; 3 asks for an update (with a link);
// 5 is maintenance (with its end). Code 4 is never sent: the client resends it at once and
// for ever.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace folio::GameServer {

enum class ErrorCode : int32_t { Server = 1, User = 2, Version = 3, Maintenance = 5 };

class RequestError : public std::runtime_error {
public:
    RequestError(ErrorCode errorCode, const std::string& message)
        : std::runtime_error(message), code(errorCode) {}

    ErrorCode code;
    std::optional<std::string> link;     // with Version
    std::optional<std::string> endTime;  // with Maintenance, UTC text
};

// The usual refusal the player reads.
[[noreturn]] inline void Refuse(const std::string& message) {
    throw RequestError(ErrorCode::User, message);
}

}  // namespace folio::GameServer

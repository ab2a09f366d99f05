/*
 * Maps each error type to a fixed name; the views point at literals, so they stay valid for the
 * whole run.
 */
#include "server/error_type.h"

namespace folio::Server {

std::string_view ErrorTypeName(ErrorType type) {
    switch (type) {
        case ErrorType::Server:
            return "Server";
        case ErrorType::User:
            return "User";
        case ErrorType::Version:
            return "Version";
        case ErrorType::FatalClient:
            return "FatalClient";
        case ErrorType::Maintenance:
            return "Maintenance";
    }
    // Reached only by a number cast to ErrorType that matches no enumerator.
    return "Unknown";
}

}  // namespace folio::Server

#pragma once
// A fault in chapter content. Raised table errors end the current operation and carry a
// message beginning with TABLE_ERROR_PREFIX; logged ones go to Log::Error with the same prefix.

#include <stdexcept>
#include <string>
#include <string_view>

namespace folio::Reader {

inline constexpr std::string_view TABLE_ERROR_PREFIX = "[Table Error] ";

class TableError : public std::runtime_error {
public:
    // `message` is the text after the prefix.
    explicit TableError(std::string_view message)
        : std::runtime_error(std::string(TABLE_ERROR_PREFIX).append(message)) {}
};

// Logs "[Table Error] " + message at error level.
void LogTableError(std::string_view message);

}  // namespace folio::Reader

#pragma once
// What the error reporter shows errors through; the interface's error window implements it.

#include <cstdint>
#include <string>

#include "core/clock.h"
#include "server/error_type.h"

namespace folio::Server {

// What the window's button does with its data.
enum class ErrorDataType : int32_t {
    Clipboard = 0,  // the data is a text the player can copy to report the problem
    Link = 1,       // the data is a link the button opens
};

class IErrorWindow {
public:
    virtual ~IErrorWindow() = default;
    // The window of `type` saying until when (a maintenance end).
    virtual void Show(ErrorType type, Clock::TimePoint time) = 0;
    // The window of `type` with a button for `data`.
    virtual void Show(ErrorType type, ErrorDataType dataType, std::string data) = 0;
};

}  // namespace folio::Server

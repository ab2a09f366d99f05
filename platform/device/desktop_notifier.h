#pragma once
// The desktop's notification service: shows a notification now, closes it, and reports a
// click. Scheduling (when to show what) is the caller's; this only talks to the desktop.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/event.h"

namespace folio::Platform {

class IDesktopNotifier {
public:
    using Id = uint32_t;
    virtual ~IDesktopNotifier() = default;

    // Connects to the service. False, with one warning, when the desktop has none; every
    // later Show then gives none. Calling it again after success does nothing and answers true.
    virtual bool Start() = 0;
    // Shows a notification at once. The id is the notifier's own and valid at once, even while
    // the desktop is still being asked; none when there is no service.
    virtual std::optional<Id> Show(std::string_view title, std::string_view text,
                                   std::string_view data) = 0;
    virtual void Close(Id id) = 0;
    virtual void CloseAll() = 0;

    // Main thread: the player clicked a notification; gives the data it was shown with.
    Event<const std::string&> onActivated;
};

}  // namespace folio::Platform

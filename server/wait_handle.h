#pragma once
// The waiting indicator polls these every frame.

#include <optional>
#include <string>

namespace folio::Server {

class IWaitHandle {
public:
    virtual ~IWaitHandle() = default;
    // Asking may update the handle's own state (see the channel-wide handle), hence not const.
    virtual bool NeedToWait() = 0;
    // What to show while waiting; none when there is nothing to say.
    virtual std::optional<std::string> text() const = 0;
};

class IWaitHandleContainer {
public:
    virtual ~IWaitHandleContainer() = default;
    virtual IWaitHandle& GetWaitHandle() = 0;
};

}  // namespace folio::Server

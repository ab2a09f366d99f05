#pragma once
// The channel-wide wait handle: it asks to wait while the request in flight waits for the
// network, or once the channel has been busy for more than WAIT_AFTER seconds. It keeps
// asking until it sees the channel idle, so back-to-back requests do not make the waiting
// indicator flicker.

#include <optional>
#include <string>

#include "core/clock.h"
#include "server/wait_handle.h"

namespace folio::Server {

class ServerRequests;

class WaitAllResponsesHandle final : public IWaitHandle {
public:
    static constexpr float WAIT_AFTER = 0.5f;

    WaitAllResponsesHandle(const ServerRequests& requests, const Clock& clock)
        : requests_(requests), clock_(clock) {}

    bool NeedToWait() override;
    std::optional<std::string> text() const override;

private:
    const ServerRequests& requests_;
    const Clock& clock_;
    bool isWaiting_ = false;
};

}  // namespace folio::Server

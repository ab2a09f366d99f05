#pragma once
// The store's in-app review prompt: ask for a review flow (the store says whether one may be
// shown now and hands an opaque ticket), then launch it with that ticket. Either step may end
// with an error; the caller then sends the player to the store page instead. Answers come on
// the main thread, never inside the call. Phones use the store's review SDK; the desktop has no
// such prompt.

#include <functional>
#include <optional>
#include <string>

namespace folio::Platform {

struct ReviewInfo {
    // Opaque to the application; the back end's own ticket.
    std::string ticket;
};

class IReviewService {
public:
    // The ticket, or the error that stopped the request.
    using OnRequested = std::function<void(std::optional<ReviewInfo> info, std::optional<std::string> error)>;
    // None when the flow ended well (which says nothing about whether the player rated).
    using OnLaunched = std::function<void(std::optional<std::string> error)>;
    virtual ~IReviewService() = default;
    virtual void RequestReviewFlow(OnRequested onRequested) = 0;
    virtual void LaunchReviewFlow(const ReviewInfo& info, OnLaunched onLaunched) = 0;
};

}  // namespace folio::Platform

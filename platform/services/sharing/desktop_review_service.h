#pragma once
// The review prompt on the desktop: there is no in-app flow, so every request answers with an
// error, on the main thread through the injected post function, and the rate-us window then
// opens the store page in the browser.

#include <functional>

#include "platform/device/review_service.h"

namespace folio::Platform {

class DesktopReviewService final : public IReviewService {
public:
    static constexpr const char* NO_FLOW = "no in-app review on this device";
    // `post` runs a function on the main thread later (the app passes MainThreadQueue::Enqueue).
    explicit DesktopReviewService(std::function<void(std::function<void()>)> post) : post_(std::move(post)) {}

    void RequestReviewFlow(OnRequested onRequested) override;
    void LaunchReviewFlow(const ReviewInfo& info, OnLaunched onLaunched) override;

private:
    std::function<void(std::function<void()>)> post_;
};

}  // namespace folio::Platform

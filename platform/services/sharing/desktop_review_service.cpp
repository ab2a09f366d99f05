/*
 * Answers both review calls with the same NO_FLOW error. The answer is queued through post_, so a
 * caller's handler does not run inside its own request; an empty handler is skipped.
 */
#include "platform/services/sharing/desktop_review_service.h"

#include <string>

namespace folio::Platform {

void DesktopReviewService::RequestReviewFlow(OnRequested onRequested) {
    post_([onRequested = std::move(onRequested)] {
        if (onRequested) {
            onRequested(std::nullopt, std::string(NO_FLOW));
        }
    });
}

void DesktopReviewService::LaunchReviewFlow(const ReviewInfo&, OnLaunched onLaunched) {
    post_([onLaunched = std::move(onLaunched)] {
        if (onLaunched) {
            onLaunched(std::string(NO_FLOW));
        }
    });
}

}  // namespace folio::Platform

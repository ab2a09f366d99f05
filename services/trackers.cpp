/*
 * Starts the trackers and keeps the second one's user id current through a subscription that the
 * destructor removes, so the user storage must still exist then.
 */
#include "services/trackers.h"

#include "user/user_storage.h"

namespace folio::Common {

void AttributionTracker::Init() {
    tracker_.Start(keys_.developerKey, keys_.appId);
    tracker_.StartTracking();
}

TrackerManager::~TrackerManager() {
    if (user_ && userChanged_) {
        user_->onUserChanged.Remove(*userChanged_);
    }
}

void TrackerManager::Init() {
    tracker_.DisableLocationTracking();
    tracker_.Start(keys_.sdkKey);
}

void TrackerManager::OnUserInit(User::UserStorage& user) {
    // A repeated call moves the subscription instead of adding a second one.
    if (user_ && userChanged_) {
        user_->onUserChanged.Remove(*userChanged_);
    }
    user_ = &user;
    userChanged_ = user.onUserChanged.Add([this] { UpdateUserInfo(); });
    UpdateUserInfo();
}

void TrackerManager::UpdateUserInfo() { tracker_.SetCustomUserId(std::to_string(user_->id())); }

}  // namespace folio::Common

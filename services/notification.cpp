/*
 * Schedules local notifications when the program is paused or quits and clears them when it
 * resumes. Pause and quit let the registered performers add their notifications through the
 * platform back end, unless the settings turn them off. Until Init has run with a platform, none
 * of the three does anything.
 */
#include "services/notification.h"

#include <algorithm>
#include <exception>

#include "core/log.h"
#include "services/platform_notification.h"
#include "user/settings.h"

namespace folio::NNotification {

void Notification::Init() {
    if (!platform_ || isInited_) {
        return;
    }
    platform_->Init();
    platform_->Clear();
    // Becomes true only with a platform present; OnResume and RunNotifications rely on that when
    // they use platform_ unchecked.
    isInited_ = true;
}

// Performers are held by address and not owned, so one must be removed before it is destroyed.
void Notification::AddPerformer(Platform::INotificationPerformer& performer) {
    if (std::find(performers_.begin(), performers_.end(), &performer) == performers_.end()) {
        performers_.push_back(&performer);
    }
}

void Notification::RemovePerformer(Platform::INotificationPerformer& performer) {
    std::erase(performers_, &performer);
}

void Notification::Clear() {
    if (platform_) {
        platform_->Clear();
    }
}

void Notification::OnPause() { RunNotifications(); }

void Notification::OnQuit() { RunNotifications(); }

void Notification::OnResume() {
    if (isInited_) {
        platform_->Clear();
    }
}

void Notification::RunNotifications() {
    const User::Settings* settings = settings_ ? settings_ : User::Settings::instance();
    if (!isInited_ || (settings && !settings->GetNotify())) {
        return;
    }
    // Clearing first keeps a quit after a pause from scheduling everything twice.
    platform_->Clear();
    // A copy: a performer may remove itself (or another) while the list runs.
    const std::vector<Platform::INotificationPerformer*> performers = performers_;
    for (Platform::INotificationPerformer* performer : performers) {
        // A performer removed during this run may already be destroyed, so its pointer is only
        // compared, not used.
        if (std::find(performers_.begin(), performers_.end(), performer) == performers_.end()) {
            continue;
        }
        try {
            performer->Execute(*platform_);
        } catch (const std::exception& e) {
            Log::Exception(e);
        } catch (...) {
            Log::Error("Notifications: a performer failed");
        }
    }
}

}  // namespace folio::NNotification

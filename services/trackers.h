#pragma once
// The two attribution trackers, started once per run with the build's keys.

#include <optional>
#include <string>

#include "core/event.h"
#include "platform/device/analytics_backends.h"

namespace folio::User {
class UserStorage;
}

namespace folio::Common {

// The build's tracker settings.
struct TrackerKeys {
    std::string developerKey;  // the first tracker's (22 letters and digits)
    std::string appId;         // the application's package identifier
    std::string sdkKey;        // the second tracker's (20 digits)
};

class AttributionTracker {
public:
    AttributionTracker(Platform::IAttributionBackend& tracker, TrackerKeys keys)
        : tracker_(tracker), keys_(std::move(keys)) {}
    void Init();

private:
    Platform::IAttributionBackend& tracker_;
    TrackerKeys keys_;
};

class TrackerManager {
public:
    TrackerManager(Platform::ITrackerBackend& tracker, TrackerKeys keys)
        : tracker_(tracker), keys_(std::move(keys)) {}
    ~TrackerManager();
    TrackerManager(const TrackerManager&) = delete;
    TrackerManager& operator=(const TrackerManager&) = delete;

    void Init();
    // After sign-in: the tracker follows the signed-in user from now on.
    void OnUserInit(User::UserStorage& user);

private:
    void UpdateUserInfo();

    Platform::ITrackerBackend& tracker_;
    TrackerKeys keys_;
    User::UserStorage* user_ = nullptr;
    std::optional<EventHandle> userChanged_;
};

}  // namespace folio::Common

#pragma once
// The outside services behind the application's analytics: the analytics and crash-report
// service and the two attribution trackers. Phones have SDKs for them; the desktop writes what
// they would send to a local file. The application talks to these contracts only.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace folio::Platform {

using EventParameters = std::map<std::string, std::string>;

class IAnalyticsBackend {
public:
    virtual ~IAnalyticsBackend() = default;
    // Checks (and where it can, fixes) what the service needs. `done` gets "available" or the
    // reason it is not, and may run on any thread.
    virtual void CheckDependencies(std::function<void(std::string status)> done) = 0;
    // The install's instance id; none when it cannot be had. `done` may run on any thread.
    virtual void GetAppInstanceId(std::function<void(std::optional<std::string> id)> done) = 0;
    virtual void LogEvent(std::string_view name, const EventParameters& parameters) = 0;
    // The user id crash reports carry.
    virtual void SetCrashReportUserId(std::string_view id) = 0;
};

// The first attribution tracker: installs and events.
class IAttributionBackend {
public:
    virtual ~IAttributionBackend() = default;
    virtual void Start(std::string_view developerKey, std::string_view appId) = 0;
    virtual void StartTracking() = 0;
    virtual void TrackEvent(std::string_view name, const EventParameters& parameters) = 0;
};

// The second tracker: events, registrations and logins of a custom user id.
class ITrackerBackend {
public:
    virtual ~ITrackerBackend() = default;
    virtual void DisableLocationTracking() = 0;
    virtual void Start(std::string_view sdkKey) = 0;
    virtual void SetCustomUserId(std::string_view id) = 0;
    virtual void TrackEvent(std::string_view name, const EventParameters& parameters) = 0;
    virtual void TrackRegistration(std::string_view userId) = 0;
    virtual void TrackLogin(std::string_view userId, const EventParameters& parameters) = 0;
    // None before Start.
    virtual std::optional<std::string> InstanceId() = 0;
};

}  // namespace folio::Platform

#pragma once
// The analytics and attribution services as sign-in reports to them. Their back ends come
// with the platform services.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace folio::Platform {

class IAnalyticsService {
public:
    virtual ~IAnalyticsService() = default;
    // A device account was created on the server.
    virtual void UserRegistered(int32_t uid) = 0;
    // Every completed sign-in, with its method ("custom", "google").
    virtual void UserAuthenticated(int32_t uid, std::string_view service) = 0;
    // The attribution tracker's instance id; none when it has none. May throw: callers
    // ignore any failure.
    virtual std::optional<std::string> TrackerInstanceId() = 0;
    // The crash reports name this user (the decimal user id).
    virtual void SetCrashReportUserId(std::string_view uid) = 0;
};

}  // namespace folio::Platform

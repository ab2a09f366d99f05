/*
 * Supplies in-memory implementations of the device, sign-in, analytics and notification
 * interfaces. Tests set public fields to choose the answers and read others to see which calls
 * arrived. Sign-ins stay queued until the test completes them, and the notification scheduler runs
 * its performers against whichever platform object the test passes in. Nothing here locks, so a
 * fake must be used from one thread at a time.
 */
#pragma once
// Test doubles for the device and the platform services that are not built yet: they
// record what they were asked and answer as the test says.

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/device/analytics_service.h"
#include "platform/device/device_info.h"
#include "platform/device/notification_service.h"
#include "platform/device/sign_in_provider.h"

namespace folio::testing {

// Starts out German. The getters return references to members, so a reference taken before
// SetCulture shows the new culture afterwards. The description is separate data and does not
// follow SetCulture; a test that needs them to agree must change both.
class FakeDeviceInfo final : public Platform::IDeviceInfo {
public:
    FakeDeviceInfo()
        : region_(Platform::RegionOrFallback("DE")), culture_(Platform::CultureOrFallback("de")) {}

    const Platform::RegionInfo& region() override { return region_; }
    const Platform::CultureInfo& culture() override { return culture_; }
    Platform::DeviceDescription Describe() override { return description; }

    void SetCulture(const std::string& language) {
        culture_ = Platform::CultureOrFallback(language);
    }

    Platform::DeviceDescription description{"Linux",
                                            "Test Phone",
                                            {"Null", 0},
                                            "Linux 6.1",
                                            {1080, 1920, 480},
                                            "1.2.3",
                                            std::chrono::minutes(60)};

private:
    Platform::RegionInfo region_;
    Platform::CultureInfo culture_;
};

// Completes a sign-in only when the test says so, as the provider does on its own thread.
class FakeServicesAuth final : public Platform::IServicesAuthManager {
public:
    // Shares one queue with LoginGoogle, so completions run in the order of the calls, whichever
    // kind they were. The two counters tell the kinds apart.
    void AuthGoogle(OnComplete onComplete) override {
        silentCalls++;
        pending.push_back(std::move(onComplete));
    }
    void LoginGoogle(OnComplete onComplete) override {
        interactiveCalls++;
        pending.push_back(std::move(onComplete));
    }
    void SignOut() override { signOuts++; }
    // Completes the oldest pending sign-in.
    void Complete(const Platform::SignInResult& result) {
        // The callback leaves the queue before it runs, because it may start another sign-in and
        // so append to the same queue. At least one sign-in must be pending, since front() on an
        // empty deque is undefined.
        OnComplete next = std::move(pending.front());
        pending.pop_front();
        next(result);
    }
    // The default result, with no field filled in.
    static Platform::SignInResult Failure() { return {}; }
    static Platform::SignInResult Success(std::string id, std::string token) {
        return {true, std::move(id), std::move(token),
                Json{{"name", "Ann Reader"}, {"email", "ann@example.org"}}};
    }

    std::deque<OnComplete> pending;
    int silentCalls = 0;
    int interactiveCalls = 0;
    int signOuts = 0;
};

class FakeAnalytics final : public Platform::IAnalyticsService {
public:
    void UserRegistered(int32_t uid) override { registered.push_back(uid); }
    void UserAuthenticated(int32_t uid, std::string_view service) override {
        // The view may refer to text that is gone after the call, so the record keeps a string of
        // its own.
        authenticated.emplace_back(uid, std::string(service));
    }
    std::optional<std::string> TrackerInstanceId() override {
        // Checked first, so a failure wins even when trackerId is set. With neither set the answer
        // is nullopt, which lets tests tell a tracker without an identifier from one that throws.
        if (trackerFails) {
            throw std::runtime_error("tracker not started");
        }
        return trackerId;
    }
    void SetCrashReportUserId(std::string_view uid) override { crashReportUserIds.emplace_back(uid); }

    std::vector<int32_t> registered;
    std::vector<std::string> crashReportUserIds;
    std::vector<std::pair<int32_t, std::string>> authenticated;
    std::optional<std::string> trackerId;
    bool trackerFails = false;
};

struct SentNotification {
    std::string title;
    std::string text;
    std::string data;
    Clock::TimePoint fireTime;
};

class FakeNotificationPlatform final : public Platform::IPlatformNotification {
public:
    std::optional<std::string> Send(std::string_view title, std::string_view text,
                                    std::string_view data, Clock::TimePoint fireTime) override {
        sent.push_back({std::string(title), std::string(text), std::string(data), fireTime});
        // The identifier is the count after adding: the first notification gets "1", the second
        // "2". Emptying sent in a test starts the numbers over.
        return std::to_string(sent.size());
    }
    // Leaves no trace, so a test cannot learn from this fake whether something was cancelled.
    void Cancel(std::string_view) override {}
    // Counts the call but keeps sent, so earlier notifications can still be examined.
    void Clear() override { ++clears; }

    std::vector<SentNotification> sent;
    int clears = 0;
};

class FakeNotificationScheduler final : public Platform::INotificationScheduler {
public:
    // Compares addresses, so adding the same performer twice keeps one entry and Run executes it
    // once. The list does not own its performers; each must be removed before it is destroyed if
    // Run may still be called.
    void AddPerformer(Platform::INotificationPerformer& performer) override {
        for (auto* known : performers) {
            if (known == &performer) {
                return;
            }
        }
        performers.push_back(&performer);
    }
    void RemovePerformer(Platform::INotificationPerformer& performer) override {
        std::erase(performers, &performer);
    }
    // Only counts the call; the performers stay registered.
    void Clear() override { ++clears; }
    // What going to the background does.
    void Run(Platform::IPlatformNotification& platform) {
        // Runs in the order of registration and keeps the performers for a later Run. Execute must
        // not add or remove performers here, as that would invalidate the loop's iterators.
        for (auto* performer : performers) {
            performer->Execute(platform);
        }
    }

    std::vector<Platform::INotificationPerformer*> performers;
    int clears = 0;
};

}  // namespace folio::testing

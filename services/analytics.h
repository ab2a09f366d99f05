#pragma once
// The application's own analytics events, sent to the analytics service and both trackers,
// and a small local record ("novel-analytics.json" in the data folder) so that once-only events
// go out once and the number of chapters read is known: interstitials and the rate-us prompt
// start after a number of chapters.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/device/analytics_backends.h"
#include "platform/device/analytics_service.h"

namespace folio::Common {

class Analytics final : public Platform::IAnalyticsService {
public:
    static constexpr const char* FILE_NAME = "novel-analytics.json";

    struct AnalyticsInfo {
        bool menu = false;
        std::set<int32_t> readedSended;
        std::map<std::string, int32_t> readedNovels;
    };

    Analytics(std::filesystem::path dataFolder, Platform::IAnalyticsBackend& service,
              Platform::IAttributionBackend& attribution, Platform::ITrackerBackend& tracker);

    void MenuStarted();
    void DirectNovelStart(std::string_view novelKey);
    void RateUsOpen();
    // A completed chapter; only a chapter beyond the novel's highest counts.
    void ChapterReaded(std::string_view novel, int32_t chapter);
    int32_t GetReadedChaptersCount();

    void UserRegistered(int32_t uid) override;
    void UserAuthenticated(int32_t uid, std::string_view service) override;
    std::optional<std::string> TrackerInstanceId() override;
    void SetCrashReportUserId(std::string_view uid) override { service_.SetCrashReportUserId(uid); }

    void LogSimpleEvent(std::string_view eventName);
    void LogSimpleEvent(std::string_view eventName, std::string_view paramName, std::string_view paramValue);

    const AnalyticsInfo& info();

private:
    void Send(std::string_view eventName, const Platform::EventParameters& parameters);
    void Save();
    void MarkMilestone(int32_t milestone, std::string_view eventName);

    std::filesystem::path path_;
    Platform::IAnalyticsBackend& service_;
    Platform::IAttributionBackend& attribution_;
    Platform::ITrackerBackend& tracker_;
    std::optional<AnalyticsInfo> info_;
};

}  // namespace folio::Common

#pragma once
// The desktop's analytics service: every event becomes one JSON line in
// "analytics-events.jsonl" in the data folder (owner-only), with its UTC time, the install's
// instance id and the crash-report user id. Each line is written with one append, so lines
// from several threads never interleave. Past 1 MiB the file becomes "analytics-events.1.jsonl"
// (replacing an older one) and a new file starts. The dependency check opens the file for
// appending on a worker thread: "available", or why it cannot.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/clock.h"
#include "platform/device/analytics_backends.h"

namespace folio::Platform {

class JsonLinesAnalyticsSink final : public IAnalyticsBackend {
public:
    static constexpr uintmax_t ROTATE_BYTES = 1 << 20;
    static constexpr const char* FILE_NAME = "analytics-events.jsonl";
    static constexpr const char* ROTATED_FILE_NAME = "analytics-events.1.jsonl";
    static constexpr const char* INSTANCE_FILE_NAME = "analytics-instance-id";

    JsonLinesAnalyticsSink(std::filesystem::path folder, const Clock& clock = Clock::System());
    ~JsonLinesAnalyticsSink() override;
    JsonLinesAnalyticsSink(const JsonLinesAnalyticsSink&) = delete;
    JsonLinesAnalyticsSink& operator=(const JsonLinesAnalyticsSink&) = delete;

    void CheckDependencies(std::function<void(std::string status)> done) override;
    void GetAppInstanceId(std::function<void(std::optional<std::string> id)> done) override;
    void LogEvent(std::string_view name, const EventParameters& parameters) override;
    void SetCrashReportUserId(std::string_view id) override;

    // Any thread: one line with these members, as the trackers write theirs.
    void Write(std::string_view source, std::string_view name, const EventParameters& parameters);

private:
    std::optional<std::string> LoadOrMakeInstanceId();
    bool Append(const std::string& line);

    std::filesystem::path folder_;
    const Clock& clock_;
    std::mutex mutex_;
    std::optional<std::string> instanceId_;
    std::optional<std::string> crashUserId_;
    bool warned_ = false;
    std::thread worker_;
};

}  // namespace folio::Platform

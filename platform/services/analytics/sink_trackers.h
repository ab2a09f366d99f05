#pragma once
// The desktop's two attribution trackers. There is no attribution on a desktop, so each
// writes what it is told as lines of the analytics sink (source "attribution" or "tracker")
// and sends nothing anywhere. Keys are not written.

#include <optional>
#include <string>

#include "platform/device/analytics_backends.h"
#include "platform/services/analytics/json_lines_sink.h"

namespace folio::Platform {

class SinkAttributionTracker final : public IAttributionBackend {
public:
    explicit SinkAttributionTracker(JsonLinesAnalyticsSink& sink) : sink_(sink) {}
    void Start(std::string_view developerKey, std::string_view appId) override;
    void StartTracking() override;
    void TrackEvent(std::string_view name, const EventParameters& parameters) override;

private:
    JsonLinesAnalyticsSink& sink_;
};

class SinkTracker final : public ITrackerBackend {
public:
    explicit SinkTracker(JsonLinesAnalyticsSink& sink) : sink_(sink) {}
    void DisableLocationTracking() override;
    void Start(std::string_view sdkKey) override;
    void SetCustomUserId(std::string_view id) override;
    void TrackEvent(std::string_view name, const EventParameters& parameters) override;
    void TrackRegistration(std::string_view userId) override;
    void TrackLogin(std::string_view userId, const EventParameters& parameters) override;
    std::optional<std::string> InstanceId() override;

private:
    JsonLinesAnalyticsSink& sink_;
    bool started_ = false;
};

}  // namespace folio::Platform

/*
 * Turns the calls of two tracker interfaces into sink lines, told apart by their source text.
 * Calls with a fixed meaning get a fixed event name, while TrackEvent passes the caller's name and
 * parameters through. Except for the started_ flag of SinkTracker, neither class keeps state of
 * its own.
 */
#include "platform/services/analytics/sink_trackers.h"

namespace folio::Platform {

namespace {
constexpr const char* ATTRIBUTION = "attribution";
constexpr const char* TRACKER = "tracker";
}  // namespace

void SinkAttributionTracker::Start(std::string_view /*developerKey*/, std::string_view appId) {
    sink_.Write(ATTRIBUTION, "start", {{"app_id", std::string(appId)}});
}

void SinkAttributionTracker::StartTracking() { sink_.Write(ATTRIBUTION, "start_tracking", {}); }

void SinkAttributionTracker::TrackEvent(std::string_view name, const EventParameters& parameters) {
    sink_.Write(ATTRIBUTION, name, parameters);
}

void SinkTracker::DisableLocationTracking() { sink_.Write(TRACKER, "location_tracking_off", {}); }

void SinkTracker::Start(std::string_view /*sdkKey*/) {
    started_ = true;
    sink_.Write(TRACKER, "start", {});
}

void SinkTracker::SetCustomUserId(std::string_view id) { sink_.Write(TRACKER, "user_id", {{"id", std::string(id)}}); }

void SinkTracker::TrackEvent(std::string_view name, const EventParameters& parameters) {
    sink_.Write(TRACKER, name, parameters);
}

void SinkTracker::TrackRegistration(std::string_view userId) {
    sink_.Write(TRACKER, "registration", {{"id", std::string(userId)}});
}

void SinkTracker::TrackLogin(std::string_view userId, const EventParameters& parameters) {
    EventParameters values = parameters;
    // Set on a copy, and last, so the user id replaces any "id" the caller passed.
    values["id"] = std::string(userId);
    sink_.Write(TRACKER, "login", values);
}

std::optional<std::string> SinkTracker::InstanceId() {
    // No id is given before Start, even if the sink already has one.
    if (!started_) {
        return std::nullopt;
    }
    std::optional<std::string> id;
    // Capturing the local by reference works because GetAppInstanceId calls back before it
    // returns; a sink that answered later would write to a dead variable.
    sink_.GetAppInstanceId([&](std::optional<std::string> value) { id = std::move(value); });
    return id;
}

}  // namespace folio::Platform

/*
 * Stands in for the three backends with answers the test chooses through public fields such as
 * status, instanceId and fails, set before the call they affect. The journal belongs to the test
 * and must outlive the doubles, which keep references to it. The dependency check answers from
 * another thread; the journal has no lock, so recorded calls should come from one thread at a
 * time. Questions and the crash report id leave no line.
 */
#pragma once
// Analytics service and tracker doubles that record every call in one shared journal, so a
// test sees the order across them.

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/analytics_backends.h"

namespace folio::testing {

struct AnalyticsJournal {
    std::vector<std::string> lines;
    // Parameters come before the event name: "tracker", "login" and id=42 give "tracker id=42
    // login". The first argument is taken by value because the line is built up in it.
    void Add(std::string who, std::string_view what, const Platform::EventParameters& parameters = {}) {
        for (const auto& [key, value] : parameters) {
            who += " " + key + "=" + value;
        }
        lines.push_back(std::move(who) + " " + std::string(what));
    }
};

class FakeAnalyticsBackend final : public Platform::IAnalyticsBackend {
public:
    explicit FakeAnalyticsBackend(AnalyticsJournal& journal) : journal_(journal) {}
    // The worker reads a member through this, so it must end before the members go; destroying a
    // thread that is still joinable would also terminate the program.
    ~FakeAnalyticsBackend() override {
        if (worker_.joinable()) {
            worker_.join();
        }
    }
    // Answers from a thread of its own, as the real services do.
    void CheckDependencies(std::function<void(std::string status)> done) override {
        // Meant for one call per object, since assigning over a joinable thread terminates the
        // program. The callback is moved into the thread because the caller returns before it
        // runs.
        worker_ = std::thread([this, done = std::move(done)] { done(status); });
    }
    // Unlike the dependency check, this answers inside the call, on the caller's thread.
    void GetAppInstanceId(std::function<void(std::optional<std::string> id)> done) override { done(instanceId); }
    void LogEvent(std::string_view name, const Platform::EventParameters& parameters) override {
        journal_.Add("analytics", name, parameters);
    }
    void SetCrashReportUserId(std::string_view id) override { crashUserId = std::string(id); }

    std::string status = "available";
    std::optional<std::string> instanceId = "instance-1";
    std::string crashUserId;

private:
    AnalyticsJournal& journal_;
    std::thread worker_;
};

class FakeAttribution final : public Platform::IAttributionBackend {
public:
    explicit FakeAttribution(AnalyticsJournal& journal) : journal_(journal) {}
    void Start(std::string_view key, std::string_view appId) override {
        journal_.Add("attribution", "start", {{"key", std::string(key)}, {"app", std::string(appId)}});
    }
    void StartTracking() override { journal_.Add("attribution", "tracking"); }
    void TrackEvent(std::string_view name, const Platform::EventParameters& parameters) override {
        journal_.Add("attribution", name, parameters);
    }

private:
    AnalyticsJournal& journal_;
};

class FakeTracker final : public Platform::ITrackerBackend {
public:
    explicit FakeTracker(AnalyticsJournal& journal) : journal_(journal) {}
    void DisableLocationTracking() override { journal_.Add("tracker", "no-location"); }
    void Start(std::string_view key) override { journal_.Add("tracker", "start", {{"key", std::string(key)}}); }
    void SetCustomUserId(std::string_view id) override { journal_.Add("tracker", "user", {{"id", std::string(id)}}); }
    void TrackEvent(std::string_view name, const Platform::EventParameters& parameters) override {
        journal_.Add("tracker", name, parameters);
    }
    // Throws before anything is recorded, so a failed registration leaves no line in the journal.
    void TrackRegistration(std::string_view id) override {
        if (fails) {
            throw std::runtime_error("tracker down");
        }
        journal_.Add("tracker", "registration", {{"id", std::string(id)}});
    }
    void TrackLogin(std::string_view id, const Platform::EventParameters& parameters) override {
        // A copy, because the given parameters are const; an "id" among them is replaced by the
        // argument.
        auto values = parameters;
        values["id"] = std::string(id);
        journal_.Add("tracker", "login", values);
    }
    std::optional<std::string> InstanceId() override { return "tracker-1"; }
    // Affects TrackRegistration alone; the other calls go on recording.
    bool fails = false;

private:
    AnalyticsJournal& journal_;
};

}  // namespace folio::testing

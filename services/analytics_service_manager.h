#pragma once
// Starts the analytics and crash-report service at application start. The service answers on
// its own threads; the result is handed to the main thread, which looks for it once a frame and
// reports it once. A service that is not usable reports false and stops the start-up chain.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/device/analytics_backends.h"

namespace folio::Common {

class AnalyticsServiceManager {
public:
    explicit AnalyticsServiceManager(Platform::IAnalyticsBackend& service);
    ~AnalyticsServiceManager();
    AnalyticsServiceManager(const AnalyticsServiceManager&) = delete;
    AnalyticsServiceManager& operator=(const AnalyticsServiceManager&) = delete;

    // `onInit` runs once, on the main thread, in a later frame.
    void Init(std::function<void(bool)> onInit);

    bool isInitialized() const;
    bool hasAppInstanceId() const;
    std::optional<std::string> appInstanceId() const;

    struct State;

private:
    void WaitForResult(std::function<void(bool)> onInit);

    Platform::IAnalyticsBackend& service_;
    std::shared_ptr<State> state_;
};

}  // namespace folio::Common

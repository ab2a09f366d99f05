/*
 * Starts the analytics service and brings its answer back to the main thread. The service's
 * callbacks write into a shared State, and a check repeated on each frame reads it until a result
 * is there, then calls the caller's function. Each Init takes a new State, which cuts off the
 * polling of the one before.
 */
#include "services/analytics_service_manager.h"

#include <atomic>
#include <mutex>

#include "core/log.h"
#include "engine/update_manager.h"

namespace folio::Common {

// Written by the service's threads, read by the main thread; outlives the manager so a late
// answer writes into memory that still exists.
struct AnalyticsServiceManager::State {
    // The result is 0 when the service is unavailable and 1 when it started.
    static constexpr int NONE = -1;
    std::atomic<int> initResult{NONE};
    std::atomic<bool> hasAppInstanceId{false};
    mutable std::mutex mutex;
    std::optional<std::string> appInstanceId;
    bool alive = true;  // main thread only
};

AnalyticsServiceManager::AnalyticsServiceManager(Platform::IAnalyticsBackend& service)
    : service_(service), state_(std::make_shared<State>()) {}

AnalyticsServiceManager::~AnalyticsServiceManager() { state_->alive = false; }

bool AnalyticsServiceManager::isInitialized() const { return state_->initResult.load() == 1; }

bool AnalyticsServiceManager::hasAppInstanceId() const { return state_->hasAppInstanceId.load(); }

std::optional<std::string> AnalyticsServiceManager::appInstanceId() const {
    // The string is not atomic, so both sides take the mutex.
    std::lock_guard lock(state_->mutex);
    return state_->appInstanceId;
}

void AnalyticsServiceManager::Init(std::function<void(bool)> onInit) {
    // A new start: the answers of an earlier one write into the old state only.
    state_->alive = false;
    state_ = std::make_shared<State>();
    WaitForResult(std::move(onInit));
    std::shared_ptr<State> state = state_;
    Platform::IAnalyticsBackend& service = service_;
    // Captures the state and the backend but not this, since the manager may be gone when the
    // answer comes.
    service.CheckDependencies([state, &service](std::string status) {
        if (status != "available") {
            Log::Error("Analytics service is not available: " + status);
            state->initResult.store(0);
            return;
        }
        service.GetAppInstanceId([state](std::optional<std::string> id) {
            if (id) {
                std::lock_guard lock(state->mutex);
                state->appInstanceId = std::move(id);
                state->hasAppInstanceId.store(true);
            }
            // Stored last, so whoever reads 1 also finds the id in place. A missing id still
            // counts as a successful start.
            state->initResult.store(1);
        });
    });
}

void AnalyticsServiceManager::WaitForResult(std::function<void(bool)> onInit) {
    Engine::UpdateManager::CallOnNextFrame([state = state_, onInit = std::move(onInit), this]() mutable {
        // Must come before any use of this, which is valid only while the flag holds.
        if (!state->alive) {
            return;
        }
        const int result = state->initResult.load();
        if (result == State::NONE) {
            WaitForResult(std::move(onInit));
            return;
        }
        onInit(result == 1);
    });
}

}  // namespace folio::Common

#pragma once
// The player's keys: they restore on a local timer up to a maximum, can be unlimited for a
// while, and announce the next restored key as a local notification. Every user record
// replaces counts and timers. Between records at most one key is restored per check and the
// next period counts from that check, so a long absence shows one key until the server's
// count arrives.

#include <memory>
#include <vector>

#include "core/clock.h"
#include "platform/device/notification_service.h"
#include "server/user_request.h"
#include "user/resource.h"

namespace folio::User {

class KeysResource final : public IRecoverableResource,
                           public IUserResource,
                           public IInfiniteResource,
                           public Platform::INotificationPerformer {
public:
    static constexpr int32_t MAX_KEYS_DEFAULT = 2;
    static constexpr int32_t KEY_RESTORE_TIME_DEFAULT = 1700;
    static constexpr std::string_view NOTIFICATION_DATA = "key_timer";

    explicit KeysResource(const Clock& clock = Clock::System());

    int32_t maxCount() const override { return maxCount_; }
    int32_t recoverTime() const override { return recoverTime_; }
    // Negative or zero when the keys are full.
    TimeSpan recoverTimeLeft() override;

    int32_t count() override;
    Event<int32_t>& onCountChanged() override { return onCountChanged_; }
    bool Consume(int32_t amount) override;

    bool isInfinite() override;
    TimeSpan infinityTimeLeft() override;
    Event<>& onInfinityChanged() override { return onInfinityChanged_; }

    void Execute(Platform::IPlatformNotification& platform) override;

    // The record's "keys", "key_time", "key_restore", "key_max" and "key_mods".
    void Update(int32_t count, int32_t timeLeft, int32_t restoreTime, int32_t maxCount,
                const std::vector<std::shared_ptr<Server::ResourceModifier>>& modifiers);

    bool isInited() const { return isInited_; }
    Clock::TimePoint nextKeyTime() const { return nextKeyTime_; }

    // Asks for a fresh user record.
    Event<> updateResources;

private:
    void UpdateTime();
    void UpdateInfinity();
    bool InfiniteNow() const { return clock_.Now() < infiniteEndTime_; }

    const Clock& clock_;
    int32_t maxCount_ = MAX_KEYS_DEFAULT;
    int32_t recoverTime_ = KEY_RESTORE_TIME_DEFAULT;
    Event<int32_t> onCountChanged_;
    Event<> onInfinityChanged_;
    int32_t count_ = 0;
    Clock::TimePoint nextKeyTime_ = Clock::TimePoint::min();
    bool isInited_ = false;
    bool prevIsInfinity_ = false;
    Clock::TimePoint infiniteEndTime_;
};

}  // namespace folio::User

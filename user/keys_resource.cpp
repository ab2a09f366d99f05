/*
 * Tracks keys and the unlimited period between server records. No timer runs here: the time is
 * compared with the clock on demand, so merely reading the count may add a key and raise the
 * change event. Update takes a new record as the base, while a spend or an ended unlimited period
 * asks for another one through updateResources.
 */
#include "user/keys_resource.h"

#include "user/local.h"
#include "user/time_span.h"

namespace folio::User {

// An end time of now means that no unlimited period is running at the start.
KeysResource::KeysResource(const Clock& clock) : clock_(clock), infiniteEndTime_(clock.Now()) {}

void KeysResource::Update(int32_t count, int32_t timeLeft, int32_t restoreTime, int32_t maxCount,
                          const std::vector<std::shared_ptr<Server::ResourceModifier>>& modifiers) {
    const Clock::TimePoint now = clock_.Now();
    isInited_ = true;
    maxCount_ = maxCount;
    recoverTime_ = restoreTime;
    nextKeyTime_ = SecondsAfter(now, timeLeft);
    prevIsInfinity_ = false;
    bool hasInfinite = false;
    for (const auto& modifier : modifiers) {
        if (auto* infinite = dynamic_cast<Server::InfiniteModifier*>(modifier.get())) {
            hasInfinite = true;
            infiniteEndTime_ = SecondsAfter(now, infinite->timeLeft);
            prevIsInfinity_ = now < infiniteEndTime_;
            onInfinityChanged_.Invoke();
        }
    }
    // The server lists every active modifier in every record: without one the keys are not
    // unlimited, whatever the local end time says (else keys would be spent for free here and
    // every check would ask for another record until that time).
    if (!hasInfinite && infiniteEndTime_ > now) {
        infiniteEndTime_ = now;
    }
    UpdateTime();
    if (count != count_) {
        count_ = count;
        if (!onCountChanged_.Empty()) {
            UpdateTime();
            onCountChanged_.Invoke(count_);
        }
    }
}

void KeysResource::UpdateTime() {
    // With the keys full nothing is restored and nextKeyTime_ is left as it was.
    if (count_ >= maxCount_) {
        return;
    }
    const Clock::TimePoint now = clock_.Now();
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(Difference(nextKeyTime_, now));
    // The cast drops fractions, so with 0.9 seconds left the key already counts as due.
    if (seconds.count() > 0) {
        return;
    }
    ++count_;
    nextKeyTime_ = SecondsAfter(now, recoverTime_);
    onCountChanged_.Invoke(count_);
}

void KeysResource::UpdateInfinity() {
    // prevIsInfinity_ holds what the last record said. After a record with 60 seconds left it is
    // true, and the first check past that time finds a difference and asks for a new record.
    if (InfiniteNow() == prevIsInfinity_) {
        return;
    }
    // Stays raised on every check until the next record settles the state.
    onInfinityChanged_.Invoke();
    updateResources.Invoke();
}

TimeSpan KeysResource::recoverTimeLeft() {
    UpdateTime();
    return Difference(nextKeyTime_, clock_.Now());
}

int32_t KeysResource::count() {
    UpdateTime();
    return count_;
}

bool KeysResource::isInfinite() {
    UpdateInfinity();
    return InfiniteNow();
}

TimeSpan KeysResource::infinityTimeLeft() {
    UpdateInfinity();
    return Difference(infiniteEndTime_, clock_.Now());
}

bool KeysResource::Consume(int32_t amount) {
    // While keys are unlimited, any amount succeeds, and neither the count changes nor a record is
    // requested.
    if (InfiniteNow()) {
        return true;
    }
    if (amount <= 0) {
        return false;
    }
    UpdateTime();
    if (count_ < amount) {
        return false;
    }
    count_ -= amount;
    if (!onCountChanged_.Empty()) {
        UpdateTime();
        onCountChanged_.Invoke(count_);
    }
    updateResources.Invoke();
    return true;
}

void KeysResource::Execute(Platform::IPlatformNotification& platform) {
    if (!isInited_) {
        return;
    }
    // Brings nextKeyTime_ up to date first, since a key that is already due would otherwise be
    // announced with a past time. No notification is sent before the first record, with full keys
    // or during an unlimited period.
    UpdateTime();
    if (count_ >= maxCount_ || InfiniteNow()) {
        return;
    }
    platform.Send(Lang::Local::Tr("Notifications header"),
                  Lang::Local::Tr("Notification key restored"), NOTIFICATION_DATA, nextKeyTime_);
}

}  // namespace folio::User

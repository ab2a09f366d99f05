/*
 * Runs an advertisement from request to result, and schedules the reminder for rewarded gems. Init
 * asks the server for placement info; a successful answer hooks up the ad service's events and
 * starts it, and those events move the state on from there. Showing an advertisement stores the
 * caller's callback and placement, and Finish clears both before it reports. A reward puts a
 * server confirmation between the service's event and Finish. Request callbacks hold a weak
 * reference to alive_, so an answer that comes after destruction is dropped.
 */
#include "services/ads.h"

#include "core/log.h"
#include "server/app_version.h"
#include "server/server_requests.h"
#include "user/local.h"
#include "user/user_storage.h"

namespace folio::Common {

namespace {
constexpr std::string_view REWARD_WAIT_TEXT = "Ads wait for reward";
constexpr std::string_view CONNECTION_WAIT_TEXT = "Ads wait for connection";
}  // namespace

// The reward wait is tested first, so its text wins when both flags are set. It needs more than
// 0.5 s: a confirmation begun 0.3 s ago does not wait yet, one begun 0.6 s ago does. A lost
// connection waits at once.
bool Ads::WaitHandle::NeedToWait() {
    const float waited = std::chrono::duration<float>(clock_.Now() - waitRewardStart).count();
    if (waitReward && waited > WAIT_AFTER) {
        text_ = Lang::Local::Tr(REWARD_WAIT_TEXT);
        return true;
    }
    if (waitConnection) {
        text_ = Lang::Local::Tr(CONNECTION_WAIT_TEXT);
        return true;
    }
    return false;
}

Ads::Ads(Server::ServerRequests& requests, User::UserStorage& user, Platform::IAdService& service, Settings settings,
         const Clock& clock)
    : requests_(requests),
      user_(user),
      service_(service),
      settings_(std::move(settings)),
      clock_(clock),
      waitHandle_(clock),
      alive_(std::make_shared<bool>(true)) {
    // A confirmation the server answers with an error never calls back: the channel's error
    // ends the advertisement instead.
    channelErrorHandle_ = requests_.onError.Add([this](Server::ErrorType, const Server::ErrorData&) {
        // The event belongs to the whole channel, so confirming_ keeps errors outside a
        // confirmation from ending an advertisement.
        if (confirming_) {
            OnRewardConfirmed(false);
        }
    });
}

Ads::~Ads() {
    // Expires the weak references held by pending requests. The event handlers capture this
    // without such a check, so they have to be removed one by one.
    alive_.reset();
    requests_.onError.Remove(channelErrorHandle_);
    for (auto& [event, handle] : plainHandles_) {
        event->Remove(handle);
    }
    for (auto& [event, handle] : errorHandles_) {
        event->Remove(handle);
    }
    // Stays 0 until Subscribe has run.
    if (rewardedHandle_) {
        service_.onRewardedRewarded.Remove(rewardedHandle_);
    }
}

void Ads::StorePlacements(const Server::AdsInfo& info) {
    isLoading_ = false;
    infoTime_ = clock_.Now();
    // Replaces the whole set: a placement absent from the new info is gone.
    placements_ = info.placements;
}

void Ads::Init(std::function<void(bool)> onInitResult) {
    onInitResult_ = std::move(onInitResult);
    isLoading_ = true;
    lastRequest_ = clock_.Now();
    // Placements are stored through this listener alone; the request callbacks ignore the info
    // they receive. A repeated Init keeps the first listener.
    if (!listener_) {
        listener_ = Server::AdsRequest::ListenInfo(
            requests_, [this](const Server::AdsInfo& info) { StorePlacements(info); }, clock_);
    }
    Server::AdsRequest::RequestInfo(
        requests_,
        [this, alive = std::weak_ptr<bool>(alive_)](bool success, const Server::AdsInfo&) {
            if (!alive.expired()) {
                InitAds(success);
            }
        },
        clock_);
}

// Runs once, from InitAds. Each handle is kept with its event so that the destructor can undo the
// registration.
void Ads::Subscribe() {
    auto plain = [this](Event<>& event, std::function<void()> action) {
        plainHandles_.emplace_back(&event, event.Add(std::move(action)));
    };
    auto failure = [this](Event<const Platform::AdError&>& event, std::function<void(const Platform::AdError&)> action) {
        errorHandles_.emplace_back(&event, event.Add(std::move(action)));
    };
    rewardedHandle_ = service_.onRewardedRewarded.Add([this](const std::string& placement) { OnAdRewarded(placement); });
    plain(service_.onRewardedLoaded, [this] {
        adsReady_ = true;
        waitHandle_.waitConnection = false;
    });
    failure(service_.onRewardedLoadFailed, [this](const Platform::AdError&) { adsReady_ = false; });
    failure(service_.onRewardedDisplayFailed, [this](const Platform::AdError& error) { OnFailure(error, true); });
    plain(service_.onRewardedDisplayed, [this] { service_.LoadRewarded(); });
    // Once the reward is earned, closing leaves the ending to OnRewardConfirmed. If the
    // confirmation came first, Finish has already emptied onComplete_, and that test prevents a
    // second result.
    plain(service_.onRewardedClosed, [this] {
        // Left before the reward: the caller must not wait for ever.
        if (!rewardEarned_ && onComplete_ && placementId_) {
            Finish(Result::Failed);
        }
    });
    plain(service_.onInterstitialClosed, [this] { Finish(Result::Finished); });
    plain(service_.onInterstitialLoaded, [this] {
        // With no placement stored, no interstitial is being asked for, so a loaded one is not
        // shown.
        if (!placementId_) {
            return;
        }
        if (service_.IsPlacementCapped(*placementId_)) {
            Finish(Result::Failed);
        } else {
            service_.ShowInterstitial(*placementId_);
        }
    });
    failure(service_.onInterstitialLoadFailed, [this](const Platform::AdError& error) { OnFailure(error, false); });
    plain(service_.onInitSuccess, [this] {
        if (onInitResult_) {
            auto callback = std::move(onInitResult_);
            callback(true);
        }
        service_.LoadRewarded();
    });
    failure(service_.onInitFailed, [this](const Platform::AdError& error) {
        Log::Error("Ads error: " + error.message);
        if (onInitResult_) {
            auto callback = std::move(onInitResult_);
            callback(false);
        }
    });
}

// On the first success the caller's answer waits for the service's own init event. A failed
// request answers false at once and leaves adsInited_ unset, so a later Init can try again; an
// Init after the setup answers without repeating it.
void Ads::InitAds(bool success) {
    isLoading_ = false;
    if (success && !adsInited_) {
        adsInited_ = true;
        // Comes before the service is started, so that its init events find their handlers.
        Subscribe();
        service_.CreateRewarded(settings_.rewardedUnitId);
        service_.CreateInterstitial(settings_.interstitialUnitId);
        adsReady_ = false;
        service_.ValidateIntegration();
        service_.Init(settings_.googleId);
        return;
    }
    if (onInitResult_) {
        auto callback = std::move(onInitResult_);
        callback(success);
    }
}

// The request's state is moved out and reset before anyone is told, so a listener or the callback
// may start the next advertisement without having it wiped here. Listeners of onResult hear the
// result before the caller does.
void Ads::Finish(Result result) {
    OnComplete callback = std::move(onComplete_);
    // A moved-from std::function is not guaranteed to be empty, and other methods test this one.
    onComplete_ = nullptr;
    const std::string placement = placementId_.value_or("");
    placementId_.reset();
    rewardEarned_ = false;
    onResult.Invoke(placement, result);
    if (callback) {
        callback(result);
    }
}

void Ads::ShowRewarded(std::string_view placement, OnComplete onComplete) {
    // Stored before the checks, so that a refusal also goes through Finish and reaches both the
    // caller and onResult.
    onComplete_ = std::move(onComplete);
    placementId_ = std::string(placement);
    rewardEarned_ = false;
    const Server::AdsPlacement info = GetPlacement(placement);
    // The server refuses a reward without attempts or before its time: do not show one.
    const bool serverRefuses = info.attempts <= 0 || info.nextTime > clock_.Now();
    if (!adsInited_ || !adsReady_ || serverRefuses || service_.IsPlacementCapped(placement)) {
        Finish(Result::Failed);
        return;
    }
    service_.SetDynamicUserId(std::to_string(user_.id()));
    service_.SetMetaData("rewarded_server_params", "app_version=" + std::string(Server::ApplicationVersion()));
    service_.ShowRewarded(placement);
}

void Ads::OnAdRewarded(const std::string& placement) {
    rewardEarned_ = true;
    waitHandle_.waitReward = true;
    waitHandle_.waitRewardStart = clock_.Now();
    // Set before the request goes out, so that an error raised while sending still ends the
    // advertisement.
    confirming_ = true;
    Server::AdsRequest::RequestReward(requests_, placement, [this, alive = std::weak_ptr<bool>(alive_)](bool success) {
        // If a channel error has already ended the confirmation, confirming_ is false and this
        // answer is ignored.
        if (!alive.expired() && confirming_) {
            OnRewardConfirmed(success);
        }
    });
}

// The server's answer and the channel error meet here. The flags are cleared before Finish because
// its callbacks may begin another advertisement.
void Ads::OnRewardConfirmed(bool success) {
    confirming_ = false;
    waitHandle_.waitReward = false;
    Finish(success ? Result::Rewarded : Result::Failed);
}

void Ads::ShowInterstitial(std::string_view placement, OnComplete onComplete) {
    onComplete_ = std::move(onComplete);
    placementId_ = std::string(placement);
    rewardEarned_ = false;
    if (!adsInited_) {
        Finish(Result::Failed);
        return;
    }
    // Only loads; the loaded event shows it, using the stored placement.
    service_.LoadInterstitial();
}

// A missing connection is not logged. For a rewarded display it raises the connection wait, which
// lasts until a rewarded advertisement loads.
void Ads::OnFailure(const Platform::AdError& error, bool setsConnectionWait) {
    if (error.code == Platform::IAdService::NO_CONNECTION) {
        if (setsConnectionWait) {
            waitHandle_.waitConnection = true;
        }
    } else {
        Log::Error("Ads error: " + error.message);
    }
    if (onComplete_) {
        Finish(Result::Failed);
    } else {
        placementId_.reset();
    }
}

Server::AdsPlacement Ads::GetPlacement(std::string_view placement) const {
    if (auto found = placements_.find(placement); found != placements_.end()) {
        return found->second;
    }
    Server::AdsPlacement none;
    none.dropTime = infoTime_;
    none.nextTime = infoTime_;
    return none;
}

void Ads::Reload() {
    const Clock::TimePoint now = clock_.Now();
    // Init also stamps lastRequest_. After a request at 12:00:00, a call at 12:00:09 does nothing
    // and one at 12:00:10 goes out.
    if (isLoading_ || now - lastRequest_ < RELOAD_INTERVAL) {
        return;
    }
    isLoading_ = true;
    lastRequest_ = now;
    Server::AdsRequest::RequestInfo(
        requests_,
        [this, alive = std::weak_ptr<bool>(alive_)](bool, const Server::AdsInfo&) {
            if (!alive.expired()) {
                // Cleared on failure too; otherwise one failed request would block later reloads.
                isLoading_ = false;
            }
        },
        clock_);
}

void AdsNotifications::RewardedGemsPerformer::Execute(Platform::IPlatformNotification& platform) {
    if (!ads_.adsReady()) {
        return;
    }
    const Server::AdsPlacement placement = ads_.GetPlacement(ADS_KEY);
    // One attempt of three with dropTime two hours ahead schedules a reminder for that time; three
    // of three, or a dropTime already reached, schedules none.
    if (placement.attempts >= placement.maxAttempts || placement.dropTime <= clock_.Now()) {
        return;
    }
    // The placement's name goes into the key, and that key is translated.
    std::string key = "Notification {0} ads ready";
    // The 3 is the length of "{0}"; the key becomes "Notification Rewarded_Gems ads ready".
    key.replace(key.find("{0}"), 3, ADS_KEY);
    platform.Send(Lang::Local::Tr("Notifications header"), Lang::Local::Tr(key),
                  std::string(ADS_KEY) + "_ads_timer", placement.dropTime);
}

AdsNotifications::AdsNotifications(Platform::INotificationScheduler& notification, const Ads& ads, const Clock& clock)
    : notification_(notification), gemsPerformer_(ads, clock) {
    notification_.AddPerformer(gemsPerformer_);
}

// The scheduler was given the member itself, so it must let go before the member is destroyed.
AdsNotifications::~AdsNotifications() { notification_.RemovePerformer(gemsPerformer_); }

}  // namespace folio::Common

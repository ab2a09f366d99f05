#pragma once
// Advertising: an interstitial at chapter starts and rewarded advertisements the player
// chooses to watch for gems or keys. The game server decides how many rewarded
// advertisements a player may watch, when, and what they pay ("ads_info" placements), and a
// reward counts only once the server confirmed it ("ads_reward_confirm"). The wait handle
// covers the screen while a confirmation takes long or the network is gone.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "platform/device/ad_service.h"
#include "platform/device/notification_service.h"
#include "server/ads_request.h"
#include "server/wait_handle.h"

namespace folio::Server {
class ServerRequests;
}
namespace folio::User {
class UserStorage;
}

namespace folio::Common {

class Ads final : public Server::IWaitHandleContainer {
public:
    enum class Result : int32_t { Finished = 0, Rewarded = 1, Failed = 2 };
    using OnComplete = std::function<void(Result)>;

    // Deployment settings of the mediation service.
    struct Settings {
        std::string googleId;  // the application key; empty by default
        std::string rewardedUnitId;
        std::string interstitialUnitId;
    };

    class WaitHandle final : public Server::IWaitHandle {
    public:
        static constexpr float WAIT_AFTER = 0.5f;
        explicit WaitHandle(const Clock& clock) : clock_(clock) {}
        bool NeedToWait() override;
        std::optional<std::string> text() const override { return text_; }

        bool waitConnection = false;
        bool waitReward = false;
        Clock::TimePoint waitRewardStart{};

    private:
        const Clock& clock_;
        std::optional<std::string> text_;
    };

    static constexpr std::string_view INTERSTITIAL_PLACEMENT = "Chapter_start";
    static constexpr auto RELOAD_INTERVAL = std::chrono::seconds(10);

    Ads(Server::ServerRequests& requests, User::UserStorage& user, Platform::IAdService& service,
        Settings settings, const Clock& clock = Clock::System());
    ~Ads() override;
    Ads(const Ads&) = delete;
    Ads& operator=(const Ads&) = delete;

    // Sets the service up once; `onInitResult(bool)` runs once.
    void Init(std::function<void(bool)> onInitResult);
    void ShowRewarded(std::string_view placement, OnComplete onComplete);
    void ShowInterstitial(std::string_view placement, OnComplete onComplete);
    void ShowInterstitialAds(std::string_view placementId) { ShowInterstitial(placementId, nullptr); }
    // The named placement; one the server did not send has no attempts, no items and its
    // times at the last info.
    Server::AdsPlacement GetPlacement(std::string_view placement) const;
    // Fresh placement info, unless a request is under way or the last one is under 10 s old.
    void Reload();

    // Every advertisement's end, with the placement it was shown at and what its caller is told.
    Event<const std::string&, Result> onResult;

    bool adsReady() const { return adsReady_; }
    bool adsInited() const { return adsInited_; }
    bool isLoading() const { return isLoading_; }
    const std::map<std::string, Server::AdsPlacement, std::less<>>& placements() const { return placements_; }
    Server::IWaitHandle& GetWaitHandle() override { return waitHandle_; }

private:
    void InitAds(bool success);
    void Subscribe();
    void Finish(Result result);
    void OnAdRewarded(const std::string& placement);
    void OnRewardConfirmed(bool success);
    void OnFailure(const Platform::AdError& error, bool setsConnectionWait);
    void StorePlacements(const Server::AdsInfo& info);

    Server::ServerRequests& requests_;
    User::UserStorage& user_;
    Platform::IAdService& service_;
    Settings settings_;
    const Clock& clock_;
    WaitHandle waitHandle_;

    std::function<void(bool)> onInitResult_;
    OnComplete onComplete_;
    std::optional<std::string> placementId_;
    bool adsInited_ = false;
    bool adsReady_ = false;
    bool isLoading_ = false;
    bool rewardEarned_ = false;
    bool confirming_ = false;
    Clock::TimePoint lastRequest_{};
    Clock::TimePoint infoTime_{};
    std::map<std::string, Server::AdsPlacement, std::less<>> placements_;
    std::unique_ptr<IDisposable> listener_;
    std::vector<std::pair<Event<>*, EventHandle>> plainHandles_;
    std::vector<std::pair<Event<const Platform::AdError&>*, EventHandle>> errorHandles_;
    EventHandle rewardedHandle_ = 0;
    EventHandle channelErrorHandle_ = 0;
    std::shared_ptr<bool> alive_;
};

// Reminds the player, while the application is away, when rewarded advertisements for gems
// are available again.
class AdsNotifications {
public:
    class RewardedGemsPerformer final : public Platform::INotificationPerformer {
    public:
        static constexpr std::string_view ADS_KEY = "Rewarded_Gems";
        RewardedGemsPerformer(const Ads& ads, const Clock& clock) : ads_(ads), clock_(clock) {}
        void Execute(Platform::IPlatformNotification& platform) override;

    private:
        const Ads& ads_;
        const Clock& clock_;
    };

    AdsNotifications(Platform::INotificationScheduler& notification, const Ads& ads,
                     const Clock& clock = Clock::System());
    ~AdsNotifications();
    AdsNotifications(const AdsNotifications&) = delete;
    AdsNotifications& operator=(const AdsNotifications&) = delete;

private:
    Platform::INotificationScheduler& notification_;
    RewardedGemsPerformer gemsPerformer_;
};

}  // namespace folio::Common

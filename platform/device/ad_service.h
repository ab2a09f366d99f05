#pragma once
// The advertising mediation service: set-up with the application key, one rewarded and one
// interstitial advertisement by unit identifier, placement capping, the user id and metadata
// the networks get. Every event is raised on the main thread and never inside the call that
// caused it. Phones implement this with the mediation SDK; the desktop with house ads.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/event.h"

namespace folio::Platform {

struct AdError {
    // 520: no connection. Others are the network's own.
    int32_t code = 0;
    std::string message;
};

class IAdService {
public:
    static constexpr int32_t NO_CONNECTION = 520;

    virtual ~IAdService() = default;

    // Logs what is wrong with the integration (keys, unit ids); changes nothing.
    virtual void ValidateIntegration() = 0;
    // Raises onInitSuccess or onInitFailed.
    virtual void Init(std::string_view appKey) = 0;
    Event<> onInitSuccess;
    Event<const AdError&> onInitFailed;

    virtual void CreateRewarded(std::string_view unitId) = 0;
    virtual void LoadRewarded() = 0;
    virtual void ShowRewarded(std::string_view placement) = 0;
    Event<> onRewardedLoaded;
    Event<const AdError&> onRewardedLoadFailed;
    Event<> onRewardedDisplayed;
    Event<const AdError&> onRewardedDisplayFailed;
    // The player earned the reward; gives the placement it was shown at.
    Event<const std::string&> onRewardedRewarded;
    // The advertisement went away (after its reward, or before it when the player left).
    Event<> onRewardedClosed;

    virtual void CreateInterstitial(std::string_view unitId) = 0;
    virtual void LoadInterstitial() = 0;
    virtual void ShowInterstitial(std::string_view placement) = 0;
    Event<> onInterstitialLoaded;
    Event<const AdError&> onInterstitialLoadFailed;
    Event<> onInterstitialClosed;

    virtual bool IsPlacementCapped(std::string_view placement) = 0;
    virtual void SetDynamicUserId(std::string_view id) = 0;
    virtual void SetMetaData(std::string_view key, std::string_view value) = 0;
};

}  // namespace folio::Platform

#pragma once
// The advertising mediation service as the application uses it. Its back end comes with the
// platform services.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace folio::Platform {

enum class AdResult : int32_t { Finished = 0, Rewarded = 1, Failed = 2 };

class IAdService {
public:
    virtual ~IAdService() = default;
    // `onInit(success)` runs once on the main thread.
    virtual void Init(std::string_view userId, std::function<void(bool success)> onInit) = 0;
    virtual bool adsReady() const = 0;
    virtual void ShowRewarded(std::string_view placement,
                              std::function<void(AdResult result)> onResult) = 0;
    virtual void ShowInterstitial(std::string_view placement) = 0;
};

}  // namespace folio::Platform

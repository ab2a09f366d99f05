#pragma once
// Start-up: one chain behind the closed shutter, each step continued from the callback of the
// one before: the asset-version check, analytics, local notifications, the two trackers, the
// sign-in, promo codes, daily rewards and advertising; then the menu loader takes over with the
// bar where start-up left it. A step that fails ends the chain with the shutter closed.
#include <cstdint>
#include <memory>

#include "platform/assets/asset_catalog.h"
#include "platform/device/device_info.h"
#include "platform/http/http_client.h"
#include "platform/storage/key_value_store.h"

namespace folio::Common {
class Ads;
class AnalyticsServiceManager;
class AttributionTracker;
class TrackerManager;
}  // namespace folio::Common
namespace folio::NNotification {
class Notification;
}
namespace folio::Server {
class ErrorHandler;
}
namespace folio::UI {
class Shutter;
}
namespace folio::User {
class CommonInfo;
class DailyRewards;
class Promocodes;
class UserStorage;
}  // namespace folio::User

namespace folio::Loading {

class MenuLoader;

class Preloader {
public:
    // The stored asset version; a different one clears the downloaded packs and the cookies once.
    static constexpr const char* ASSET_VERSION_KEY = "ASSET-VERSION";
    static constexpr int32_t PROGRESS_COUNT = 19;

    struct Services {
        Common::AnalyticsServiceManager& analyticsServiceManager;
        Common::AttributionTracker& attributionTracker;
        Common::TrackerManager& trackerManager;
        User::UserStorage& userStorage;
        UI::Shutter& shutter;
        Common::Ads& ads;
        NNotification::Notification& notification;
        MenuLoader& menuLoader;
        User::Promocodes& promocodes;
        User::CommonInfo& commonInfo;
        User::DailyRewards& dailyRewards;
        Server::ErrorHandler& errorHandler;
        // The settings, the asset catalog and the web client the asset-version step clears.
        Platform::IKeyValueStore& settings;
        Platform::IAssetCatalog& assetCatalog;
        Platform::IHttpClient& http;
    };

    explicit Preloader(Services services);
    ~Preloader();
    Preloader(const Preloader&) = delete;
    Preloader& operator=(const Preloader&) = delete;

    // The start scene was created: closes the shutter; the chain starts once it has closed.
    void Begin();

    int32_t progressIndex() const { return progressIndex_; }
    int32_t progressCount() const { return progressCount_; }
    bool isNewUser() const { return isNewUser_; }

private:
    void Init();
    void CheckAssetVersion();
    void Step();
    void OnAnalyticsInit(bool success);
    void OnUserInit(bool success, bool isNew);
    void OnPromocodesInit(bool success);
    void OnDailyRewardsInit(bool success);
    void OnAdsInit(bool success);

    Services services_;
    int32_t progressIndex_ = 0;
    int32_t progressCount_ = PROGRESS_COUNT;
    bool isNewUser_ = false;
    uint64_t closedHandle_ = 0;
    // Callbacks from services that outlive the preloader check it.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace folio::Loading

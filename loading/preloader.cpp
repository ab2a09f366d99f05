/*
 * Chains the start-up services so that each one's success callback starts the next, and calls Step
 * after each success to move the bar. A failed answer returns before the next service is started,
 * so the later ones can rely on the earlier. At the end the slot reached and the new-user flag are
 * handed to the menu loader. Service callbacks hold a weak copy of alive_, and an answer arriving
 * after destruction is ignored.
 */
#include "loading/preloader.h"

#include <string>

#include "loading/downloads_reset.h"
#include "loading/menu_loader.h"
#include "server/error_handler.h"
#include "services/ads.h"
#include "services/analytics_service_manager.h"
#include "services/notification.h"
#include "services/trackers.h"
#include "ui/shutter.h"
#include "user/common_info.h"
#include "user/daily_rewards.h"
#include "user/promocodes.h"
#include "user/user_storage.h"

namespace folio::Loading {

Preloader::Preloader(Services services) : services_(services) {}

// The closing handler captures `this` without checking alive_, so it must be removed if Init has
// not yet done so.
Preloader::~Preloader() {
    if (closedHandle_ != 0) {
        services_.shutter.onClosed.Remove(closedHandle_);
    }
}

void Preloader::Begin() {
    // Registered before Close is called, so the closing cannot be missed however soon it
    // completes.
    closedHandle_ = services_.shutter.onClosed.Add([this] { Init(); });
    services_.shutter.Close("", true);
    // Runs beside the chain: nothing waits for the image, and without a URL the shutter is left as
    // it is.
    services_.commonInfo.GetLoadingImage(
        [this, alive = std::weak_ptr<int>(alive_)](const std::optional<std::string>& url) {
            if (!alive.expired() && url) {
                services_.shutter.SetImage(*url);
            }
        });
}

void Preloader::Init() {
    // One closing starts the chain once; a handler left in place would run start-up again at the
    // next closing.
    services_.shutter.onClosed.Remove(closedHandle_);
    closedHandle_ = 0;
    progressIndex_ = 0;
    progressCount_ = PROGRESS_COUNT;
    services_.shutter.SetProgress(0);
    CheckAssetVersion();
    services_.analyticsServiceManager.Init([this, alive = std::weak_ptr<int>(alive_)](bool success) {
        if (!alive.expired()) {
            OnAnalyticsInit(success);
        }
    });
}

void Preloader::CheckAssetVersion() {
    // A store without the key reads as 0, so a first run also clears the downloads unless the
    // built-in version is 0.
    if (services_.settings.GetInt(ASSET_VERSION_KEY, 0) == Platform::ASSET_VERSION) {
        return;
    }
    services_.settings.SetInt(ASSET_VERSION_KEY, Platform::ASSET_VERSION);
    ClearDownloads(services_.assetCatalog, services_.http);
}

void Preloader::Step() {
    ++progressIndex_;
    // The casts matter: whole-number division would give 0 until the last slot. Slot 4 of 19 gives
    // about 0.21.
    services_.shutter.SetProgress(static_cast<float>(progressIndex_) / static_cast<float>(progressCount_));
}

void Preloader::OnAnalyticsInit(bool success) {
    if (!success) {
        services_.errorHandler.ShowErrorMessage(Server::ErrorType::FatalClient,
                                                std::string("Analytics service not initialized"));
        return;
    }
    Step();
    // These three report nothing back, so their slots are counted at once, and the bar stands at
    // slot 4 when the sign-in begins.
    services_.notification.Init();
    Step();
    services_.attributionTracker.Init();
    Step();
    services_.trackerManager.Init();
    Step();
    services_.userStorage.Init([this, alive = std::weak_ptr<int>(alive_)](bool ok, bool isNew) {
        if (!alive.expired()) {
            OnUserInit(ok, isNew);
        }
    });
}

void Preloader::OnUserInit(bool success, bool isNew) {
    if (!success) {
        return;
    }
    // Kept until OnAdsInit, where it decides the menu loader's showDirectNovel.
    isNewUser_ = isNew;
    Step();
    services_.trackerManager.OnUserInit(services_.userStorage);
    services_.promocodes.Init([this, alive = std::weak_ptr<int>(alive_)](bool ok) {
        if (!alive.expired()) {
            OnPromocodesInit(ok);
        }
    });
}

void Preloader::OnPromocodesInit(bool success) {
    if (!success) {
        return;
    }
    Step();
    services_.dailyRewards.Init([this, alive = std::weak_ptr<int>(alive_)](bool ok) {
        if (!alive.expired()) {
            OnDailyRewardsInit(ok);
        }
    });
}

void Preloader::OnDailyRewardsInit(bool success) {
    if (!success) {
        return;
    }
    Step();
    services_.ads.Init([this, alive = std::weak_ptr<int>(alive_)](bool ok) {
        if (!alive.expired()) {
            OnAdsInit(ok);
        }
    });
}

void Preloader::OnAdsInit(bool success) {
    if (!success) {
        services_.errorHandler.ShowErrorMessage(Server::ErrorType::FatalClient, std::string("Ads not initialized"));
        return;
    }
    Step();
    // The shutter stays closed: the menu load goes on from this slot.
    MenuLoader& menu = services_.menuLoader;
    // Eight slots are done by now, so the menu's count is 8 plus its own positions. All three
    // fields are set first because StartLoad takes no arguments.
    menu.showDirectNovel = isNewUser_;
    menu.progress.progressIndex = progressIndex_;
    menu.progress.progressCount = progressIndex_ + MenuLoader::PROGRESS_POSITIONS;
    menu.StartLoad();
}

}  // namespace folio::Loading

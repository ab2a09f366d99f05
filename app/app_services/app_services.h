#pragma once
// The long-lived services of one run of the reader, made once at start and kept until the end:
// the web client and the request channel, the settings store, device and culture, analytics
// with its two trackers, local notifications, sign-in, the user storage, advertising, the
// promo codes, daily rewards, promotions, common info and texts, the asset catalog and the
// picture cache. The "Menu" scene's components hold references to them; the error reporter is
// made with the menu scene, since it shows errors in that scene's window.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/event.h"
#include "engine/audio.h"
#include "engine/prefab.h"
#include "loading/net_cache.h"
#include "platform/assets/zip_asset_catalog.h"
#include "platform/device/account_provider.h"
#include "platform/device/device_info.h"
#include "platform/http/curl_http_client.h"
#include "platform/sdl/texture.h"
#include "platform/services/analytics/json_lines_sink.h"
#include "platform/services/analytics/sink_trackers.h"
#include "platform/storage/app_directories.h"
#include "platform/storage/sqlite_key_value_store.h"
#include "server/error_window.h"
#include "server/server_requests.h"
#include "services/ads.h"
#include "services/analytics.h"
#include "services/analytics_service_manager.h"
#include "services/desktop_notifications.h"
#include "services/house_ad_network.h"
#include "services/notification.h"
#include "services/services_auth_manager.h"
#include "services/trackers.h"
#include "tester/tester_storage.h"
#include "ui/ad_card.h"
#include "ui/player_waits.h"
#include "ui/skin.h"
#include "user/common_info.h"
#include "user/daily_rewards.h"
#include "user/local.h"
#include "user/promocodes.h"
#include "user/promotions.h"
#include "user/settings.h"
#include "user/user_storage.h"

namespace folio::Engine {
class FrameLoop;
}
namespace folio::Platform {
class IDesktopNotifier;
class SdlHost;
}  // namespace folio::Platform

namespace folio::App {

// Where the reader's own files are: the built-in interface texts and the skin.
struct ResourceFolders {
    std::filesystem::path texts = Lang::BuiltInTextsDirectory();
    std::filesystem::path skin = UI::Skin::BuiltInDirectory();
};

// The OpenID Connect issuer accounts sign in with, and the reader's client id there.
struct SignInConfig {
    std::string issuer;
    std::string clientId;
};

struct AppConfig {
    Platform::AppDirectories directories;
    // The game server directory ("http://127.0.0.1:PORT/novels").
    std::string serverUri;
    // The device language over the locale's (two or three lowercase letters).
    std::optional<std::string> language;
    ResourceFolders resources;
    // Desktop notifications through the session's notification service (off headless).
    bool desktopNotifications = true;
    // None: platform sign-in is not available (the settings say so).
    std::optional<SignInConfig> signIn;
};

// The error window as the error reporter sees it: it shows in the real window once there is
// one, and tells listeners (autoplay) the type and first line of every error shown.
class ErrorWindowRelay final : public Server::IErrorWindow {
public:
    Server::IErrorWindow* window = nullptr;
    Event<Server::ErrorType, const std::string&> onShown;
    void Show(Server::ErrorType type, Clock::TimePoint time) override;
    void Show(Server::ErrorType type, Server::ErrorDataType dataType, std::string data) override;
};

// The house ads' card as the network sees it: the menu scene's card once it is built.
class AdCardRelay final : public UI::IAdCard {
public:
    UI::IAdCard* card = nullptr;
    bool isShown() const override { return card != nullptr && card->isShown(); }
    void Show(Content content, float rewardSeconds, std::function<void()> onRewarded,
              std::function<void()> onClosed) override;
};

// What the house ads promote: the catalog, and the novel being opened. The menu scene sets them.
struct AdCatalog {
    std::function<std::vector<Server::NovelInfo>()> novels;
    std::function<std::optional<std::string>()> opening;
};

class AppServices {
public:
    static constexpr const char* APP_NAME = "Folio";
    // The mixer group music plays through.
    static constexpr const char* MUSIC_GROUP = "Music";
    // Raises Platform::StorageError when the data or cache folder cannot be used.
    AppServices(const AppConfig& config, Platform::SdlHost& host, Engine::FrameLoop& loop);
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    const AppConfig config;
    Platform::SdlHost& host;
    Platform::CurlHttpClient http;
    // Decodes pictures into the window's textures.
    Platform::TextureLoader textureLoader;
    Server::ServerRequests requests;
    std::unique_ptr<Platform::SqliteKeyValueStore> store;
    Platform::DeviceInfo device;
    Platform::JsonLinesAnalyticsSink analyticsSink;
    Platform::SinkAttributionTracker attributionBackend;
    Platform::SinkTracker trackerBackend;
    Common::AnalyticsServiceManager analyticsServiceManager;
    Common::AttributionTracker attributionTracker;
    Common::Analytics analytics;
    std::unique_ptr<Platform::IDesktopNotifier> desktopNotifier;
    std::unique_ptr<NNotification::DesktopNotifications> desktopNotifications;
    NNotification::Notification notification;
    Engine::AudioMixer mixer;
    User::Settings settings;
    Lang::Local local;
    // The account provider of the sign-in (none without a configured issuer).
    std::unique_ptr<Platform::IAccountProvider> accountProvider;
    Common::ServicesAuthManager servicesAuth;
    User::UserStorage user;
    // Follows the user's changes, so it goes before the user storage.
    Common::TrackerManager trackerManager;
    AdCardRelay adCard;
    AdCatalog adCatalog;
    Common::HouseAdNetwork houseAds;
    Common::Ads ads;
    Common::AdsNotifications adsNotifications;
    User::Promocodes promocodes;
    User::DailyRewards dailyRewards;
    User::Promotions promotions;
    User::CommonInfo commonInfo;
    ErrorWindowRelay errorWindow;
    Engine::PrefabRegistry prefabs;
    Platform::ZipAssetCatalog assetCatalog;
    Loading::NetResourceCache pictures;
    UI::Skin skin;
    // What the screens wait for from the player (autoplay and tests read it).
    UI::PlayerWaits waits;
    // The testers' records of the pages they visited.
    Tests::TesterStorage testerStorage;

    // The error reporter's user id (0 before the sign-in).
    std::function<void(int32_t)> reportUserId;

private:
    Engine::FrameLoop& loop_;
    EventHandle httpHook_ = 0;
    EventHandle sendHook_ = 0;
    EventHandle activated_ = 0;
    EventHandle notificationsHook_ = 0;
};

}  // namespace folio::App

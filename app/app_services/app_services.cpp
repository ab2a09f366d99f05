#include "app/app_services/app_services.h"

#include <SDL.h>

#include "app/skin_symbols/skin_symbols.h"
#include "engine/frame_loop.h"
#include "engine/main_thread_queue.h"
#include "platform/services/notify/libnotify_notifier.h"
#include "platform/services/signin/oidc_loopback_provider.h"
#include "platform/sdl/sdl_host.h"
#include "reader_ui/chapter_prefabs.h"
#include "server/app_version.h"

namespace folio::App {
namespace {

// The desktop's trackers write their lines to the analytics sink; no outside service gets
// these, so they only name the application.
const Common::TrackerKeys DESKTOP_TRACKER_KEYS{"", "org.folio.reader", ""};
// The desktop's advertisements are house ads; these name its application and its two units.
const Common::Ads::Settings HOUSE_AD_SETTINGS{"folio-desktop", "houserewarded001", "houseinterstit01"};
// The house network's caps and timings: one chapter-start advertisement in ten minutes, failed
// rewarded loads tried again after 5 s doubling to a minute, rewards after 5 s of the card.
Common::HouseAdNetwork::Settings HouseAdNetworkSettings() {
    Common::HouseAdNetwork::Settings settings;
    settings.caps[std::string(Common::Ads::INTERSTITIAL_PLACEMENT)] = {1, std::chrono::minutes(10)};
    return settings;
}

Platform::DeviceInfo::Sources DeviceSources(const AppConfig& config, Platform::SdlHost& host) {
    Platform::DeviceInfo::Sources sources;
    if (config.language) {
        sources.locale = [language = *config.language] {
            Platform::LocaleCodes codes = Platform::ReadProcessLocale();
            codes.language = language;
            return codes;
        };
    }
    sources.screen = [&host] {
        Platform::ScreenMetrics screen;
        const auto size = host.window().pixelSize();
        screen.width = static_cast<int32_t>(size.x);
        screen.height = static_cast<int32_t>(size.y);
        return screen;
    };
    sources.appVersion = std::string(Server::ApplicationVersion());
    return sources;
}

// The mixer's music group, whose volume the music switch sets; the menu music plays through it.
Engine::AudioMixer MusicMixer() {
    Engine::AudioMixer mixer;
    mixer.AddGroup(std::string(AppServices::MUSIC_GROUP), std::string(User::Settings::MUSIC_PARAMETER));
    return mixer;
}

std::unique_ptr<Platform::IDesktopNotifier> MakeNotifier(const AppConfig& config) {
    if (!config.desktopNotifications) {
        return nullptr;
    }
    return std::make_unique<Platform::LibnotifyNotifier>(
        AppServices::APP_NAME, [](std::function<void()> action) { Engine::MainThreadQueue::Enqueue(std::move(action)); });
}

}  // namespace

namespace {

// The desktop's account sign-in: the issuer's page in the system browser, back through a
// listener on loopback. The provider asks for the browser on its own threads; the browser opens
// on the main thread.
std::unique_ptr<Platform::IAccountProvider> MakeAccountProvider(const AppConfig& config, Platform::SdlHost& host) {
    if (!config.signIn) {
        return nullptr;
    }
    return std::make_unique<Platform::OidcLoopbackProvider>(
        Platform::OidcLoopbackProvider::Settings{config.signIn->issuer, config.signIn->clientId},
        [&host](const std::string& url) {
            Engine::MainThreadQueue::Enqueue([&host, url] { host.urlOpener().OpenUrl(url); });
            return true;
        });
}


}  // namespace

void AdCardRelay::Show(Content content, float rewardSeconds, std::function<void()> onRewarded,
                       std::function<void()> onClosed) {
    if (card != nullptr) {
        card->Show(std::move(content), rewardSeconds, std::move(onRewarded), std::move(onClosed));
    } else if (onClosed) {
        onClosed();
    }
}

void ErrorWindowRelay::Show(Server::ErrorType type, Clock::TimePoint time) {
    if (window != nullptr) {
        window->Show(type, time);
    }
    onShown.Invoke(type, std::string(Server::ErrorTypeName(type)));
}

void ErrorWindowRelay::Show(Server::ErrorType type, Server::ErrorDataType dataType, std::string data) {
    // The first line is the message; the reporter adds the user and version lines under it.
    const std::string message = data.substr(0, data.find('\n'));
    if (window != nullptr) {
        window->Show(type, dataType, std::move(data));
    }
    onShown.Invoke(type, message);
}

AppServices::AppServices(const AppConfig& appConfig, Platform::SdlHost& sdlHost, Engine::FrameLoop& loop)
    : config(appConfig),
      host(sdlHost),
      textureLoader(sdlHost.textureLoader()),
      requests(http, Server::ServerRequests::DefaultSettings(config.serverUri)),
      store(Platform::SqliteKeyValueStore::OpenSettings(config.directories)),
      device(DeviceSources(config, sdlHost)),
      analyticsSink(config.directories.data),
      attributionBackend(analyticsSink),
      trackerBackend(analyticsSink),
      analyticsServiceManager(analyticsSink),
      attributionTracker(attributionBackend, DESKTOP_TRACKER_KEYS),
      analytics(config.directories.data, analyticsSink, attributionBackend, trackerBackend),
      desktopNotifier(MakeNotifier(config)),
      desktopNotifications(desktopNotifier != nullptr ? std::make_unique<NNotification::DesktopNotifications>(
                                                            *desktopNotifier, Clock::System())
                                                      : nullptr),
      notification(desktopNotifications.get()),
      mixer(MusicMixer()),
      settings(*store, &mixer, &notification),
      local(requests, Lang::LoadTextTables(config.resources.texts),
            config.language ? *config.language : device.culture().twoLetterIsoLanguageName),
      accountProvider(MakeAccountProvider(config, sdlHost)),
      servicesAuth(accountProvider.get(), *store, config.signIn ? config.signIn->clientId : std::string()),
      user({requests, *store, device, &servicesAuth, &notification, &analytics,
            [this](int32_t uid) {
                if (reportUserId) {
                    reportUserId(uid);
                }
            },
            nullptr}),
      trackerManager(trackerBackend, DESKTOP_TRACKER_KEYS),
      houseAds(loop, http, textureLoader, adCard,
               Common::HouseAdNetwork::Catalog{
                   [this] { return adCatalog.novels ? adCatalog.novels() : std::vector<Server::NovelInfo>{}; },
                   [this] { return adCatalog.opening ? adCatalog.opening() : std::nullopt; }},
               HouseAdNetworkSettings()),
      ads(requests, user, houseAds, HOUSE_AD_SETTINGS),
      adsNotifications(notification, ads),
      promocodes(requests),
      dailyRewards(requests),
      promotions(requests, &notification),
      commonInfo(requests),
      prefabs(Reader::UI::ChapterPrefabRegistry()),
      assetCatalog({http, textureLoader, *host.audio(), prefabs, config.directories.cache}),
      pictures(http, textureLoader, *host.audio(), config.directories.data, config.directories.cache),
      skin(UI::Skin::Load(config.resources.skin, textureLoader)),
      testerStorage(config.directories.data),
      loop_(loop) {
    UseSkinSymbols(skin, host.text());
    httpHook_ = loop_.AddHook(Engine::FramePhase::Http, [this](float) {
        http.Poll();
        assetCatalog.Poll();
    });
    // Requests sent during the frame (the channel sends from its deferred steps) start moving in
    // the same frame instead of the next; an answer already in is handed over there too.
    sendHook_ = loop_.AddHook(Engine::FramePhase::Routines, [this](float) { http.Poll(); });
    if (desktopNotifier) {
        // A click on one of the reader's notifications brings its window to the front.
        activated_ = desktopNotifier->onActivated.Add([this](const std::string&) { SDL_RaiseWindow(host.window().window()); });
    }
    if (desktopNotifications) {
        notificationsHook_ = loop_.AddHook(Engine::FramePhase::Components,
                                           [this](float) { desktopNotifications->Update(); });
    }
}

AppServices::~AppServices() {
    if (desktopNotifier) {
        desktopNotifier->onActivated.Remove(activated_);
    }
    loop_.RemoveHook(httpHook_);
    loop_.RemoveHook(sendHook_);
    if (notificationsHook_ != 0) {
        loop_.RemoveHook(notificationsHook_);
    }
}

}  // namespace folio::App

/*
 * Runs the application's start-up against a live server inside one test and lets the test step it
 * frame by frame. `StartServer()` brings up the server, the proxy and the first `Run`; `StartUp()`
 * then begins the preloader and ticks until the menu or the reader shows. `FlowTest` owns what
 * outlives a run, such as the server, HTTP client and key-value store, while `Run` owns the
 * services, scenes and loaders that `Restart()` builds anew. The doubles log what they are handed,
 * and the waiting helpers read those logs to decide when a step is over.
 */
#pragma once
// The start scene's loaders with every service they drive, on a real request channel that talks
// through a recording loopback proxy to an in-process folio-server over the sample content. The
// novels menu, the catalog and the chapter controller are doubles; the asset catalog finishes
// every operation on the next frame. The device's settings and data folder survive `Restart()`.

#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/canvas.h"
#include "engine/frame_loop.h"
#include "engine/image.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "gameserver/game_server.h"
#include "loading/flow_seams.h"
#include "loading/menu_loader.h"
#include "loading/novel_loader.h"
#include "loading/preloader.h"
#include "loading/resource_loader.h"
#include "platform/http/curl_http_client.h"
#include "server/error_handler.h"
#include "server/server_requests.h"
#include "services/ads.h"
#include "services/analytics.h"
#include "services/analytics_service_manager.h"
#include "services/notification.h"
#include "services/trackers.h"
#include "services/wait_for_response.h"
#include "tests/loading/scripted_asset_catalog.h"
#include "tests/platform/device/fake_services.h"
#include "tests/platform/storage/memory_key_value_store.h"
#include "tests/platform/storage/temp_dir.h"
#include "tests/server/frame_driver.h"
#include "tests/services/fake_analytics_backends.h"
#include "tests/services/fake_mediation.h"
#include "tests/support/fake_text_layout.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/source_tree.h"
#include "ui/shutter.h"
#include "ui/skin.h"
#include "user/common_info.h"
#include "user/daily_rewards.h"
#include "user/local.h"
#include "user/promocodes.h"
#include "user/promotions.h"
#include "user/user_storage.h"

namespace folio::testing {

using ActionType = Loading::INovelsMenu::ActionType;

// The novels menu: what it was shown with.
class RecordingMenu final : public Loading::INovelsMenu {
public:
    void Show(const StartActions& actions, const Server::FooterList& infoList) override {
        shown.push_back(actions);
        footerSize = infoList.size();
    }
    // One entry for each time the menu was shown; `MenuShown()` only asks whether there is one.
    std::vector<StartActions> shown;
    size_t footerSize = 0;
};

// The catalog over the real "novels" request.
class ChannelNovelList final : public Loading::INovelList {
public:
    explicit ChannelNovelList(Server::IRequestSender& sender) : sender_(sender) {}
    // The callback passed on captures `this`, so the list has to outlive the request.
    std::shared_ptr<Server::IProgressHandle> LoadNovels(std::function<void(bool)> callback) override {
        return Server::NovelRequest::RequestNovelsList(
            sender_, [this, callback = std::move(callback)](bool ok, const Server::NovelsInfo& info) {
                // The map is rebuilt before the caller's callback runs, so that callback can
                // already look up the new novels. A failed answer clears the old ones too. A novel
                // without a key lands under the empty string, and of two with the same key the
                // later one stays.
                novels.clear();
                for (const auto& novel : info.novels) {
                    novels[novel.key.value_or("")] = novel;
                }
                callback(ok);
            });
    }
    // The pointer leads into the map and is good only until the next answer clears it.
    const Server::NovelInfo* FindNovel(std::string_view key) const override {
        auto found = novels.find(std::string(key));
        return found == novels.end() ? nullptr : &found->second;
    }
    std::map<std::string, Server::NovelInfo> novels;

private:
    Server::IRequestSender& sender_;
};

// The reader scene's chapter controller: records what it was handed and says the chapter is
// ready on the next frame.
class FakeChapterController final : public Engine::Component, public Loading::IChapterController {
public:
    // Each of the three interface calls adds one entry to `calls`, and `ReaderShown()` relies on
    // that count.
    void Init(Loading::NovelLoader& novelLoader) override {
        calls.push_back("init");
        loader = &novelLoader;
    }
    void SetNovel(std::string_view csv, const Server::NovelInfo& novel, const Server::ChapterInfo& chapterInfo) override {
        // Key "a" at chapter 1 is logged as "set a 1".
        calls.push_back("set " + novel.key.value_or("") + " " + std::to_string(novel.chapter));
        table = std::string(csv);
        chapter = chapterInfo;
    }
    void ShowNovel(std::function<void()> onLoaded, Clock::TimePoint) override {
        // The callback is kept rather than called here, so the loader gets its answer from a later
        // `Update`, not from inside its own call.
        calls.push_back("show");
        pending = std::move(onLoaded);
    }
    Loading::NovelLoader* loader = nullptr;
    std::vector<std::string> calls;
    std::string table;
    Server::ChapterInfo chapter;
    std::function<void()> pending;
    // Cleared when the reader scene goes.
    FakeChapterController** slot = nullptr;

protected:
    void OnDestroy() override {
        // The slot is cleared only while it still points at this object; if a newer reader scene
        // has already put its controller there, that pointer must stay.
        if (slot != nullptr && *slot == this) {
            *slot = nullptr;
        }
    }
    void Update(float) override {
        if (pending) {
            // Taken out and cleared before the call, so it runs once, and a `ShowNovel` made from
            // inside it can leave a new callback that is not wiped. The explicit null is needed
            // because a moved-from std::function is not guaranteed to be empty.
            auto ready = std::move(pending);
            pending = nullptr;
            ready();
        }
    }
};

// Keeps one line per window: the bare type name from the first form, or the type name, a colon and
// the data from the second.
class RecordingErrorWindow final : public Server::IErrorWindow {
public:
    void Show(Server::ErrorType type, Clock::TimePoint) override { shown.emplace_back(Server::ErrorTypeName(type)); }
    void Show(Server::ErrorType type, Server::ErrorDataType, std::string data) override {
        shown.push_back(std::string(Server::ErrorTypeName(type)) + ": " + data);
    }
    std::vector<std::string> shown;
};

// Counts cookie clears; everything else goes to the real client.
class CookieCountingHttp final : public Platform::IHttpClient {
public:
    explicit CookieCountingHttp(Platform::IHttpClient& inner) : inner_(inner) {}
    std::shared_ptr<Platform::IHttpRequest> Get(std::string_view url, Platform::HttpCompletion done) override {
        return inner_.Get(url, std::move(done));
    }
    void ClearCookieCache() override {
        ++cookieClears;
        inner_.ClearCookieCache();
    }
    void Poll() override { inner_.Poll(); }
    int cookieClears = 0;

private:
    Platform::IHttpClient& inner_;
};

// The base of the flow tests. `run` and `proxy` are null until `StartServer()`, so the helpers
// below it may only be used after that call.
class FlowTest : public ::testing::Test {
protected:
    FlowTest() {
        contentDir = SampleContentDir();
    }
    ~FlowTest() override {
        // Torn down from the user to the used: the run holds references to the client wrapper, the
        // store and the other members, the client talks to the proxy, and the proxy forwards to
        // the server. The server is null when a test ended without starting it.
        run.reset();
        curl.reset();
        proxy.reset();
        if (server) {
            server->Stop();
        }
    }

    // Starts the server (over `content`, the sample by default) and the first run.
    void StartServer(const std::filesystem::path& content = {}) {
        GameServer::GameServerOptions options;
        options.contentDir = content.empty() ? contentDir : content;
        options.dbPath = (dir.path() / "server.db").string();
        // The server starts first because the forwarding handler is built from its port.
        server = std::make_unique<GameServer::GameServer>(options);
        server->Start();
        proxy = std::make_unique<LoopbackHttpServer>();
        forward = ForwardTo(server->port());
        proxy->Handle(forward);
        // Comes last: the `Run` constructor reads the proxy's URL and the server's address.
        Restart();
    }

    // Everything that a restart of the application would lose. Members are initialised in the
    // order they are declared, whatever the order of the constructor's list, and destroyed in
    // reverse, so moving a declaration can break construction or teardown.
    struct Run {
        explicit Run(FlowTest& t)
            : requests(t.cookies, Server::ServerRequests::DefaultSettings(t.proxy->Url("/novels"))),
              user({requests, t.store, t.device, &t.servicesAuth, &t.scheduler, &t.fakeAnalytics, nullptr, nullptr}),
              analyticsBackend(t.journal),
              attribution(t.journal),
              tracker(t.journal),
              analyticsManager(analyticsBackend),
              attributionTracker(attribution, {"developerkey", "org.folio", "123"}),
              trackerManager(tracker, {"developerkey", "org.folio", "123"}),
              analytics(t.dir.path(), analyticsBackend, attribution, tracker),
              notification(nullptr),
              ads(requests, user, mediation, {"appkey", "rewardunit", "interunit"}),
              promocodes(requests),
              dailyRewards(requests),
              promotions(requests, &t.scheduler),
              commonInfo(requests),
              local(requests, {}, "en"),
              errorHandler({requests, errorWindow, [this] { return user.id(); }, nullptr, "test"}),
              novelList(requests),
              world(t.frames.loop),
              scenes(world, t.frames.loop),
              preloader({analyticsManager, attributionTracker, trackerManager, user, shutter(), ads, notification,
                         *menuLoader, promocodes, commonInfo, dailyRewards, errorHandler, t.store, catalog,
                         t.cookies}) {
            // Request errors are collected as "type: message", with nothing after the colon when
            // the data is not a string. A single entry is enough to make `Until()` give up.
            requests.onError.Add([this](Server::ErrorType type, const Server::ErrorData& data) {
                const auto* message = std::get_if<std::string>(&data);
                errors.push_back(std::string(Server::ErrorTypeName(type)) + ": " + (message ? *message : ""));
            });
            // This builder runs for each load of the scene. The server's address is copied once,
            // when it is registered; `controller` is pointed at the newest reader and, through
            // `slot`, goes back to null when that reader is destroyed.
            scenes.Register("Gameplay", [this, uri = t.server->serverUri()](Engine::Scene& scene) {
                auto& reader = scene.CreateObject("Reader");
                reader.AddComponent<Loading::ResourceLoader>(catalog, uri);
                controller = &reader.AddComponent<FakeChapterController>();
                controller->slot = &controller;
                ++gameplayBuilds;
            });
            // The two loaders point at each other, so their services can be filled in only now
            // that both exist; `shutter()` created them while `preloader` was being initialised.
            menuLoader->services = {&requests, shutter_, &menu, &user, &local, &novelList, novelLoader,
                                    &commonInfo, &dailyRewards, &promotions, &scenes, &analytics};
            novelLoader->services = {shutter_, menuLoader, &ads, &requests, &errorHandler, waitForResponse,
                                     &scenes, &analytics, &t.cookies,
                                     [](Engine::Scene& scene) -> Loading::IChapterController* {
                                         // Looks under each root object of the loaded scene, and
                                         // returns null when there is no controller.
                                         std::vector<FakeChapterController*> found;
                                         for (size_t i = 0; i < scene.rootCount(); ++i) {
                                             scene.GetRoot(i).GetComponentsInChildren(found, true);
                                         }
                                         return found.empty() ? nullptr : found.front();
                                     }};
        }

        // Builds the canvas, the shutter and the loader components on the first call and returns
        // the same shutter afterwards. The first call comes from the initialiser of `preloader`,
        // whose braced list is evaluated left to right: `shutter()` stands before `*menuLoader`
        // there, so the pointer is set by the time it is dereferenced.
        UI::Shutter& shutter() {
            if (shutter_ == nullptr) {
                world.SetTextLayout(&text);
                canvasObject.AddComponent<Engine::CanvasScaler>();
                canvasObject.AddComponent<Engine::Canvas>().SetScreen({720, 1280});
                shutter_ = &UI::BuildShutter(canvasObject, skin, nullptr);
                auto& loaders = menuScene.CreateObject("Loaders");
                waitForResponse = &loaders.AddComponent<Common::WaitForResponse>();
                menuLoader = &loaders.AddComponent<Loading::MenuLoader>();
                novelLoader = &loaders.AddComponent<Loading::NovelLoader>();
            }
            return *shutter_;
        }
        float bar() const { return shutter_->progressBar->fillAmount(); }

        Server::ServerRequests requests;
        User::UserStorage user;
        FakeAnalyticsBackend analyticsBackend;
        FakeAttribution attribution;
        FakeTracker tracker;
        Common::AnalyticsServiceManager analyticsManager;
        Common::AttributionTracker attributionTracker;
        Common::TrackerManager trackerManager;
        Common::Analytics analytics;
        NNotification::Notification notification;
        FakeMediation mediation;
        Common::Ads ads;
        User::Promocodes promocodes;
        User::DailyRewards dailyRewards;
        User::Promotions promotions;
        User::CommonInfo commonInfo;
        Lang::Local local;
        RecordingErrorWindow errorWindow;
        Server::ErrorHandler errorHandler;
        ChannelNovelList novelList;
        RecordingMenu menu;
        ScriptedAssetCatalog catalog;
        FakeTextLayout text;
        UI::Skin skin;
        // The scenes' components go before the services they hold.
        Engine::World world;
        Engine::SceneManager scenes;
        // These references are taken from `world` during initialisation, so they have to stay
        // below it.
        Engine::Scene& menuScene = world.CreateScene("Menu");
        Engine::SceneObject& canvasObject = menuScene.CreateObject("Canvas");
        // The four pointers must stay above `preloader`. Its initialiser fills them through
        // `shutter()`, and if they were declared after it, their own null initialisers would run
        // later and wipe them.
        UI::Shutter* shutter_ = nullptr;
        Common::WaitForResponse* waitForResponse = nullptr;
        Loading::MenuLoader* menuLoader = nullptr;
        Loading::NovelLoader* novelLoader = nullptr;
        Loading::Preloader preloader;
        FakeChapterController* controller = nullptr;
        int gameplayBuilds = 0;
        std::vector<std::string> errors;
    };

    // A new run of the application on the same device.
    void Restart() {
        // The old run is destroyed before the new one is built; assigning straight away would keep
        // both alive on the same store, journal and client during construction.
        run.reset();
        adsStarted = false;
        run = std::make_unique<Run>(*this);
        // The proxy's list of targets grows over all runs, so its present length marks where this
        // run's requests begin. With 12 targets so far, `Names()` starts from index 12.
        namesBefore = proxy->targets().size();
    }

    // One frame; the asset catalog's pending operations end, the advertising service starts.
    void Frame() {
        // The tick comes first, so an operation the loaders start in it is finished after it, and
        // code that polls for the result sees it on the next tick.
        frames.Tick();
        BriefPause();
        for (auto& load : run->catalog.catalogLoads) {
            // Finished operations stay in the catalog's lists, and this check keeps them from
            // being completed again on later frames.
            if (!load->isDone) {
                // Set before `Finish`, so whatever reacts to the completion already finds the
                // result.
                load->result = 1;
                ScriptedAssetCatalog::Finish(*load, Platform::AsyncOperationStatus::Succeeded);
            }
        }
        for (auto& download : run->catalog.downloads) {
            if (!download->isDone) {
                ScriptedAssetCatalog::Finish(*download, Platform::AsyncOperationStatus::Succeeded);
            }
        }
        for (auto& query : run->catalog.locationQueries) {
            if (!query->isDone) {
                ScriptedAssetCatalog::Finish(*query, Platform::AsyncOperationStatus::Succeeded);
            }
        }
        // The answer is given once per run, on the first frame after the mediation has logged its
        // start. `adsFail` picks which answer, so a test has to set it before then; unlike
        // `adsStarted`, it keeps its value over a restart.
        if (!adsStarted && run->mediation.Called("init appkey")) {
            adsStarted = true;
            if (adsFail) {
                run->mediation.onInitFailed.Invoke(Platform::AdError{1, "no service"});
            } else {
                run->mediation.onInitSuccess.Invoke();
            }
        }
    }
    // Stops early at the first request error instead of waiting for the time limit, and returns
    // false in that case even if `done` holds as well.
    bool Until(const std::function<bool()>& done) {
        return StepUntil([&] { return done() || !run->errors.empty(); }, [this] { Frame(); }) &&
               run->errors.empty();
    }
    bool MenuShown() const { return !run->menu.shown.empty(); }
    bool ReaderShown() const {
        // Three calls stand for init, set and show in one pass; a fourth would make this false
        // again. The loader must also have finished, and the waiting window must report that it is
        // not disturbing.
        return run->controller != nullptr && run->controller->calls.size() == 3 && !run->novelLoader->isLoading() &&
               run->waitForResponse->dontDisturb();
    }
    // Begins the run and waits for the menu or the reader.
    void StartUp() {
        run->preloader.Begin();
        // A failed ASSERT leaves only this method, not the test that called it; a test that cannot
        // go on has to check HasFatalFailure.
        ASSERT_TRUE(Until([this] { return MenuShown() || ReaderShown(); })) << Errors() << State();
    }
    // The request names of this run, in the order the server got them.
    std::vector<std::string> Names() const { return RequestNames(proxy->targets(), namesBefore); }
    // Where a run stands, for failure messages.
    std::string State() const {
        std::string state = "closed " + std::to_string(run->shutter_->isClosed()) + ", start-up at " +
                            std::to_string(run->preloader.progressIndex()) + ", menu load at " +
                            std::to_string(run->menuLoader->progress.progressIndex) + ", novel load at " +
                            std::to_string(run->novelLoader->progress.progressIndex) + ", reader " +
                            std::to_string(run->gameplayBuilds) + ", requests:";
        for (const auto& name : Names()) {
            state += " " + name;
        }
        for (const auto& shown : run->errorWindow.shown) {
            state += "\nerror window: " + shown;
        }
        return state;
    }
    std::string Errors() const {
        std::string all;
        for (const auto& error : run->errors) {
            all += error + "\n";
        }
        return all;
    }

    // Declared first and so destroyed last, after the server whose database file lies in it.
    TempDir dir{"folio-flow-"};
    std::filesystem::path contentDir;
    std::unique_ptr<GameServer::GameServer> server;
    std::unique_ptr<LoopbackHttpServer> proxy;
    // What the proxy does with a request: pass it to the server.
    LoopbackHttpServer::Handler forward;
    // Held by pointer so that the destructor can drop the client ahead of the proxy. `cookies` and
    // `frames` are initialised from it and must stay below.
    std::unique_ptr<Platform::CurlHttpClient> curl = std::make_unique<Platform::CurlHttpClient>();
    CookieCountingHttp cookies{*curl};
    FrameDriver frames{*curl};
    MemoryKeyValueStore store;
    FakeDeviceInfo device;
    FakeServicesAuth servicesAuth;
    FakeAnalytics fakeAnalytics;
    FakeNotificationScheduler scheduler;
    AnalyticsJournal journal;
    // Stays below the members it refers to.
    std::unique_ptr<Run> run;
    size_t namesBefore = 0;
    bool adsStarted = false;
    bool adsFail = false;
};

}  // namespace folio::testing

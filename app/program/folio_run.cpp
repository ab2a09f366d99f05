/*
 * Runs the program from checked options to an exit status. Start builds the folders, the server
 * address, the engine, the window, the services and the menu in dependency order; Frame advances
 * them by one step and, in autoplay, decides what acts next; Finish lets open requests end and
 * then takes things down, users before what they use. The parts share one State object, whose
 * status stays empty until something ends the run. Run ties the three together, and a caller may
 * also drive them itself, reaching the parts through the accessors between a successful Start and
 * Finish.
 */
#include "app/program/folio_run.h"

#include <chrono>
#include <thread>

#include "app/app_services/app_services.h"
#include "app/autoplay/ads_autoplay.h"
#include "menu/ads_windows.h"
#include "menu/resources_panel.h"
#include "engine/button.h"
#include "ui/ad_card.h"
#include "app/autoplay/autoplay_output.h"
#include "app/autoplay/reading_autoplay.h"
#include "app/autoplay/screen_autoplay.h"
#include "app/autoplay/screenshot_files.h"
#include "app/embedded_server/embedded_server.h"
#include "app/gameplay_scene/gameplay_scene.h"
#include "app/files/temp_folder.h"
#include "app/menu_scene/menu_scene.h"
#include "app/program/lifecycle.h"
#include "core/log.h"
#include "engine/frame_loop.h"
#include "engine/frame_timer.h"
#include "engine/pointer_input.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "gameserver/content.h"
#include "gameserver/database.h"
#include "loading/menu_loader.h"
#include "loading/novel_loader.h"
#include "menu/novel_cover.h"
#include "menu/novel_list.h"
#include "menu/novel_window.h"
#include "menu/novels_menu.h"
#include "reader_ui/overlay/end_of_chapter_window.h"
#include "reader_ui/overlay/menu_ui.h"
#include "reader_ui/overlay/overlay_ui.h"
#include "story/controller/reader_handler.h"
#include "user/resource.h"
#include "engine/button.h"
#include "platform/sdl/sdl_host.h"
#include "platform/storage/storage_error.h"
#include "services/app_debug_logger.h"
#include "ui/shutter.h"

namespace folio::App {

namespace fs = std::filesystem;

namespace {

constexpr const char* PROGRAM = "folio";
// Windowed frames leave the processor this long between them (the host paces near 60 a second).
constexpr auto WINDOW_FRAME_PAUSE = std::chrono::milliseconds(8);
// Headless windows: the portrait phone size.
constexpr WindowSize HEADLESS_SIZE{720, 1280};
// Quitting runs at least this many frames, so a save sent on the quit event is under way.
constexpr int QUIT_MIN_FRAMES = 2;

}  // namespace

// Members are destroyed in reverse order of declaration when Finish did not release them, for
// example after a refused Start. So the embedded server goes before the temporary folders it may
// keep its data in, and the log listener goes after the other parts. Keep this in mind when adding
// a member.
struct FolioRun::State {
    FolioOptions options;
    fs::path programDir;
    AutoplayOutput output;
    std::ostream* err;
    // Empty while the run goes on. Frame stops the loop once it is set, and Finish returns it, or
    // EXIT_DONE if it is still empty.
    std::optional<int> status;

    std::unique_ptr<ScopedLogListener> logToErr;
    std::unique_ptr<TempFolder> tempData;
    std::unique_ptr<TempFolder> tempCache;
    // Null when the options name a server of their own.
    std::unique_ptr<EmbeddedServer> server;
    std::unique_ptr<Engine::FrameLoop> loop;
    std::unique_ptr<Engine::World> world;
    std::unique_ptr<Engine::PointerInput> pointers;
    std::unique_ptr<Platform::SdlHost> host;
    std::unique_ptr<Common::AppDebugLogger::Attachment> logFile;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<Engine::SceneManager> scenes;
    // Points into the menu scene, which the world owns; Finish clears it before that scene is
    // unloaded.
    MenuScene* menu = nullptr;
    std::unique_ptr<Lifecycle> lifecycle;
    std::unique_ptr<TerminationSignals> signals;
    std::unique_ptr<ScreenshotFiles> screenshots;
    std::unique_ptr<ReadingAutoplay> reading;
    std::unique_ptr<ScreenAutoplay> screens;
    std::unique_ptr<AdsAutoplay> ads;
    // 0 means not subscribed, which is how Finish knows that autoplay never added its handler.
    EventHandle chapterRead = 0;
    EventHandle errorShown = 0;
    // The novel and chapter last passed to the reading autoplay, kept so that FollowChapter
    // reports changes only.
    std::string readingNovel;
    int32_t readingChapter = 0;
    bool warnedNovel = false;

    State(FolioOptions o, fs::path dir, std::ostream& out, std::ostream& e)
        : options(std::move(o)), programDir(std::move(dir)), output(out), err(&e) {}

    int Refuse(const std::string& why) {
        *err << PROGRAM << ": " << why << '\n';
        return EXIT_USAGE;
    }
    // The first result wins: after an error has set EXIT_AUTOPLAY_FAILED, a later EXIT_DONE
    // changes nothing.
    void End(int code) {
        if (!status) {
            status = code;
        }
    }
    // Gives no name when screenshots are not set up, so callers need not ask whether they were
    // requested.
    std::optional<std::string> Screenshot(const std::string& name) {
        return screenshots ? screenshots->Take(name) : std::nullopt;
    }
    Platform::AppDirectories Directories();
    std::string ServerUri(const fs::path& dataDir);
    void StartAutoplay();
    void FollowChapter();
    // The parts of the reader scene while one is loaded.
    GameplayScene* Gameplay() const {
        Engine::Scene* scene = scenes ? scenes->GetScene(GAMEPLAY_SCENE) : nullptr;
        return scene != nullptr ? FindGameplay(*scene) : nullptr;
    }
};

// Fills in the overrides, resolves them, creates the folders and then checks that both can be
// written, so an unusable folder ends Start before a window opens. The data and cache folders are
// decided separately: giving only one still makes a temporary folder for the other in autoplay.
Platform::AppDirectories FolioRun::State::Directories() {
    Platform::DirectoryOverrides overrides{options.dataDir, options.cacheDir};
    if (options.autoplay) {
        // Autoplay with no folder of its own reads as a new device and leaves nothing behind.
        if (!overrides.data && !Platform::ReadProcessEnvironment("FOLIO_DATA_DIR")) {
            tempData = std::make_unique<TempFolder>("folio-data-");
            overrides.data = tempData->path();
        }
        if (!overrides.cache && !Platform::ReadProcessEnvironment("FOLIO_CACHE_DIR")) {
            tempCache = std::make_unique<TempFolder>("folio-cache-");
            overrides.cache = tempCache->path();
        }
    }
    Platform::AppDirectories directories = Platform::ResolveAppDirectories(overrides);
    Platform::CreateAppDirectories(directories);
    CheckWritableFolder(directories.data);
    CheckWritableFolder(directories.cache);
    return directories;
}

// Returns the address the services talk to. Without a configured server it starts the embedded
// one, which keeps its data under dataDir, so the folders must be ready first. It throws on
// failure, and Start turns that into a message and a status.
std::string FolioRun::State::ServerUri(const fs::path& dataDir) {
    if (options.server) {
        return *options.server;
    }
    // A given content folder is used as it is; the search for sample content runs only without
    // one.
    std::optional<fs::path> content = options.content;
    if (!content) {
        content = FindSampleContent(programDir);
        if (!content) {
            throw FolderError("no content: neither --content, nor ../share/folio/content/sample beside the "
                              "program, nor a content/sample folder above it");
        }
    }
    // The embedded server gets the same issuer and client id as the reader's own sign-in settings,
    // so the two sides agree.
    std::optional<GameServer::OidcSettings> oidc;
    if (options.signIn) {
        oidc = GameServer::OidcSettings{options.signIn->issuer, options.signIn->clientId};
    }
    server = std::make_unique<EmbeddedServer>(*content, dataDir, std::move(oidc));
    server->Start();
    return server->serverUri();
}

// Connects the autoplay drivers to the menu, the services and the pointers, so those must exist
// already. The drivers get callbacks that look up the reader scene on each call, as it comes and
// goes during a run. The callbacks keep plain pointers to menu parts and to this State, so Finish
// drops the drivers before the scenes.
void FolioRun::State::StartAutoplay() {
    if (!options.autoplay) {
        return;
    }
    ReadingAutoplay::Options readingOptions;
    readingOptions.screenshot = [this](const std::string& name) { return Screenshot(name); };
    // Screens and pages are taken once the loading shutter has gone.
    readingOptions.ready = [shutter = menu->shutter] { return !shutter->sceneObject().activeSelf(); };
    reading = std::make_unique<ReadingAutoplay>(services->waits, *pointers, output, readingOptions);
    ScreenAutoplay::Options screenOptions;
    screenOptions.chapters = options.chapters;
    screenOptions.novel = options.novel;
    screenOptions.screenshot = readingOptions.screenshot;
    screenOptions.ready = readingOptions.ready;
    // Gives null while the list has no cover for the key.
    screenOptions.novelCover = [novels = menu->novelsMenu](const std::string& key) -> const Engine::RectTransform* {
        const Menu::UI::NovelCover* cover = novels->CoverOf(key);
        return cover != nullptr ? &cover->sceneObject().rectTransform() : nullptr;
    };
    // Gives nothing until the handler has loaded, so a scene that exists but is still loading does
    // not count as reading.
    screenOptions.reading = [this]() -> std::optional<std::pair<std::string, int32_t>> {
        GameplayScene* gameplay = Gameplay();
        if (gameplay == nullptr || !gameplay->handler->isLoaded()) {
            return std::nullopt;
        }
        const Server::NovelInfo& novel = gameplay->handler->novelInfo();
        return std::make_pair(novel.key.value_or(""), novel.chapter);
    };
    // Leaving takes two steps, and each call gives the target for the current one: the overlay's
    // menu area while the reader menu is hidden, then the home button once it is shown. Null means
    // there is nothing to press yet.
    screenOptions.leaveChapter = [this]() -> const Engine::RectTransform* {
        GameplayScene* gameplay = Gameplay();
        if (gameplay == nullptr || gameplay->readerMenu == nullptr || gameplay->overlayUI == nullptr) {
            return nullptr;
        }
        if (gameplay->readerMenu->isShown()) {
            return gameplay->readerMenu->homeBtn != nullptr ? &gameplay->readerMenu->homeBtn->rectTransform() : nullptr;
        }
        return gameplay->overlayUI->menuArea;
    };
    // The chapter the novel window offers needs a key, and none is left.
    std::function<bool()> novelLocked;
    if (menu->novelsMenu != nullptr && menu->novelsMenu->novelWindow != nullptr) {
        novelLocked = [window = menu->novelsMenu->novelWindow, keys = &services->user.keys()] {
            // Unlimited keys (a promotion's) count as having one.
            return window->isActive() && window->info() && window->info()->keyRequired &&
                   !User::ResourceUtil::HasCount(*keys, 1);
        };
    }
    screenOptions.novelLocked = novelLocked;
    // Gives the key of the next chapter's info when the end-of-chapter window lacks a key for it,
    // and nothing in other cases.
    screenOptions.lockedNext = [this]() -> std::optional<std::string> {
        GameplayScene* gameplay = Gameplay();
        const Reader::UI::EndOfChapterWindow* end = gameplay != nullptr ? gameplay->endWindow : nullptr;
        if (end == nullptr || !end->keyMissing()) {
            return std::nullopt;
        }
        return end->nextInfo()->key;
    };
    screens = std::make_unique<ScreenAutoplay>(services->waits, *pointers, output, screenOptions);
    // The handle is kept so that Finish can remove the handler before the driver it calls is gone.
    chapterRead = menu->onChapterRead.Add([this] { screens->ChapterRead(); });
    if (options.watchAds) {
        AdsAutoplay::Controls controls;
        controls.card = menu->adCard;
        // The gems controls are set together or not at all, so the driver does not get a button
        // without its window.
        if (menu->adsGemButton != nullptr && menu->adsGemButton->btn != nullptr && menu->adsGemsWindow != nullptr) {
            controls.gemsPlus = &menu->adsGemButton->btn->rectTransform();
            controls.gemsWindow = menu->adsGemsWindow;
            controls.gemsShow = menu->adsGemsWindow->showBtn;
            controls.gemsClose =
                menu->adsGemsWindow->closeBtn != nullptr ? &menu->adsGemsWindow->closeBtn->rectTransform() : nullptr;
        }
        if (menu->adsKeyButton != nullptr && menu->adsKeyButton->btn != nullptr) {
            controls.keyButton = menu->adsKeyButton->btn;
            controls.keyWanted = novelLocked;
        }
        ads = std::make_unique<AdsAutoplay>(services->waits, *pointers, output, services->ads, controls);
    }
}

// The "page" lines name the chapter the novel loader loaded last.
void FolioRun::State::FollowChapter() {
    const Server::NovelInfo& info = menu->novelLoader->info();
    const std::string key = info.key.value_or("");
    if (key != readingNovel || info.chapter != readingChapter) {
        readingNovel = key;
        readingChapter = info.chapter;
        reading->SetChapter(readingNovel, readingChapter);
    }
}

FolioRun::FolioRun(FolioOptions options, fs::path programDir, std::ostream& out, std::ostream& err)
    : state_(std::make_unique<State>(std::move(options), std::move(programDir), out, err)) {}

// Covers a caller that used Start without Finish. A host exists only after Start got as far as the
// window, and Finish clears it, so the teardown does not run twice.
FolioRun::~FolioRun() {
    if (state_->host) {
        Finish();
    }
}

// Returns nothing when the program is running, or the status to exit with. Failures after the
// window was created must reset the host before returning; otherwise the destructor would call
// Finish, which uses services that were not built.
std::optional<int> FolioRun::Start() {
    State& s = *state_;
    std::ostream& err = *s.err;
    // Set up before anything else, so that warnings and errors from the steps below reach the
    // error stream. Info messages are left out there.
    s.logToErr = std::make_unique<ScopedLogListener>([&err](LogLevel level, std::string_view message) {
        if (level != LogLevel::Info) {
            err << LogLevelName(level) << ": " << message << '\n';
        }
    });
    AppConfig config;
    // Folders come before the server because the embedded server needs the data folder. The
    // std::runtime_error handler stands last, since it would also take any more specific error
    // derived from it.
    try {
        config.directories = s.Directories();
        if (s.options.screenshots) {
            CheckWritableFolder(*s.options.screenshots);
        }
        config.serverUri = s.ServerUri(config.directories.data);
    } catch (const Platform::StorageError& e) {
        return s.Refuse(e.what());
    } catch (const FolderError& e) {
        return s.Refuse(e.what());
    } catch (const GameServer::ContentError& e) {
        return s.Refuse(std::string("content: ") + e.what());
    } catch (const GameServer::DatabaseError& e) {
        return s.Refuse(std::string("game server database: ") + e.what());
    } catch (const std::runtime_error& e) {
        return s.Refuse(std::string("game server: ") + e.what());
    }
    config.language = s.options.language;
    if (s.options.signIn) {
        config.signIn = SignInConfig{s.options.signIn->issuer, s.options.signIn->clientId};
    }
    config.desktopNotifications = !s.options.headless;
    // Both folders must be there; with only one, the default resource paths stay, so installed
    // texts are not mixed with a skin from elsewhere.
    const fs::path installedShare = s.programDir / ".." / "share" / "folio";
    if (fs::is_directory(installedShare / "texts") && fs::is_directory(installedShare / "skin")) {
        config.resources.texts = installedShare / "texts";
        config.resources.skin = installedShare / "skin";
    }

    // Must come before the host is created, because SDL picks its video and audio drivers when it
    // is initialised.
    if (s.options.headless) {
        Platform::UseHeadlessDrivers();
    }
    s.loop = std::make_unique<Engine::FrameLoop>();
    s.world = std::make_unique<Engine::World>(*s.loop);
    s.pointers = std::make_unique<Engine::PointerInput>(*s.world, *s.loop);
    Platform::HostOptions hostOptions;
    hostOptions.window.title = "Folio";
    // A given size wins in both modes. Without one, a headless run is 720 by 1280 and a window
    // takes the defaults of WindowSize.
    const WindowSize size = s.options.size.value_or(s.options.headless ? HEADLESS_SIZE : WindowSize{});
    hostOptions.window.width = size.width;
    hostOptions.window.height = size.height;
    hostOptions.window.hidden = s.options.headless;
    // Waiting for the display would hold back headless frames, which are meant to run as fast as
    // they can.
    hostOptions.window.vsync = !s.options.headless;
    const Platform::RendererChoice chosen = Platform::RendererFromEnvironment();
    // A headless run turns only the automatic choice into the software renderer; a renderer named
    // in the environment is kept.
    hostOptions.window.renderer = s.options.headless && chosen == Platform::RendererChoice::Auto
                                      ? Platform::RendererChoice::Software
                                      : chosen;
    std::string error;
    s.host = Platform::SdlHost::Create(*s.loop, *s.world, *s.pointers, hostOptions, &error);
    if (!s.host) {
        *s.err << PROGRAM << ": no window: " << error << '\n';
        return EXIT_NO_WINDOW;
    }
    // A missing sound output ends the start with the same status as a missing window.
    if (s.host->audio() == nullptr) {
        s.host.reset();
        *s.err << PROGRAM << ": no sound output\n";
        return EXIT_NO_WINDOW;
    }
    if (s.options.headless) {
        // Nobody sees a headless frame: only screenshots are drawn.
        s.host->present = false;
        s.host->draw = false;
    }
    // The callback looks up the host when a picture is taken, so Finish has to drop this object
    // before the host.
    s.screenshots = std::make_unique<ScreenshotFiles>(
        s.options.screenshots,
        [&s](const std::string& path, std::string* why) { return s.host->SaveScreenshot(path, why); }, *s.err,
        PROGRAM);

    Common::AppDebugLogger::SetDataDirectory(config.directories.data);
    s.logFile = Common::AppDebugLogger::Attach();
    try {
        s.services = std::make_unique<AppServices>(config, *s.host, *s.loop);
    } catch (const Platform::StorageError& e) {
        s.host.reset();
        return s.Refuse(e.what());
    }
    // The scene manager and the services must exist before BuildMenu, which receives plain
    // pointers to them.
    s.scenes = std::make_unique<Engine::SceneManager>(*s.world, *s.loop);
    Engine::Scene& menuScene = s.world->CreateScene(MENU_SCENE);
    s.menu = &BuildMenu(menuScene, MenuSceneOptions{s.services.get(), s.scenes.get(), s.pointers.get()});
    s.pointers->SetCanvas(s.menu->canvas);
    s.host->SyncCanvases();
    s.lifecycle = std::make_unique<Lifecycle>(s.host->application(), s.services->notification);
    s.signals = std::make_unique<TerminationSignals>();
    // In autoplay nobody can answer an error window, so the first one is written out with a
    // screenshot and ends the run as failed. In normal use the handler does nothing and the reader
    // deals with the window.
    s.errorShown = s.services->errorWindow.onShown.Add([&s](Server::ErrorType type, const std::string& message) {
        if (s.options.autoplay && !s.status) {
            s.output.Error(std::string(Server::ErrorTypeName(type)), message, s.Screenshot("error"));
            s.End(EXIT_AUTOPLAY_FAILED);
        }
    });
    s.StartAutoplay();
    // Autoplay gets the novel through its own options, so the start action that opens the novel's
    // window is added only without it. It is added before StartMenu so that it is in place when
    // the menu starts.
    if (s.options.novel && !s.options.autoplay) {
        s.menu->menuLoader->AddStartAction(Loading::INovelsMenu::ActionType::Novel, *s.options.novel);
    }
    StartMenu(*s.menu);
    return std::nullopt;
}

// Runs one step and returns whether to go on. The engine ticks first, so the autoplay checks below
// see the state this frame produced. Once a status is set, autoplay does nothing more.
bool FolioRun::Frame(float dt) {
    State& s = *state_;
    // The signal is only looked up here, between ticks, and becomes an ordinary quit request; the
    // second test keeps it from being requested again.
    if (TerminationSignals::received() && !s.host->quitRequested()) {
        s.host->RequestQuit();
    }
    s.loop->Tick(dt);
    // The catalog is judged only when the menu screen is the top wait; before that, a novel not
    // found might just not be loaded yet. The flag limits the message to one per run, and in
    // autoplay none is logged.
    if (s.options.novel && !s.warnedNovel && s.menu->novelList != nullptr && !s.services->waits.empty() &&
        s.services->waits.Top()->screen == ScreenAutoplay::MENU &&
        s.menu->novelList->FindNovel(*s.options.novel) == nullptr) {
        s.warnedNovel = true;
        if (!s.options.autoplay) {
            Log::Warning("The catalog has no novel \"" + *s.options.novel + "\"");
        }
    }
    if (s.reading && !s.status) {
        s.FollowChapter();
        // Watching an advertisement counts as going on, as leaving a chapter does.
        const bool watching = s.ads && s.ads->Update(dt);
        // While an advertisement has the screen, the screen driver must not press things as well.
        if (!watching) {
            s.screens->Update();
        }
        if (watching || s.screens->leaving()) {
            // The pages of a chapter being left are not read.
            s.reading->NoteProgress();
        } else {
            s.reading->Update(dt);
        }
        // Failure is tested before success, so a run that is both stuck and finished ends with
        // EXIT_AUTOPLAY_FAILED.
        if (s.reading->stuck() || s.screens->failed()) {
            s.End(EXIT_AUTOPLAY_FAILED);
        } else if (s.screens->finished()) {
            s.End(EXIT_DONE);
        }
    }
    return !s.status && !s.host->quitRequested();
}

// Ends the run and returns its status. Without a host there is nothing to take down, so a second
// call only returns the status again.
int FolioRun::Finish() {
    State& s = *state_;
    if (!s.host) {
        return s.status.value_or(EXIT_DONE);
    }
    // A run ended by autoplay has not asked to quit yet; the request gives the quit save its
    // chance.
    if (!s.host->quitRequested()) {
        s.host->RequestQuit();
    }
    // The quit save (and whatever else is in flight) is answered before the server stops.
    float waited = 0;
    // From the third pass on, the loop ends as soon as no request is active. QUIT_DRAIN_SECONDS of
    // frame time is the upper limit, so an answer that never comes cannot hold up the exit.
    for (int frame = 0; waited < QUIT_DRAIN_SECONDS; ++frame) {
        if (frame >= QUIT_MIN_FRAMES && !s.services->requests.hasActiveRequest()) {
            break;
        }
        s.loop->Tick(HEADLESS_FRAME);
        waited += HEADLESS_FRAME;
        if (!s.options.headless) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    // Read before the teardown, so nothing that happens while parts go away can change the result.
    const int status = s.status.value_or(EXIT_DONE);
    // Handlers are removed while the menu and the services that hold their events still exist, and
    // before the autoplay drivers they call are reset.
    if (s.chapterRead != 0) {
        s.menu->onChapterRead.Remove(s.chapterRead);
    }
    s.services->errorWindow.onShown.Remove(s.errorShown);
    s.reading.reset();
    s.ads.reset();
    s.screens.reset();
    s.signals.reset();
    s.lifecycle.reset();
    s.scenes.reset();
    // The scenes' components go (at the end of one more frame) while the services and the
    // window they use are still there.
    s.menu = nullptr;
    // Unloading takes effect in the tick, so the inner loop can go through the scenes by index
    // first. A tick of 0 lets the components go without moving time on.
    while (s.world->sceneCount() > 0) {
        const size_t before = s.world->sceneCount();
        for (size_t i = 0; i < before; ++i) {
            s.world->UnloadScene(s.world->GetScene(i));
        }
        s.loop->Tick(0);
        // If a pass removed no scene, another would not either, so this keeps the exit from
        // looping for good.
        if (s.world->sceneCount() >= before) {
            break;
        }
    }
    // From here on, users go before what they use: the services before the host, the pointers
    // before the world, and the world before the loop they were built on.
    s.services.reset();
    s.logFile.reset();
    s.screenshots.reset();
    s.host.reset();
    s.pointers.reset();
    s.world.reset();
    s.loop.reset();
    // The server stops only after the services that may talk to it are gone.
    if (s.server) {
        s.server->Stop();
    }
    // Goes last, so that warnings from the teardown above still reach the error stream.
    s.logToErr.reset();
    return status;
}

// A value from Start means the program must exit at once, and no frame is run.
int FolioRun::Run() {
    if (auto refused = Start()) {
        return *refused;
    }
    if (state_->options.headless) {
        // Frames go as fast as they can, except while the reader only waits for the network: a
        // slow answer then costs a few frames instead of many seconds of autoplay time.
        while (Frame(HEADLESS_FRAME)) {
            // Headless time moves in fixed steps, whatever the real time of a frame was.
            state_->services->http.Wait(HEADLESS_NETWORK_WAIT);
        }
    } else {
        // A window uses the measured time between frames, so animations keep their real speed when
        // frames are uneven.
        Engine::FrameTimer timer(Clock::System());
        while (Frame(timer.NextDelta())) {
            std::this_thread::sleep_for(WINDOW_FRAME_PAUSE);
        }
    }
    return Finish();
}

// These four dereference parts that exist only after a successful Start and before Finish; calling
// them outside that span is not allowed.
AppServices& FolioRun::services() { return *state_->services; }
MenuScene& FolioRun::menu() { return *state_->menu; }
Platform::SdlHost& FolioRun::host() { return *state_->host; }
Engine::PointerInput& FolioRun::pointers() { return *state_->pointers; }
// 0 stands for no embedded server, as when the options name another one.
int FolioRun::serverPort() const { return state_->server ? state_->server->port() : 0; }

// The options and the folder are copied into the run, but the streams are used by reference and
// must outlive the call.
int RunFolio(const FolioOptions& options, const fs::path& programDir, std::ostream& out, std::ostream& err) {
    FolioRun run(options, programDir, out, err);
    return run.Run();
}

}  // namespace folio::App

/*
 * Runs one preview from start to exit: Run writes the content, starts the embedded server, builds
 * the host and services, then calls Frame until an outcome or a quit. OpenChapter only starts a
 * chain of requests; their callbacks lead through StartChapter to OpenTable while frames tick.
 * With --watch, Reload replaces the table from disk through Apply, and lastGood_ holds the version
 * to fall back on. Failures from callbacks meet in Fail, and Outcome keeps the first ending. Run
 * takes the pieces down in a set order, as they hold references to one another.
 */
#include "tools/preview/preview_session.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "app/autoplay/autoplay_output.h"
#include "app/autoplay/reading_autoplay.h"
#include "app/autoplay/screenshot_files.h"
#include "app/gameplay_scene/gameplay_scene.h"
#include "app/skin_symbols/skin_symbols.h"
#include "core/json_utils.h"
#include "core/log.h"
#include "engine/frame_loop.h"
#include "engine/frame_timer.h"
#include "engine/pointer_input.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "gameserver/content.h"
#include "gameserver/game_server.h"
#include "loading/resource_loader.h"
#include "platform/device/device_info.h"
#include "platform/files/file_watcher.h"
#include "platform/http/curl_http_client.h"
#include "platform/sdl/sdl_host.h"
#include "platform/storage/sqlite_key_value_store.h"
#include "reader_ui/main_view.h"
#include "reader_ui/reader_ui.h"
#include "server/error_type.h"
#include "server/novel_request.h"
#include "server/novel_saves_request.h"
#include "server/server_requests.h"
#include "server/text_file_loader.h"
#include "story/controller/reader_handler.h"
#include "story/table_error.h"
#include "tools/common/tool_files.h"
#include "tools/preview/chapter_source.h"
#include "tools/preview/preview_assets.h"
#include "tools/preview/problem_overlay.h"
#include "ui/player_waits.h"
#include "ui/skin.h"
#include "user/local.h"
#include "user/settings.h"
#include "user/user_storage.h"

namespace folio::Preview {
namespace {

namespace fs = std::filesystem;
// Headless frames advance by this fixed step whatever the clock says, so 60 of them make one
// second of reading time.
constexpr float FRAME = 1.0f / 60.0f;
// After a quit the host keeps ticking until the quit save is answered, at most this long.
constexpr float QUIT_SAVE_SECONDS = 3;
// Autoplay's seed for the field's pre-filled answer, so runs repeat.
constexpr uint32_t AUTOPLAY_SEED = 1;
// Watching headless, frames still follow the clock so that edits on disk meet a running reader.
constexpr auto WATCH_FRAME_PAUSE = std::chrono::milliseconds(8);
constexpr const char* PROBLEMS_TITLE = "Problems in the chapter";
constexpr const char* NOT_LOADED_TITLE = "Not loaded: the last good chapter stays";

// How the run ends: set once, by whichever part ends it first.
struct Outcome {
    std::optional<int> status;
    // The first code wins: once Fail has set EXIT_FAILED, a later EXIT_DONE from ChapterEnded
    // changes nothing.
    void End(int code) {
        if (!status) {
            status = code;
        }
    }
};

// The preview has no menu and no further chapter, so both ways of leaving a chapter run the same
// callback, which Run binds to ChapterEnded.
class PreviewNovelLoader final : public Reader::INovelLoader {
public:
    explicit PreviewNovelLoader(std::function<void()> onMenu) : onMenu_(std::move(onMenu)) {}
    void LoadMenu(const std::optional<std::string>&) override { onMenu_(); }
    void PrepareLoad(const Server::NovelInfo&) override { onMenu_(); }

private:
    std::function<void()> onMenu_;
};

// Passes the reader's errors on to Session::Fail. The callback takes the type's name first and the
// message second, the reverse of ShowErrorMessage; the info calls are dropped.
class PreviewErrors final : public Reader::IErrorReporter {
public:
    explicit PreviewErrors(std::function<void(std::string_view, std::string_view)> onError)
        : onError_(std::move(onError)) {}
    void SetInfo(std::string_view, const Json&) override {}
    void RemoveInfo(std::string_view) override {}
    void ShowErrorMessage(std::string_view message, Server::ErrorType type) override {
        onError_(Server::ErrorTypeName(type), message);
    }

private:
    std::function<void(std::string_view, std::string_view)> onError_;
};

class ChaptersRead final : public Reader::IReadChapterAnalytics {
public:
    void ChapterRead(const std::optional<std::string>&, int32_t) override { ++count; }
    int32_t count = 0;
};

// Owns the parts of a preview run. Callbacks given to the loop, the requests and the scenes
// capture this, so the session must stay in place while frames tick.
class Session {
public:
    Session(const PreviewOptions& options, std::ostream& out, std::ostream& err)
        : options_(options), output_(out), err_(&err) {}

    int Run();

private:
    void Fail(std::string_view type, std::string_view message);
    std::optional<std::string> Screenshot(const std::string& name);
    void OpenChapter();
    void StartChapter(const Server::NovelInfo& novel, const Server::ChapterInfo& info,
                      const std::string& csv);
    // Hands the table to the controller (or starts watching it) and shows the first page.
    void OpenTable(const Server::NovelInfo& novel, const Server::ChapterInfo& info, const std::string& csv);
    bool Frame(float dt);
    void ChapterEnded();
    void Reload();
    // Hands `source` to the controller, keeping the variables, variants and the page on screen.
    // False (with the reason in `problems`) when the reader refused it.
    bool Apply(const ChapterSource& source, std::vector<std::string>& problems);
    void ShowProblems(const char* title, const std::vector<std::string>& problems);

    const PreviewOptions& options_;
    App::AutoplayOutput output_;
    std::ostream* err_;
    Outcome outcome_;
    std::unique_ptr<App::ScreenshotFiles> screenshots_;

    std::unique_ptr<TempFolder> content_;
    std::unique_ptr<TempFolder> data_;
    std::unique_ptr<GameServer::GameServer> server_;
    std::unique_ptr<Engine::FrameLoop> loop_;
    std::unique_ptr<Engine::World> world_;
    std::unique_ptr<Engine::PointerInput> pointers_;
    std::unique_ptr<Platform::SdlHost> host_;
    std::unique_ptr<Engine::SceneManager> scenes_;
    std::unique_ptr<Platform::CurlHttpClient> http_;
    // The chapter's assets when --assets is given; the chapter starts once they are in.
    std::unique_ptr<PreviewAssets> assets_;
    std::shared_ptr<Server::IProgressHandle> download_;
    std::function<void()> afterDownload_;
    std::unique_ptr<Server::ServerRequests> requests_;
    std::unique_ptr<Platform::SqliteKeyValueStore> store_;
    std::unique_ptr<User::Settings> settings_;
    std::unique_ptr<Lang::Local> local_;
    std::unique_ptr<Platform::DeviceInfo> device_;
    std::unique_ptr<User::UserStorage> user_;
    std::unique_ptr<UI::Skin> skin_;
    std::unique_ptr<Server::TextFileLoader> tableLoader_;
    std::unique_ptr<PreviewNovelLoader> novelLoader_;
    std::unique_ptr<PreviewErrors> errors_;
    ChaptersRead chaptersRead_;
    // Borrowed from the Gameplay scene and null until StartChapter's callback has found it, so
    // Frame and Run test it first.
    App::GameplayScene* gameplay_ = nullptr;
    // Shared by the scene, which gets it through GameplayOptions, and the autoplay, so both must
    // be given this same object.
    UI::PlayerWaits waits_;
    std::unique_ptr<App::ReadingAutoplay> autoplay_;
    Server::NovelInfo novel_;

    // Watching.
    Server::ChapterInfo info_;
    std::unique_ptr<Platform::IFileWatcher> watcher_;
    std::unique_ptr<ProblemOverlay> overlay_;
    // Empty until a reload first succeeds. Apply also takes it as the sign that there is reading
    // progress to carry over.
    std::optional<ChapterSource> lastGood_;
    int32_t pageOnScreen_ = 0;
    // At the end of the chapter its last page opens again and stays until the next edit.
    bool reopenLastPage_ = false;
    // Autoplay leaves the page alone until the next edit loads (waiting, not stuck).
    bool waitingForEdit_ = false;
    // The wait of the page shown before a reload: autoplay goes on with the reloaded page's.
    uint64_t staleWait_ = 0;
    // The chapter was opened again on the server after its end: its record is new.
    bool freshRecord_ = false;
    // The reset and reopening after the chapter's end are under way.
    bool reopening_ = false;
    bool reloadDue_ = false;
    // A screenshot of the problem panel is due after the next frame.
    bool problemsShot_ = false;
};

// Ends the run with the first failure; later ones are not printed. The loop stops when Frame next
// returns false, so code after a Fail still has to return by itself.
void Session::Fail(std::string_view type, std::string_view message) {
    if (outcome_.status) {
        return;
    }
    *err_ << "folio-preview: " << message << '\n';
    if (options_.autoplay) {
        output_.Error(std::string(type), std::string(message), Screenshot("error"));
    }
    outcome_.End(EXIT_FAILED);
}

std::optional<std::string> Session::Screenshot(const std::string& name) {
    return screenshots_ ? screenshots_->Take(name) : std::nullopt;
}

// Signs in, lists the novels, opens the chapter and downloads its table, each step started by the
// callback of the one before. Run's Http hook polls the client, so the chain needs the loop to
// tick. A failed step calls Fail and starts nothing further.
void Session::OpenChapter() {
    user_->Init([this](bool success, bool) {
        if (!success) {
            Fail("autoplay", "The device account could not sign in");
            return;
        }
        Server::NovelRequest::RequestNovelsList(
            *requests_, [this](bool ok, const Server::NovelsInfo& novels) {
                if (!ok || novels.novels.empty()) {
                    Fail("autoplay", "The preview server lists no novel");
                    return;
                }
                novel_ = novels.novels.front();
                Server::NovelRequest::RequestNovelChapter(
                    *requests_, NOVEL_KEY, [this](bool chapterOk, const Server::ChapterInfo& info) {
                        if (!chapterOk || !info.file) {
                            Fail("autoplay", "The preview chapter could not be opened");
                            return;
                        }
                        // Held in a member because Execute may answer later, after this callback
                        // has returned.
                        tableLoader_ = std::make_unique<Server::TextFileLoader>(*info.file, *http_);
                        tableLoader_->Execute(
                            [this, info](bool loaded, std::optional<std::string> text) {
                                if (!loaded || !text) {
                                    Fail("autoplay", "The chapter table could not be downloaded");
                                    return;
                                }
                                StartChapter(novel_, info, *text);
                            });
                    });
            });
    });
}

void Session::StartChapter(const Server::NovelInfo& novel, const Server::ChapterInfo& info,
                           const std::string& csv) {
    auto operation = scenes_->LoadSceneAdditive(App::GAMEPLAY_SCENE);
    // Novel, info and csv are captured by value: they are references to the caller's data, which
    // may be gone when the scene has loaded.
    operation->completed.Add([this, novel, info, csv] {
        Engine::Scene* scene = scenes_->GetScene(App::GAMEPLAY_SCENE);
        gameplay_ = scene != nullptr ? App::FindGameplay(*scene) : nullptr;
        if (gameplay_ == nullptr) {
            Fail("autoplay", "The Gameplay scene could not be built");
            return;
        }
        pointers_->SetCanvas(gameplay_->canvas);
        host_->SyncCanvases();
        Reader::ReaderHandler& handler = *gameplay_->handler;
        handler.application = &host_->application();
        handler.analytics = &chaptersRead_;
        handler.Init(*user_, *requests_, *novelLoader_, *errors_);
        handler.sceneObject().SetActive(true);
        if (options_.autoplay) {
            gameplay_->mainView->SeedRandom(AUTOPLAY_SEED);
            App::ReadingAutoplay::Options autoplayOptions;
            autoplayOptions.novel = novel.key.value_or(NOVEL_KEY);
            autoplayOptions.chapter = novel.chapter;
            autoplayOptions.screenshot = [this](const std::string& name) { return Screenshot(name); };
            autoplay_ = std::make_unique<App::ReadingAutoplay>(waits_, *pointers_, output_, autoplayOptions);
        }
        // Added before the table opens, so the first page is noted too.
        gameplay_->reader->onPageChange.Add([this](const Reader::Page& page) { pageOnScreen_ = page.id; });
        info_ = info;
        // With assets the table waits for their download: Frame opens it later through
        // afterDownload_. The values are captured again, as this callback's copies may go with it.
        if (assets_ && gameplay_->resources != nullptr) {
            download_ = gameplay_->resources->DownloadResources(info.path.value_or(std::string()), NOVEL_KEY, "common");
            afterDownload_ = [this, novel, info, csv] { OpenTable(novel, info, csv); };
            return;
        }
        OpenTable(novel, info, csv);
    });
}

// When watching, csv from the server is not used: Reload reads the author's files itself, and
// Apply works from info_, set in StartChapter. The overlay has to exist before that, because
// Reload reports through it.
void Session::OpenTable(const Server::NovelInfo& novel, const Server::ChapterInfo& info, const std::string& csv) {
    if (options_.watch) {
        overlay_ = std::make_unique<ProblemOverlay>(*gameplay_->overlay, *skin_);
        Reload();
        return;
    }
    Reader::ReaderHandler& handler = *gameplay_->handler;
    try {
        handler.SetNovel(csv, novel, info);
    } catch (const Reader::TableError& e) {
        Fail("FatalClient", options_.inputs.table + ":" + std::to_string(gameplay_->reader->narrative().loadLine()) +
                                ": " + e.what());
        return;
    }
    handler.ShowNovel([] {}, Clock::System().Now());
}

// Also called with an empty list after a reload that found nothing, so the overlay gets the new
// state either way; only a list with entries asks for a screenshot.
void Session::ShowProblems(const char* title, const std::vector<std::string>& problems) {
    for (const auto& problem : problems) {
        *err_ << problem << '\n';
    }
    overlay_->Show(title, problems);
    // The panel is drawn with the next frame.
    problemsShot_ = !problems.empty();
}

// Reads the files again and ends in one of three ways. No source: the problems are shown and the
// reader is left as it is. Refused by Apply: the problems are shown and the last good chapter, if
// there is one, is applied again. Taken: it becomes lastGood_, autoplay may go on, and lint
// findings are shown beside it.
void Session::Reload() {
    ChapterCheck check = ReadChapterSource(options_.inputs);
    if (!check.source) {
        ShowProblems(NOT_LOADED_TITLE, check.problems);
        // Nothing to read until the table loads.
        waitingForEdit_ = waitingForEdit_ || !lastGood_;
        return;
    }
    if (!Apply(*check.source, check.problems)) {
        ShowProblems(NOT_LOADED_TITLE, check.problems);
        // The reader took the table but failed on the page: bring back the last good one.
        std::vector<std::string> ignored;
        if (lastGood_ && !Apply(*lastGood_, ignored)) {
            Fail("FatalClient", "The last good chapter could not be reopened");
        }
        return;
    }
    // Stored only after Apply has succeeded, so the fallback is a chapter the reader has opened.
    // Only source is moved from; check.problems is still used below.
    lastGood_ = std::move(check.source);
    waitingForEdit_ = false;
    reopenLastPage_ = false;
    ShowProblems(PROBLEMS_TITLE, check.problems);
}

bool Session::Apply(const ChapterSource& source, std::vector<std::string>& problems) {
    Reader::ReaderHandler& handler = *gameplay_->handler;
    // A copy, so info_ stays as the server gave it and progress is laid over it afresh on each
    // call.
    Server::ChapterInfo info = info_;
    // On the first load there is no progress yet and the server's record is used as it came.
    if (lastGood_) {
        // What the reader has come to since the chapter opened stays.
        info.parameters = JSONUtils::ValueToNode(gameplay_->reader->GetParameters());
        info.savedVariants.assign(handler.savedVariants().begin(), handler.savedVariants().end());
        info.readTime = handler.readTime();
        // After a reset the version in info_ belongs to the new record and the handler's to the
        // old one, so the handler's is left out once.
        if (!freshRecord_) {
            info.saveVersion = handler.saveVersion();
        }
        info.page = ReopenPageId(source.pageIds, pageOnScreen_);
    }
    freshRecord_ = false;
    const auto& wait = gameplay_->readerUI->waiting();
    // Taken before SetNovel, while the old page's wait is still there; 0 stands for no wait.
    staleWait_ = wait ? wait->serial : 0;
    info.prices = source.prices;
    // Decided by the option and not by the text, so an alias file that is empty is still passed on
    // as an empty text.
    info.aliasBuilders = options_.inputs.aliases ? std::optional<std::string>(source.aliases)
                                                 : std::nullopt;
    try {
        handler.SetNovel(source.table, novel_, info);
    } catch (const Reader::TableError& e) {
        problems.push_back(options_.inputs.table + ":" +
                           std::to_string(gameplay_->reader->narrative().loadLine()) + ": " +
                           e.what());
        return false;
    }
    handler.ShowNovel([] {}, Clock::System().Now());
    return true;
}

// Called through PreviewNovelLoader when the reader leaves the chapter. Without --watch this ends
// the run. With it the run goes on: the chapter is reset on the server and opened again, and Frame
// puts its last page back on screen to wait for an edit.
void Session::ChapterEnded() {
    if (options_.autoplay && !outcome_.status) {
        output_.End(chaptersRead_.count, "done");
    }
    if (!options_.watch) {
        outcome_.End(EXIT_DONE);
        return;
    }
    waitingForEdit_ = true;
    if (!lastGood_) {
        return;
    }
    // Holds back reloads until Frame has reopened the page, so an edit is not applied against the
    // record that is being reset.
    reopening_ = true;
    // The completion finished the novel on the server; reading on needs it reset and the
    // chapter's record opened again (the story variables on screen are handed back on reopening).
    Server::NovelSavesRequest::RequestReset(*requests_, NOVEL_KEY, true, [this](bool reset) {
        // If the reset fails, the last page is still reopened, with info_ and freshRecord_ as they
        // were.
        if (!reset) {
            reopenLastPage_ = true;
            return;
        }
        Server::NovelRequest::RequestNovelChapter(
            *requests_, NOVEL_KEY, [this](bool ok, const Server::ChapterInfo& info) {
                if (ok) {
                    info_ = info;
                    freshRecord_ = true;
                }
                // Set whether or not the chapter opened. Frame does the reopening at its next
                // call, not inside this callback.
                reopenLastPage_ = true;
            });
    });
}

// One step of the run: apply a due edit or reopening, tick the loop, open the table if its assets
// are in, then let autoplay act. Returns false once an outcome is set or the host was asked to
// quit.
bool Session::Frame(float dt) {
    if (watcher_ && gameplay_ != nullptr && watcher_->TakeChanges()) {
        reloadDue_ = true;
    }
    // An edit that comes while the chapter is being opened again after its end waits for it.
    if (reloadDue_ && !reopening_) {
        reloadDue_ = false;
        Reload();
    } else if (reopenLastPage_) {
        // ChapterEnded asks for a reopening only when lastGood_ is set, so it can be used here. It
        // also left waitingForEdit_ set, so autoplay does not turn the reopened page.
        reopenLastPage_ = false;
        reopening_ = false;
        std::vector<std::string> problems;
        if (!Apply(*lastGood_, problems)) {
            ShowProblems(NOT_LOADED_TITLE, problems);
        }
    }
    loop_->Tick(dt);
    if (download_ && download_->isDone()) {
        download_.reset();
        // Moved out and cleared before the call, so it runs once and could itself set up another
        // download.
        std::function<void()> open = std::move(afterDownload_);
        afterDownload_ = nullptr;
        open();
    }
    if (problemsShot_) {
        problemsShot_ = false;
        Screenshot("problems");
    }
    if (autoplay_ && waitingForEdit_) {
        autoplay_->NoteProgress();
    }
    const auto& wait = gameplay_ != nullptr ? gameplay_->readerUI->waiting() : std::nullopt;
    // If wait 7 was up when a reload began, staleWait_ is 7 and autoplay holds still while the
    // reader goes on reporting 7, so it does not answer the old page's wait.
    const bool stale = wait && staleWait_ != 0 && wait->serial == staleWait_;
    if (autoplay_ && !outcome_.status && !waitingForEdit_ && !stale) {
        autoplay_->Update(dt);
        if (autoplay_->stuck()) {
            outcome_.End(EXIT_FAILED);
        }
    }
    return !outcome_.status && !host_->quitRequested();
}

int Session::Run() {
    try {
        if (options_.screenshots) {
            CheckWritableFolder(*options_.screenshots);
        }
        content_ = std::make_unique<TempFolder>("folio-preview-content-");
        data_ = std::make_unique<TempFolder>("folio-preview-data-");
        // The content has to be on disk before the server is built over that folder; its database,
        // the settings and the asset cache go to the separate data folder.
        WritePreviewContent(content_->path(), options_.inputs);
        GameServer::GameServerOptions serverOptions;
        serverOptions.contentDir = content_->path();
        serverOptions.dbPath = (data_->path() / "server.db").string();
        server_ = std::make_unique<GameServer::GameServer>(serverOptions);
    } catch (const tools::ToolInputError& e) {
        *err_ << "folio-preview: " << e.what() << '\n';
        return EXIT_BAD_INPUT;
    } catch (const FolderError& e) {
        *err_ << "folio-preview: " << e.what() << '\n';
        return EXIT_BAD_INPUT;
    } catch (const GameServer::ContentError& e) {
        *err_ << "folio-preview: " << e.what() << '\n';
        return EXIT_BAD_INPUT;
    }
    server_->Start();

    if (options_.headless) {
        // Comes before the host is created, as SDL picks its drivers when it starts.
        Platform::UseHeadlessDrivers();
    }
    loop_ = std::make_unique<Engine::FrameLoop>();
    world_ = std::make_unique<Engine::World>(*loop_);
    pointers_ = std::make_unique<Engine::PointerInput>(*world_, *loop_);
    Platform::HostOptions hostOptions;
    hostOptions.audio = !options_.headless;
    hostOptions.window.title = "Folio preview";
    hostOptions.window.width = options_.width;
    hostOptions.window.height = options_.height;
    hostOptions.window.hidden = options_.headless;
    const Platform::RendererChoice chosen = Platform::RendererFromEnvironment();
    // Headless falls back to the software renderer only when the environment leaves the choice on
    // Auto; an explicit choice is kept.
    hostOptions.window.renderer = options_.headless && chosen == Platform::RendererChoice::Auto
                                      ? Platform::RendererChoice::Software
                                      : chosen;
    std::string error;
    host_ = Platform::SdlHost::Create(*loop_, *world_, *pointers_, hostOptions, &error);
    if (!host_) {
        *err_ << "folio-preview: no window: " << error << '\n';
        return EXIT_BAD_INPUT;
    }
    if (options_.headless) {
        // Nobody sees a headless frame: only screenshots are drawn.
        host_->present = false;
        host_->draw = false;
    }
    screenshots_ = std::make_unique<App::ScreenshotFiles>(
        options_.screenshots,
        [this](const std::string& path, std::string* why) { return host_->SaveScreenshot(path, why); }, *err_,
        "folio-preview");

    http_ = std::make_unique<Platform::CurlHttpClient>();
    if (options_.inputs.assets) {
        assets_ = std::make_unique<PreviewAssets>(*http_, host_->textureLoader(), host_->audio(),
                                                  data_->path() / "asset-cache");
    }
    // Runs in each tick's Http phase. The client is polled first, so the catalog can pick up what
    // that poll finished within the same frame.
    loop_->AddHook(Engine::FramePhase::Http, [this](float) {
        http_->Poll();
        if (assets_) {
            assets_->Poll();
        }
    });
    requests_ = std::make_unique<Server::ServerRequests>(
        *http_, Server::ServerRequests::DefaultSettings(server_->serverUri()));
    requests_->onError.Add([this](Server::ErrorType type, const Server::ErrorData& data) {
        const auto* text = std::get_if<std::string>(&data);
        Fail(Server::ErrorTypeName(type), text != nullptr ? *text : "Server error");
    });
    store_ = std::make_unique<Platform::SqliteKeyValueStore>(data_->path() / "settings.db");
    settings_ = std::make_unique<User::Settings>(*store_, nullptr, nullptr);
    if (options_.textSpeed) {
        settings_->SetTextSpeed(*options_.textSpeed);
    }
    local_ = std::make_unique<Lang::Local>(
        *requests_, Lang::LoadTextTables(Lang::BuiltInTextsDirectory()), Lang::Local::DEFAULT_LANGUAGE);
    Platform::DeviceInfo::Sources sources;
    device_ = std::make_unique<Platform::DeviceInfo>(sources);
    user_ = std::make_unique<User::UserStorage>(
        User::UserStorage::Services{*requests_, *store_, *device_, nullptr, nullptr, nullptr, {}, nullptr});
    skin_ = std::make_unique<UI::Skin>(
        UI::Skin::Load(UI::Skin::BuiltInDirectory(), host_->textureLoader()));
    App::UseSkinSymbols(*skin_, host_->text());

    scenes_ = std::make_unique<Engine::SceneManager>(*world_, *loop_);
    // Only registered here: the function runs when StartChapter loads the scene, and by then the
    // skin, host and assets it uses are in place.
    scenes_->Register(App::GAMEPLAY_SCENE, [this](Engine::Scene& scene) {
        App::GameplayOptions gameplayOptions;
        gameplayOptions.skin = skin_.get();
        gameplayOptions.keyboard = &host_->screenKeyboard();
        gameplayOptions.waits = &waits_;
        if (assets_) {
            gameplayOptions.catalog = &assets_->catalog();
            gameplayOptions.serverUri = server_->serverUri();
        }
        gameplayOptions.readerOverlay = false;
        App::BuildGameplay(scene, gameplayOptions);
    });
    novelLoader_ = std::make_unique<PreviewNovelLoader>([this] { ChapterEnded(); });
    // Watches the table, prices and aliases only; a change in the asset folder triggers no reload.
    if (options_.watch) {
        std::vector<fs::path> files{options_.inputs.table};
        for (const auto& file : {options_.inputs.prices, options_.inputs.aliases}) {
            if (file) {
                files.emplace_back(*file);
            }
        }
        watcher_ = Platform::CreateFileWatcher(files);
    }
    errors_ = std::make_unique<PreviewErrors>(
        [this](std::string_view type, std::string_view message) { Fail(type, message); });

    OpenChapter();
    if (options_.headless) {
        while (Frame(FRAME)) {
            if (options_.watch) {
                std::this_thread::sleep_for(WATCH_FRAME_PAUSE);
            }
        }
    } else {
        Engine::FrameTimer timer(Clock::System());
        while (Frame(timer.NextDelta())) {
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
    }
    if (host_->quitRequested() && gameplay_ != nullptr) {
        // The quit save goes out on the quit event; let its answer come back.
        float waited = 0;
        // The limit counts frame time: 3 seconds at 1/60 each is about 180 ticks. Headless these
        // pass without a pause, in a window with 16 ms between them, near real time.
        while (gameplay_->handler->isSaving() && waited < QUIT_SAVE_SECONDS) {
            loop_->Tick(FRAME);
            waited += FRAME;
            if (!options_.headless) {
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
            }
        }
    }
    // A closed window sets no outcome and so counts as done. Read before the teardown, so nothing
    // that happens there changes the status.
    const int status = outcome_.status.value_or(EXIT_DONE);
    // The controller lets go of the host's application events before the host goes; the
    // scenes go before the services they hold references to.
    autoplay_.reset();
    if (gameplay_ != nullptr) {
        gameplay_->handler->sceneObject().SetActive(false);
    }
    scenes_.reset();
    host_.reset();
    pointers_.reset();
    world_.reset();
    assets_.reset();
    user_.reset();
    requests_.reset();
    http_.reset();
    // Stopped after the user storage, requests and HTTP client that talk to it are gone.
    server_->Stop();
    return status;
}

}  // namespace

// Forwards log messages other than Info to err. The listener is declared before the session and so
// outlives it, which lets messages from the session's destruction through as well.
int RunPreview(const PreviewOptions& options, std::ostream& out, std::ostream& err) {
    ScopedLogListener toStderr([&err](LogLevel level, std::string_view message) {
        if (level != LogLevel::Info) {
            err << LogLevelName(level) << ": " << message << '\n';
        }
    });
    Session session(options, out, err);
    return session.Run();
}

}  // namespace folio::Preview

/*
 * Runs a novel load as a chain: the shutter's closing leads to StartLoad, LoadRoutine clears
 * scenes and requests the chapter record, OnChapterLoad fetches its text file, and OnCSVLoad
 * starts SceneRoutine, whose controller finally calls OnReaderLoaded. isLoading_ admits one load
 * at a time, while generation_ is captured by the answer callbacks so that a late answer to an
 * earlier load changes nothing. Each finished step raises progress.progressIndex, and curProgress
 * holds the handle of the step then running, so the bar depends on the steps keeping this order.
 */
#include "loading/novel_loader.h"

#include "core/format.h"
#include "core/json.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"
#include "loading/menu_loader.h"
#include "loading/resource_loader.h"
#include "server/error_handler.h"
#include "server/text_file_loader.h"
#include "services/ads.h"
#include "services/analytics.h"
#include "services/wait_for_response.h"
#include "ui/shutter.h"
#include "user/common_info.h"
#include "user/local.h"

namespace folio::Loading {

namespace {

// Searches the roots in order and stops after the first one that yields a loader; gives null when
// none does.
ResourceLoader* FindResourceLoader(Engine::Scene& scene) {
    std::vector<ResourceLoader*> found;
    for (size_t i = 0; i < scene.rootCount() && found.empty(); ++i) {
        scene.GetRoot(i).GetComponentsInChildren(found, true);
    }
    return found.empty() ? nullptr : found.front();
}

}  // namespace

// Constructing the handle is what starts the additive load, so it must be created only when the
// scene is wanted.
NovelLoader::LoadNovelScene::LoadNovelScene(Engine::SceneManager& scenes)
    : operation_(scenes.LoadSceneAdditive(GAMEPLAY_SCENE)) {}

float NovelLoader::LoadNovelScene::progress() const { return operation_->progress(); }
bool NovelLoader::LoadNovelScene::isDone() const { return operation_->isDone(); }

// The onClosed handler captures a plain `this`, so it has to be removed here, or the next closing
// would call StartLoad on a destroyed loader.
NovelLoader::~NovelLoader() {
    if (closedHandle_ != 0 && services.shutter != nullptr) {
        services.shutter->onClosed.Remove(closedHandle_);
    }
    if (textFileLoader_ && services.waitForResponse != nullptr) {
        services.waitForResponse->RemoveHandle(textFileLoader_.get());
    }
}

// The name is translated before it goes into the translated pattern: chapter 3 of a novel shown as
// Dawn gives "Novel Dawn (Chapter 3)" where the pattern stays as written.
std::string NovelLoader::Tooltip() const {
    return Format(Lang::Local::Tr("Novel {0} (Chapter {1})"),
                  {std::string_view(Lang::Local::Tr(info_.name)), static_cast<int64_t>(info_.chapter)});
}

void NovelLoader::SetDontDisturb(bool value) {
    if (services.waitForResponse != nullptr) {
        services.waitForResponse->dontDisturbFlag = value;
    }
}

// Refuses before touching any state, so the running load keeps its info_ and its generation. On
// acceptance the number moves, say from 4 to 5, and callbacks that captured 4 no longer match. The
// don't-disturb flag that OnReaderLoaded raised is lowered again for the new load.
bool NovelLoader::BeginLoad(const Server::NovelInfo& novel) {
    if (isLoading_) {
        return false;
    }
    isLoading_ = true;
    ++generation_;
    info_ = novel;
    SetDontDisturb(false);
    return true;
}

void NovelLoader::PrepareLoad(const Server::NovelInfo& novel) {
    if (!BeginLoad(novel)) {
        return;
    }
    UI::Shutter& shutter = *services.shutter;
    shutter.Close(Tooltip(), info_.loadingImage.value_or(std::string()));
    shutter.SetProgress(0);
    progress.progressIndex = 0;
    progress.progressCount = PROGRESS_POSITIONS;
    // LoadMenu can clear isLoading_ while an earlier handler is still registered; dropping it
    // keeps one closing from starting two loads.
    if (closedHandle_ != 0) {
        shutter.onClosed.Remove(closedHandle_);
    }
    closedHandle_ = shutter.onClosed.Add([this] { StartLoad(); });
}

void NovelLoader::PrepareLoad(const Server::NovelInfo& novel, int32_t progressAt) {
    if (!BeginLoad(novel)) {
        return;
    }
    UI::Shutter& shutter = *services.shutter;
    shutter.UpdateInfo(Tooltip(), info_.loadingImage.value_or(std::string()), nullptr);
    // The slots already used count as done: with progressAt 5 the count becomes 10 and the bar
    // starts at 0.5. There is no closing to wait for, so StartLoad is called directly.
    progress.progressIndex = progressAt;
    progress.progressCount = progressAt + PROGRESS_POSITIONS;
    shutter.SetProgress(static_cast<float>(progressAt) / static_cast<float>(progressAt + PROGRESS_POSITIONS));
    StartLoad();
}

// The start time is taken once the shutter is closed, so the closing itself is not part of it;
// SceneRoutine passes it to the controller. The handler serves one closing only, since otherwise a
// later closing for another purpose would start this load again.
void NovelLoader::StartLoad() {
    loadStartTime_ = services.clock->Now();
    if (closedHandle_ != 0) {
        services.shutter->onClosed.Remove(closedHandle_);
        closedHandle_ = 0;
    }
    // Not awaited: the load goes on whatever the advertisement does.
    if (services.analytics != nullptr && services.ads != nullptr &&
        services.analytics->GetReadedChaptersCount() > User::CommonInfo::showAdsChapter()) {
        services.ads->ShowInterstitial(INTERSTITIAL_PLACEMENT, nullptr);
    }
    StartRoutine(LoadRoutine());
}

Engine::Routine NovelLoader::LoadRoutine() {
    Engine::SceneManager& scenes = *services.scenes;
    // A copy of the names, because unloading changes the set of loaded scenes while the loop is
    // still walking it.
    const std::vector<std::string> loaded = scenes.loadedScenes();
    // Counts down from the last scene; testing before decrementing keeps the unsigned index valid
    // at 0 and skips the loop for an empty list.
    for (size_t i = loaded.size(); i-- > 0;) {
        if (loaded[i] == MenuLoader::MENU_SCENE) {
            continue;
        }
        std::shared_ptr<Engine::SceneUnloadOperation> unload = scenes.UnloadSceneAsync(loaded[i]);
        // A null operation leaves nothing to wait for; otherwise the scenes go one at a time, each
        // gone before the next is asked for.
        if (unload) {
            auto gone = Engine::WaitUntil([unload] { return unload->isDone(); });
            co_await gone;
        }
    }
    Json novel = Json::object();
    novel["novel_id"] = info_.id;
    // A missing key is recorded as JSON null here, while the request below sends an empty string
    // for it.
    novel["key"] = info_.key ? Json(*info_.key) : Json(nullptr);
    novel["chapter"] = info_.chapter;
    services.errorHandler->SetInfo("novel", std::move(novel));
    progress.curProgress = Server::NovelRequest::RequestNovelChapter(
        *services.requests, info_.key.value_or(std::string()),
        [this, alive = LivenessToken(), generation = generation_](bool ok, const Server::ChapterInfo& chapter) {
            // The token is tested first because generation_ is a member and may not be read once
            // the loader is gone.
            if (!alive.expired() && generation == generation_) {
                OnChapterLoad(ok, chapter);
            }
        });
    progress.Start(*this, *services.shutter);
}

void NovelLoader::OnChapterLoad(bool success, const Server::ChapterInfo& chapter) {
    if (!success) {
        isLoading_ = false;
        return;
    }
    ++progress.progressIndex;
    // Kept as a copy, since the record is only a reference here and SceneRoutine needs it after
    // the file has arrived.
    chapter_ = chapter;
    textFileLoader_ = std::make_shared<Server::TextFileLoader>(chapter_.file.value_or(std::string()), *services.http,
                                                               [](std::string_view key) { return Lang::Local::Tr(key); });
    if (services.waitForResponse != nullptr) {
        services.waitForResponse->AddHandle(textFileLoader_);
    }
    progress.curProgress = textFileLoader_;
    textFileLoader_->Execute([this, alive = LivenessToken(), generation = generation_](
                                 bool ok, std::optional<std::string> text) {
        if (!alive.expired() && generation == generation_) {
            OnCSVLoad(ok, text);
        }
    });
}

// The handle is taken off the waiting service on success and failure alike, and before the reset,
// because it is identified by its raw pointer. A success without text counts as a failure.
void NovelLoader::OnCSVLoad(bool success, const std::optional<std::string>& text) {
    if (services.waitForResponse != nullptr && textFileLoader_) {
        services.waitForResponse->RemoveHandle(textFileLoader_.get());
    }
    // Still the bar's step until the scene takes over; only the reference goes.
    textFileLoader_.reset();
    if (!success || !text) {
        Fail("Failed chapter file load");
        return;
    }
    ++progress.progressIndex;
    StartRoutine(SceneRoutine(info_, chapter_, *text));
}

// The parameters are taken by value so that they live in the coroutine's frame. The text belongs
// to the caller's callback and would dangle after the first co_await if it were a reference, and
// info_ and chapter_ may be overwritten by a newer load.
Engine::Routine NovelLoader::SceneRoutine(Server::NovelInfo info, Server::ChapterInfo chapter, std::string text) {
    auto sceneLoad = std::make_shared<LoadNovelScene>(*services.scenes);
    progress.curProgress = sceneLoad;
    auto built = Engine::WaitUntil([sceneLoad] { return sceneLoad->isDone(); });
    co_await built;
    ++progress.progressIndex;
    Engine::Scene* scene = services.scenes->GetScene(GAMEPLAY_SCENE);
    ResourceLoader* resources = scene != nullptr ? FindResourceLoader(*scene) : nullptr;
    // findController is tested as well, because calling an empty std::function throws. A missing
    // scene, loader or controller all end in the same failure below.
    IChapterController* controller =
        scene != nullptr && services.findController ? services.findController(*scene) : nullptr;
    if (resources == nullptr || controller == nullptr) {
        Fail("Failed reader scene load");
        co_return;
    }
    std::shared_ptr<Server::IProgressHandle> download =
        resources->DownloadResources(chapter.path.value_or(std::string()), info.key.value_or(std::string()), "common");
    progress.curProgress = download;
    auto downloaded = Engine::WaitUntil([download] { return download->isDone(); });
    co_await downloaded;
    // For a load that began at slot 0 this makes 4 of 5; the last slot covers the controller's
    // set-up. The controller gets the loader, then the novel's data, and is told to show it only
    // after both.
    ++progress.progressIndex;
    controller->Init(*this);
    controller->SetNovel(text, info, chapter);
    controller->ShowNovel(
        [this, alive = LivenessToken(), generation = generation_] {
            if (!alive.expired() && generation == generation_) {
                OnReaderLoaded();
            }
        },
        loadStartTime_);
}

// Clears isLoading_ so that another load can be accepted, and drops the handle so the bar no
// longer follows the failed step. The shutter is not opened here.
void NovelLoader::Fail(const std::string& message) {
    isLoading_ = false;
    progress.curProgress = nullptr;
    services.errorHandler->ShowErrorMessage(Server::ErrorType::FatalClient, message);
}

void NovelLoader::OnReaderLoaded() {
    isLoading_ = false;
    progress.curProgress = nullptr;
    services.shutter->Open();
    // While reading, waits show the small indicator instead of the full-screen one.
    SetDontDisturb(true);
}

// Raising the generation makes answers still on their way to the old load fall through their
// checks. The start action is registered before the menu load begins.
void NovelLoader::LoadMenu(const std::optional<std::string>& novelKey) {
    isLoading_ = false;
    ++generation_;
    SetDontDisturb(false);
    services.menuLoader->AddStartAction(INovelsMenu::ActionType::Novel, novelKey);
    services.menuLoader->LoadMenu(info_.loadingImage.value_or(std::string()));
}

}  // namespace folio::Loading

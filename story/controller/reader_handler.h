#pragma once
// Runs one chapter from the moment its table has been downloaded until the player leaves: it
// hands the chapter record to the reader and the presentation, saves progress periodically and
// when the application loses focus, goes to the background or quits, decides whether a variant
// may be used and takes its gem price, sends the completion after the last page, and returns
// to the menu on errors. One component of the reader scene; the novel loader drives it with
// Init, SetNovel and ShowNovel.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "core/clock.h"
#include "core/event.h"
#include "core/json.h"
#include "engine/component.h"
#include "reader_ui/reader_ui.h"
#include "server/novel_request.h"
#include "server/novel_saves_request.h"
#include "server/request_sender.h"
#include "story/controller/controller_seams.h"
#include "story/reader.h"
#include "story/use_variant_result.h"

namespace folio::Engine {
class ApplicationEvents;
}
namespace folio::Loading {
class ResourcesContainer;
}
namespace folio::User {
class UserStorage;
}

namespace folio::Reader {

class ReaderHandler : public Engine::Component {
public:
    using ChapterCompleteEvent = Event<const Server::NovelInfo&, const std::optional<Server::NovelInfo>&>;
    using OnUseVariantResult = UI::ReaderUI::OnUseVariantResult;

    ReaderHandler() : Component(Engine::Tick::None) {}
    ~ReaderHandler() override;

    // Set in the scene.
    int32_t AUTO_SAVE_INTERVAL = 180;
    Reader* reader = nullptr;
    UI::ReaderUI* readerUI = nullptr;
    Loading::ResourcesContainer* resources = nullptr;
    IMessageDialog* dialogueWindow = nullptr;
    ITesterMenu* testMenu = nullptr;
    IReadChapterAnalytics* analytics = nullptr;
    // The application's focus, pause and quit news; none in scenes without a host.
    Engine::ApplicationEvents* application = nullptr;
    const Clock* clock = &Clock::System();

    bool hasPayVariants() const { return hasPayVariants_; }
    int32_t chapterCompleteReward() const { return chapterCompleteReward_; }
    Event<> onPageChanged;
    ChapterCompleteEvent onChapterComplete;
    Event<> onPagesEnd;
    Event<> onReadExit;

    void Init(User::UserStorage& user, Server::IRequestSender& sender, INovelLoader& novelLoader,
              IErrorReporter& error);
    void SetNovel(std::string_view csv, const Server::NovelInfo& novel,
                  const Server::ChapterInfo& chapterInfo);
    void ShowNovel(std::function<void()> onLoaded, Clock::TimePoint loadStartTime);
    void SaveProgress();
    void SaveAndExit();
    void LoadMenu();
    void ContinueRead();
    void TryUseVariant(int32_t index, OnUseVariantResult onResult);

    // State, for the overlay, the tester tools and tests.
    bool isLoaded() const { return isLoaded_; }
    bool isSaving() const { return isSaving_; }
    bool hasReadError() const { return hasReadError_; }
    bool isCompleting() const { return completing_; }
    int32_t readTime() const { return readTime_; }
    int32_t loadTime() const { return loadTime_; }
    int64_t saveVersion() const { return saveVersion_; }
    const UI::SavedVariants& savedVariants() const { return savedVariants_; }
    const Server::NovelInfo& novelInfo() const { return novelInfo_; }
    const Json& errorInfo() const { return errorInfo_; }
    // The user storage given to Init; none before it and after the component is disabled.
    User::UserStorage* user() const { return user_; }

    // Application life events (the engine's ApplicationEvents call these when set).
    void OnApplicationFocus(bool hasFocus);
    void OnApplicationPause(bool pause);
    void OnApplicationQuit();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    using SavedVariants = UI::SavedVariants;

    void OnPageChange(const Page& page);
    void OnPagesEnd(bool noError);
    void OnResourcesLoaded();
    void OnReadError();
    void OnSaveComplete(bool success, const std::optional<int64_t>& newVersion);
    void SendComplete();
    void OnCompleteRequest(bool success, const Server::NovelSavesRequest::CompletedInfo& info);
    void ShowVersionError();
    void AddReadTime();
    int32_t WholeSecondsSince(Clock::TimePoint from) const;
    void Subscribe();
    void Unsubscribe();

    User::UserStorage* user_ = nullptr;
    Server::IRequestSender* sender_ = nullptr;
    INovelLoader* novelLoader_ = nullptr;
    IErrorReporter* error_ = nullptr;

    bool hasPayVariants_ = false;
    int32_t chapterCompleteReward_ = 0;
    Json errorInfo_;
    std::function<void()> onLoaded_;
    SavedVariants savedVariants_;
    Server::NovelInfo novelInfo_;
    std::optional<Server::NovelInfo> nextNovel_;
    Clock::TimePoint loadStartTime_{};
    Clock::TimePoint readTimeAnchor_{};
    int32_t readTime_ = 0;
    int32_t loadTime_ = 0;
    int64_t saveVersion_ = 0;
    bool isLoaded_ = false;
    bool isSaving_ = false;
    bool showVersionError_ = true;
    Clock::TimePoint lastSave_{};
    bool hasReadError_ = false;
    // The completion waits for the answer of the save in flight, so it carries the new version.
    bool completionWaiting_ = false;
    bool completing_ = false;

    Reader* subscribedReader_ = nullptr;
    EventHandle pageChangeHandle_ = 0;
    EventHandle pagesEndHandle_ = 0;
    UI::ReaderUI* subscribedUI_ = nullptr;
    EventHandle readErrorHandle_ = 0;
    EventHandle resourcesLoadedHandle_ = 0;
    Engine::ApplicationEvents* subscribedApplication_ = nullptr;
    EventHandle focusHandle_ = 0;
    EventHandle pauseHandle_ = 0;
    EventHandle quitHandle_ = 0;
};

}  // namespace folio::Reader

#pragma once
// Takes the player into a chapter behind the shutter: the chapter record, the chapter table, the
// reader scene "Gameplay", the chapter's packed assets, then the chapter controller, which says
// when the chapter can be seen. On the way back it has the menu loaded with the novel's window
// reopened. A novel load asked for while one is running (a second tap) is ignored.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/clock.h"
#include "core/event.h"
#include "engine/component.h"
#include "engine/routine.h"
#include "loading/flow_seams.h"
#include "loading/load_progress_display.h"
#include "server/novel_request.h"

namespace folio::Common {
class Ads;
class Analytics;
class WaitForResponse;
}  // namespace folio::Common
namespace folio::Engine {
class Scene;
class SceneManager;
class SceneLoadOperation;
}  // namespace folio::Engine
namespace folio::Platform {
class IHttpClient;
}
namespace folio::Server {
class ErrorHandler;
class IRequestSender;
class TextFileLoader;
}  // namespace folio::Server
namespace folio::UI {
class Shutter;
}

namespace folio::Loading {

class MenuLoader;

class NovelLoader : public Engine::Component {
public:
    // Bar slots of a novel load: chapter record, chapter table, scene, resources, reader set-up.
    static constexpr int32_t PROGRESS_POSITIONS = 5;
    static constexpr const char* GAMEPLAY_SCENE = "Gameplay";
    static constexpr const char* INTERSTITIAL_PLACEMENT = "Chapter_start";

    // Adding the reader scene, as a progress handle.
    class LoadNovelScene final : public Server::IProgressHandle {
    public:
        explicit LoadNovelScene(Engine::SceneManager& scenes);
        float progress() const override;
        bool isDone() const override;

    private:
        std::shared_ptr<Engine::SceneLoadOperation> operation_;
    };

    struct Services {
        UI::Shutter* shutter = nullptr;
        MenuLoader* menuLoader = nullptr;
        Common::Ads* ads = nullptr;
        Server::IRequestSender* requests = nullptr;
        Server::ErrorHandler* errorHandler = nullptr;
        Common::WaitForResponse* waitForResponse = nullptr;
        Engine::SceneManager* scenes = nullptr;
        Common::Analytics* analytics = nullptr;
        // Downloads the chapter tables.
        Platform::IHttpClient* http = nullptr;
        // The chapter controller of a loaded reader scene, or none.
        std::function<IChapterController*(Engine::Scene&)> findController;
        const Clock* clock = &Clock::System();
    };

    NovelLoader() = default;
    ~NovelLoader() override;

    // Set by the scene set-up before the first load.
    Services services;
    LoadProgressDisplay progress;

    // Loads chapter `novel.chapter` of `novel` from an open screen.
    void PrepareLoad(const Server::NovelInfo& novel);
    // The same behind a shutter that is already closed, from bar slot `progressAt`.
    void PrepareLoad(const Server::NovelInfo& novel, int32_t progressAt);
    // Leaves the reader for the menu, which reopens the window of `novelKey`.
    void LoadMenu(const std::optional<std::string>& novelKey);
    // The chapter controller's call once the chapter is ready to be seen.
    void OnReaderLoaded();

    bool isLoading() const { return isLoading_; }
    const Server::NovelInfo& info() const { return info_; }
    const Server::ChapterInfo& chapter() const { return chapter_; }
    Clock::TimePoint loadStartTime() const { return loadStartTime_; }

private:
    std::string Tooltip() const;
    // False while a load runs: a second tap is ignored.
    bool BeginLoad(const Server::NovelInfo& novel);
    void StartLoad();
    Engine::Routine LoadRoutine();
    void OnChapterLoad(bool success, const Server::ChapterInfo& chapter);
    void OnCSVLoad(bool success, const std::optional<std::string>& text);
    Engine::Routine SceneRoutine(Server::NovelInfo info, Server::ChapterInfo chapter, std::string text);
    void Fail(const std::string& message);
    void SetDontDisturb(bool value);

    Server::NovelInfo info_;
    Server::ChapterInfo chapter_;
    Clock::TimePoint loadStartTime_{};
    std::shared_ptr<Server::TextFileLoader> textFileLoader_;
    EventHandle closedHandle_ = 0;
    bool isLoading_ = false;
    // Answers of a load that a newer one replaced are dropped.
    uint64_t generation_ = 0;
};

}  // namespace folio::Loading

#pragma once
// The novel loader's chapter controller in the "Gameplay" scene: the scene's ReaderHandler,
// given the long-lived services it needs. The handler goes back to the menu or on to the next
// chapter through the novel loader, reports errors and their context through the error
// reporter and counts the chapters read in the analytics record.
#include <cstdint>
#include <optional>
#include <string>

#include "core/event.h"
#include "engine/component.h"
#include "loading/flow_seams.h"
#include "story/controller/controller_seams.h"

namespace folio::Common {
class Analytics;
}
namespace folio::Engine {
class ApplicationEvents;
class Scene;
}  // namespace folio::Engine
namespace folio::Loading {
class ResourcesContainer;
}
namespace folio::Reader {
class ReaderHandler;
}
namespace folio::Server {
class ErrorHandler;
class IRequestSender;
}  // namespace folio::Server
namespace folio::User {
class UserStorage;
}

namespace folio::App {

class ReaderChapterController final : public Engine::Component,
                                      public Loading::IChapterController,
                                      public Reader::INovelLoader,
                                      public Reader::IErrorReporter,
                                      public Reader::IReadChapterAnalytics {
public:
    struct Services {
        User::UserStorage* user = nullptr;
        Server::IRequestSender* requests = nullptr;
        Server::ErrorHandler* errorHandler = nullptr;
        Common::Analytics* analytics = nullptr;
        Engine::ApplicationEvents* application = nullptr;
        // Raised when a chapter was read to its end (autoplay counts them); may be absent.
        Event<>* chapterRead = nullptr;
    };

    ReaderChapterController() : Component(Engine::Tick::None) {}

    // Set by the scene set-up.
    Services services;
    Reader::ReaderHandler* handler = nullptr;
    Loading::ResourcesContainer* resources = nullptr;

    // Loading::IChapterController: the handler is started here and its object switched on.
    void Init(Loading::NovelLoader& loader) override;
    void SetNovel(std::string_view csv, const Server::NovelInfo& novel,
                  const Server::ChapterInfo& chapter) override;
    void ShowNovel(std::function<void()> onLoaded, Clock::TimePoint loadStartTime) override;

    // Reader::INovelLoader
    void LoadMenu(const std::optional<std::string>& novelKey) override;
    void PrepareLoad(const Server::NovelInfo& novel) override;
    // Reader::IErrorReporter
    void SetInfo(std::string_view key, const Json& info) override;
    void RemoveInfo(std::string_view key) override;
    void ShowErrorMessage(std::string_view message, Server::ErrorType type) override;
    // Reader::IReadChapterAnalytics
    void ChapterRead(const std::optional<std::string>& novelKey, int32_t chapter) override;

private:
    Loading::NovelLoader* loader_ = nullptr;
};

// The controller of a loaded "Gameplay" scene, or null.
ReaderChapterController* FindChapterController(Engine::Scene& scene);

}  // namespace folio::App

/*
 * Stands between the novel loader and the scene's reader handler: the loader's calls are passed on
 * to the handler, and the handler's calls for navigation, errors and finished chapters go out to
 * the loader and the services. Init has to come first, as it stores the loader and starts the
 * handler; handler, resources and services must be set before that.
 */
#include "app/chapter_controller/reader_chapter_controller.h"

#include <vector>

#include "engine/scene.h"
#include "engine/scene_object.h"
#include "loading/novel_loader.h"
#include "server/error_handler.h"
#include "services/analytics.h"
#include "story/controller/reader_handler.h"

namespace folio::App {

void ReaderChapterController::Init(Loading::NovelLoader& loader) {
    loader_ = &loader;
    // These are assigned before the handler's Init so that it can already use them; its object is
    // switched on last.
    handler->analytics = this;
    handler->application = services.application;
    handler->resources = resources;
    // User and requests are dereferenced here, so neither may be null.
    handler->Init(*services.user, *services.requests, *this, *this);
    handler->sceneObject().SetActive(true);
}

void ReaderChapterController::SetNovel(std::string_view csv, const Server::NovelInfo& novel,
                                       const Server::ChapterInfo& chapter) {
    handler->SetNovel(csv, novel, chapter);
}

void ReaderChapterController::ShowNovel(std::function<void()> onLoaded, Clock::TimePoint loadStartTime) {
    handler->ShowNovel(std::move(onLoaded), loadStartTime);
}

void ReaderChapterController::LoadMenu(const std::optional<std::string>& novelKey) {
    // Before Init there is no loader, and the request is dropped.
    if (loader_ != nullptr) {
        loader_->LoadMenu(novelKey);
    }
}

void ReaderChapterController::PrepareLoad(const Server::NovelInfo& novel) {
    if (loader_ != nullptr) {
        loader_->PrepareLoad(novel);
    }
}

void ReaderChapterController::SetInfo(std::string_view key, const Json& info) {
    services.errorHandler->SetInfo(std::string(key), info);
}

void ReaderChapterController::RemoveInfo(std::string_view key) {
    services.errorHandler->RemoveInfo(std::string(key));
}

void ReaderChapterController::ShowErrorMessage(std::string_view message, Server::ErrorType type) {
    services.errorHandler->ShowErrorMessage(type, std::string(message));
}

void ReaderChapterController::ChapterRead(const std::optional<std::string>& novelKey, int32_t chapter) {
    // The record and the event are independent: either may be absent without silencing the other.
    if (services.analytics != nullptr) {
        services.analytics->ChapterReaded(novelKey.value_or(""), chapter);
    }
    if (services.chapterRead != nullptr) {
        services.chapterRead->Invoke();
    }
}

ReaderChapterController* FindChapterController(Engine::Scene& scene) {
    std::vector<ReaderChapterController*> found;
    for (size_t i = 0; i < scene.rootCount(); ++i) {
        // Roots are searched in order, stopping at the first that yields a controller.
        scene.GetRoot(i).GetComponentsInChildren(found, true);
        if (!found.empty()) {
            return found.front();
        }
    }
    return nullptr;
}

}  // namespace folio::App

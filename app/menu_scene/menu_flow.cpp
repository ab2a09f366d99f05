// The start scene's flow: the error reporter, the menu and novel loaders, the reader scene they
// add for every chapter, and the start-up chain.
#include "app/app_services/app_services.h"
#include "app/chapter_controller/reader_chapter_controller.h"
#include "app/gameplay_scene/gameplay_scene.h"
#include "app/menu_scene/menu_scene.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"
#include "loading/menu_loader.h"
#include "loading/novel_loader.h"
#include "loading/preloader.h"
#include "loading/resource_loader.h"
#include "menu/resources_panel.h"
#include "platform/sdl/sdl_host.h"
#include "server/app_version.h"
#include "server/error_handler.h"
#include "services/wait_for_response.h"

namespace folio::App {
namespace {

// "Gameplay": the reader's scene, its resource loader and the controller the novel loader
// hands the chapter to.
void RegisterGameplayScene(MenuScene& menu) {
    menu.scenes->Register(GAMEPLAY_SCENE, [&menu](Engine::Scene& scene) {
        AppServices& services = *menu.services;
        GameplayOptions options;
        options.skin = &services.skin;
        options.keyboard = &services.host.screenKeyboard();
        options.waits = &services.waits;
        // The gems and keys panel of the start scene: the reader's windows fly their gems from it.
        options.resources = menu.resourcesPanel;
        options.input = menu.pointers;
        // The chapter's pictures, figures, effects and music come through the scene's one
        // resource loader, which the novel loader finds and the controller releases.
        options.catalog = &services.assetCatalog;
        options.serverUri = services.config.serverUri;
        options.mixer = &services.mixer;
        options.audio = services.host.audio();
        options.testerStorage = &services.testerStorage;
        options.clipboard = &services.host.clipboard();
        GameplayScene& parts = BuildGameplay(scene, options);
        Engine::SceneObject& flow = scene.CreateObject("ChapterFlow");
        auto& controller = flow.AddComponent<ReaderChapterController>();
        controller.handler = parts.handler;
        controller.resources = parts.resources;
        controller.services = {&services.user, &services.requests, menu.errorHandler.get(), &services.analytics,
                               &services.host.application(), &menu.onChapterRead};
    });
}

}  // namespace

void BuildMenuFlow(MenuScene& menu) {
    AppServices& services = *menu.services;
    menu.errorHandler = std::make_unique<Server::ErrorHandler>(Server::ErrorHandler::Services{
        services.requests, services.errorWindow, [&services] { return services.user.id(); }, &services.analytics,
        std::string(Server::ApplicationVersion())});
    services.reportUserId = [handler = menu.errorHandler.get()](int32_t uid) { handler->SetUser(uid); };

    Engine::SceneObject& loaders = menu.sceneObject().CreateChild("Loaders");
    menu.menuLoader = &loaders.AddComponent<Loading::MenuLoader>();
    menu.novelLoader = &loaders.AddComponent<Loading::NovelLoader>();
    // The novels menu and the catalog join when the screens are built.
    menu.menuLoader->services = {&services.requests, menu.shutter,          nullptr,
                                 &services.user,     &services.local,       nullptr,
                                 menu.novelLoader,   &services.commonInfo,  &services.dailyRewards,
                                 &services.promotions, menu.scenes,         &services.analytics};
    menu.novelLoader->services = {menu.shutter,
                                  menu.menuLoader,
                                  &services.ads,
                                  &services.requests,
                                  menu.errorHandler.get(),
                                  menu.waitForResponse,
                                  menu.scenes,
                                  &services.analytics,
                                  &services.http,
                                  [](Engine::Scene& scene) -> Loading::IChapterController* {
                                      return FindChapterController(scene);
                                  }};
    RegisterGameplayScene(menu);
    services.adCatalog.opening = [loader = menu.novelLoader]() -> std::optional<std::string> {
        return loader->isLoading() ? loader->info().key : std::nullopt;
    };

    menu.preloader = std::make_unique<Loading::Preloader>(Loading::Preloader::Services{
        services.analyticsServiceManager, services.attributionTracker, services.trackerManager, services.user,
        *menu.shutter, services.ads, services.notification, *menu.menuLoader, services.promocodes,
        services.commonInfo, services.dailyRewards, *menu.errorHandler, *services.store, services.assetCatalog,
        services.http});
}

}  // namespace folio::App

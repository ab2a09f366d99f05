/*
 * Creates the start scene's canvas root, attaches the component that holds the scene's parts, and
 * fills it in stages, with later stages reading pointers that earlier ones stored there. Start-up
 * is a separate call, made once building is done. On destruction the owned helpers are released
 * and the links left in the longer-lived services are cut.
 */
#include "app/menu_scene/menu_scene.h"

#include "app/app_services/app_services.h"
#include "engine/canvas.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "loading/preloader.h"
#include "menu/novel_list.h"
#include "server/error_handler.h"
#include "ui/build.h"

namespace folio::App {

MenuScene::MenuScene() : Component(Engine::Tick::None) {}
MenuScene::~MenuScene() = default;

void MenuScene::OnDestroy() {
    // The chain and the reporter hold the scene's components; they go first, and the services
    // let go of the scene's windows.
    preloader.reset();
    errorHandler.reset();
    novelList.reset();
    if (services != nullptr) {
        services->errorWindow.window = nullptr;
        services->adCard.card = nullptr;
        // The callbacks in here capture raw pointers to this scene's novel loader and novel list,
        // and `reportUserId` holds the handler freed above, so none may outlive the scene.
        services->adCatalog = {};
        services->reportUserId = nullptr;
    }
}

void BuildMenuLayers(Engine::SceneObject& root, MenuScene& menu) {
    root.AddComponent<Engine::CanvasScaler>();
    menu.canvas = &root.AddComponent<Engine::Canvas>();
    menu.screens = &UI::Build::Stretch(root, "Screens");
    menu.windows = &UI::Build::Stretch(root, "Windows");
    menu.shutterLayer = &UI::Build::Stretch(root, "ShutterLayer");
    menu.adLayer = &UI::Build::Stretch(root, "AdLayer");
    menu.waitLayer = &UI::Build::Stretch(root, "WaitLayer");
    menu.errorLayer = &UI::Build::Stretch(root, "ErrorLayer");
}

MenuScene& BuildMenu(Engine::Scene& scene, const MenuSceneOptions& options) {
    scene.world().SetDrawLayer(scene, MENU_DRAW_LAYER);
    Engine::SceneObject& root = scene.CreateObject(MENU_SCENE);
    auto& menu = root.AddComponent<MenuScene>();
    menu.services = options.services;
    menu.scenes = options.scenes;
    menu.pointers = options.pointers;
    BuildMenuLayers(root, menu);
    // The order matters: the flow dereferences the shutter made here, the screens write into the
    // flow's menu loader, and the settings read the menu and panel the screens made.
    BuildMenuOverlays(menu);
    BuildMenuFlow(menu);
    BuildMenuScreens(menu);
    BuildMenuSettings(menu);
    return menu;
}

// Needs a finished BuildMenu, because `preloader` is null until then.
void StartMenu(MenuScene& menu) { menu.preloader->Begin(); }

MenuScene* FindMenu(const Engine::Scene& scene) {
    for (size_t i = 0; i < scene.rootCount(); ++i) {
        if (auto* menu = scene.GetRoot(i).GetComponent<MenuScene>()) {
            return menu;
        }
    }
    return nullptr;
}

}  // namespace folio::App

#pragma once
// The start scene "Menu": loaded at start and never unloaded. One canvas whose layers are, back
// to front, the menu screens, the windows over them, then the shutter, the wait indicator and
// the error window; the scene draws over the reader scene, so the shutter, the wait indicator
// and errors cover a chapter too (the menu screens hide while a chapter is read). Its root holds
// the loaders, the error reporter and the start-up chain over the long-lived services.
//
// Each piece is built by its own function (menu_overlays.cpp, menu_flow.cpp, menu_screens.cpp);
// a new screen or window of the menu is added in menu_screens.cpp, in a function of its own
// called from BuildMenuScreens.
#include <memory>

#include "core/event.h"
#include "engine/component.h"

namespace folio::Common {
class WaitForResponse;
}
namespace folio::Engine {
class Canvas;
class PointerInput;
class Scene;
class SceneManager;
class SceneObject;
}  // namespace folio::Engine
namespace folio::Loading {
class INovelList;
class INovelsMenu;
class MenuLoader;
class NovelLoader;
class Preloader;
}  // namespace folio::Loading
namespace folio::Menu::UI {
class AdsGemButton;
class AdsGemsWindow;
class AdsKeyButton;
class NovelList;
class NovelsMenu;
class ResourcesPanel;
}  // namespace folio::Menu::UI
namespace folio::Server {
class ErrorHandler;
}
namespace folio::UI {
class AdCard;
class ErrorWindow;
class Shutter;
class WaitForResponsePanel;
}  // namespace folio::UI

namespace folio::App {

class AppServices;

inline constexpr const char* MENU_SCENE = "Menu";
// The start scene's draw layer: above the reader scene.
inline constexpr int MENU_DRAW_LAYER = 1;

struct MenuSceneOptions {
    AppServices* services = nullptr;
    Engine::SceneManager* scenes = nullptr;
    // The touches, which the reader's overlay watches (its idle hint, its menu area).
    const Engine::PointerInput* pointers = nullptr;
};

class MenuScene : public Engine::Component {
public:
    MenuScene();
    ~MenuScene() override;

    AppServices* services = nullptr;
    Engine::SceneManager* scenes = nullptr;
    const Engine::PointerInput* pointers = nullptr;

    Engine::Canvas* canvas = nullptr;
    // Layers, back to front.
    Engine::SceneObject* screens = nullptr;
    Engine::SceneObject* windows = nullptr;
    Engine::SceneObject* shutterLayer = nullptr;
    Engine::SceneObject* adLayer = nullptr;
    Engine::SceneObject* waitLayer = nullptr;
    Engine::SceneObject* errorLayer = nullptr;

    UI::Shutter* shutter = nullptr;
    UI::AdCard* adCard = nullptr;
    UI::ErrorWindow* errorWindow = nullptr;
    Common::WaitForResponse* waitForResponse = nullptr;
    UI::WaitForResponsePanel* waitPanel = nullptr;
    Loading::MenuLoader* menuLoader = nullptr;
    Loading::NovelLoader* novelLoader = nullptr;
    std::unique_ptr<Server::ErrorHandler> errorHandler;
    std::unique_ptr<Loading::Preloader> preloader;

    // A chapter was read to its end.
    Event<> onChapterRead;

    // The catalog, the novels menu (with its novel window) and the gems and keys panel.
    std::unique_ptr<Menu::UI::NovelList> novelList;
    Menu::UI::NovelsMenu* novelsMenu = nullptr;
    Menu::UI::ResourcesPanel* resourcesPanel = nullptr;
    // The gems advertising window and the panel's "+" that opens it (menu_rewards.cpp).
    Menu::UI::AdsGemsWindow* adsGemsWindow = nullptr;
    // The novel window's rewarded key button.
    Menu::UI::AdsKeyButton* adsKeyButton = nullptr;
    Menu::UI::AdsGemButton* adsGemButton = nullptr;

protected:
    void OnDestroy() override;
};

// Builds the scene's parts into `scene` (layers, overlays, loaders, screens); the start-up chain
// begins with `StartMenu`.
MenuScene& BuildMenu(Engine::Scene& scene, const MenuSceneOptions& options);
// Begins start-up: the shutter closes and the chain runs behind it.
void StartMenu(MenuScene& menu);
// The parts of the start scene; null when `scene` is not one.
MenuScene* FindMenu(const Engine::Scene& scene);

// The pieces, in the order BuildMenu calls them.
void BuildMenuLayers(Engine::SceneObject& root, MenuScene& menu);
void BuildMenuOverlays(MenuScene& menu);
void BuildMenuFlow(MenuScene& menu);
void BuildMenuScreens(MenuScene& menu);
void BuildMenuSettings(MenuScene& menu);
// The reward windows and advertising controls (menu_rewards.cpp), once the menu and panel exist.
void BuildMenuRewards(MenuScene& menu);

}  // namespace folio::App

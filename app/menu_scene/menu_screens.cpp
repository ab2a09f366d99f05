// The start scene's screens: the novels menu with its catalog and novel window, and the gems
// and keys panel in its top bar. Each screen or window of the menu is built by a function of
// its own here and joined in BuildMenuScreens.
#include "app/app_services/app_services.h"
#include "app/menu_scene/menu_scene.h"
#include "engine/scene_object.h"
#include "loading/menu_loader.h"
#include "loading/novel_loader.h"
#include "loading/pool.h"
#include "menu/build_novels_menu.h"
#include "menu/net_media.h"
#include "menu/novel_list.h"
#include "menu/novels_menu.h"
#include "menu/resources_panel.h"
#include "platform/sdl/sdl_host.h"

namespace folio::App {
namespace {

void BuildResourcesPanel(MenuScene& menu) {
    AppServices& services = *menu.services;
    auto& pool = menu.windows->CreateChild("FlyingIcons").AddComponent<Loading::Pool>();
    const Menu::UI::ResourcesPanelParts parts = Menu::UI::BuildResourcesPanel(
        *menu.windows, services.skin, services.user.gems(), services.user.keys(), pool);
    menu.resourcesPanel = parts.panel;
}

void BuildNovelsMenu(MenuScene& menu) {
    AppServices& services = *menu.services;
    menu.novelList = std::make_unique<Menu::UI::NovelList>(services.requests, services.requests, menu.shutter);
    Menu::UI::NovelsMenuOptions options;
    options.skin = &services.skin;
    options.novelList = menu.novelList.get();
    options.pictures = Menu::UI::NetPictures(services.pictures);
    options.sounds = Menu::UI::NetSounds(services.pictures);
    options.requests = &services.requests;
    options.user = &services.user;
    options.shutter = menu.shutter;
    options.novelLoader = menu.novelLoader;
    options.analytics = &services.analytics;
    options.mixer = &services.mixer;
    options.musicGroup = AppServices::MUSIC_GROUP;
    options.audio = services.host.audio();
    options.resourcesPanel = menu.resourcesPanel;
    options.waits = &services.waits;
    menu.novelsMenu = &Menu::UI::BuildNovelsMenu(*menu.screens, options);
    menu.menuLoader->services.novelsMenu = menu.novelsMenu;
    menu.menuLoader->services.novelList = menu.novelList.get();
    // The house ads promote the catalog's novels.
    services.adCatalog.novels = [list = menu.novelList.get()] {
        std::vector<Server::NovelInfo> novels;
        for (const auto& key : list->novelOrder()) {
            if (const Server::NovelInfo* novel = list->FindNovel(key)) {
                novels.push_back(*novel);
            }
        }
        return novels;
    };
}

}  // namespace

void BuildMenuScreens(MenuScene& menu) {
    BuildResourcesPanel(menu);
    BuildNovelsMenu(menu);
    BuildMenuRewards(menu);
}

}  // namespace folio::App

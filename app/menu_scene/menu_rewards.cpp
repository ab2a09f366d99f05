// The start scene's reward windows and advertising controls: the daily reward and promotion
// windows the novels menu opens as start actions, the promo code window behind the gift button
// of the menu's top bar, the gems advertising window behind the panel's "+", the key button under
// the novel window's start button, and the ads-ended window. Built after the novels menu and the
// panel; the panel is then brought in front of every window, so rewards fly into it in sight.
#include "app/app_services/app_services.h"
#include "app/menu_scene/menu_scene.h"
#include "engine/scene_object.h"
#include "menu/ads_windows.h"
#include "menu/daily_reward_window.h"
#include "menu/novel_window.h"
#include "menu/novels_menu.h"
#include "menu/promocode_window.h"
#include "menu/promotion_window.h"
#include "menu/resources_panel.h"
#include "platform/sdl/sdl_host.h"
#include "ui/theme.h"

namespace folio::App {

namespace {

// The gift button's place in the top bar: right of the share button in the corner, left of
// the keys.
constexpr float GIFT_X = 98;
constexpr float GIFT_Y = 21;  // centred on the counters
constexpr float GIFT_SIZE = 54;

void PlaceKeyButton(MenuScene& menu, const Menu::UI::AdsServices& ads, Menu::UI::AdsEndedWindow& ended) {
    Menu::UI::NovelWindow* window = menu.novelsMenu->novelWindow;
    if (window == nullptr || window->adsKeySlot == nullptr) {
        return;
    }
    menu.adsKeyButton = &Menu::UI::BuildAdsKeyButton(*window->adsKeySlot, menu.services->skin, 0, 0,
                                                     window->adsKeySlot->rectTransform().sizeDelta().x, ads,
                                                     menu.services->user.keys(), *window, ended);
}

}  // namespace

void BuildMenuRewards(MenuScene& menu) {
    AppServices& services = *menu.services;
    if (menu.resourcesPanel == nullptr || menu.novelsMenu == nullptr) {
        return;
    }
    Menu::UI::ResourcesPanel& panel = *menu.resourcesPanel;
    const Menu::UI::AdsServices ads{&services.ads, &panel, &services.waits, nullptr};

    auto& ended = Menu::UI::BuildAdsEndedWindow(*menu.windows, services.skin, &services.waits);
    auto& gemsWindow = Menu::UI::BuildAdsGemsWindow(*menu.windows, services.skin, ads, ended);
    std::vector<Menu::UI::AdsGemButton*> plus;
    panel.sceneObject().GetComponentsInChildren(plus, true);
    for (auto* button : plus) {
        button->adsWindow = &gemsWindow;
        menu.adsGemButton = button;
    }
    menu.adsGemsWindow = &gemsWindow;
    PlaceKeyButton(menu, ads, ended);

    auto& daily = Menu::UI::BuildDailyRewardWindow(*menu.windows, services.skin,
                                                   {&panel, &services.dailyRewards, &services.waits});
    menu.novelsMenu->dailyRewardWindow = {[&daily] { daily.Show(); }, &daily};
    auto& promotion = Menu::UI::BuildPromotionWindow(*menu.windows, services.skin, &panel, &services.waits);
    menu.novelsMenu->promotionWindow = {[&promotion] { promotion.Show(); }, &promotion};

    auto& promocodes = Menu::UI::BuildPromocodeWindow(
        *menu.windows, services.skin,
        {&services.requests, &services.promocodes, &panel, &services.host.urlOpener(), &services.waits});
    if (menu.novelsMenu->menuView != nullptr) {
        Menu::UI::BuildGiftButton(*menu.novelsMenu->menuView, services.skin, GIFT_X, GIFT_Y, GIFT_SIZE, promocodes);
    }
    // The panel goes in front of every window of the scene's window layer.
    panel.sceneObject().SetAsLastSibling();
}

}  // namespace folio::App

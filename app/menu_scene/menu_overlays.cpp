// The start scene's overlays: the loading shutter (its backgrounds through the picture cache),
// the house ads' card, the wait indicator with its panel, and the error window the error
// reporter shows errors in.
#include "app/app_services/app_services.h"
#include "app/menu_scene/menu_scene.h"
#include "engine/scene_object.h"
#include "menu/net_media.h"
#include "platform/sdl/sdl_host.h"
#include "services/wait_for_response.h"
#include "ui/ad_card.h"
#include "ui/error_window.h"
#include "ui/shutter.h"
#include "ui/wait_for_response_panel.h"

namespace folio::App {

void BuildMenuOverlays(MenuScene& menu) {
    AppServices& services = *menu.services;
    menu.shutter = &UI::BuildShutter(*menu.shutterLayer, services.skin, Menu::UI::NetPictures(services.pictures));

    menu.adCard = &UI::BuildAdCard(*menu.adLayer, services.skin, &services.waits);
    services.adCard.card = menu.adCard;

    menu.waitForResponse = &menu.waitLayer->AddComponent<Common::WaitForResponse>(
        std::vector<Common::WaitForResponse::WaitSource>{&services.requests, &services.ads});
    menu.waitPanel = &UI::BuildWaitForResponsePanel(*menu.waitLayer, services.skin, *menu.waitForResponse);

    UI::ErrorWindow::Services windowServices;
    windowServices.clipboard = &services.host.clipboard();
    windowServices.urls = &services.host.urlOpener();
    menu.errorWindow = &UI::BuildErrorWindow(*menu.errorLayer, services.skin, windowServices);
    services.errorWindow.window = menu.errorWindow;
}

}  // namespace folio::App

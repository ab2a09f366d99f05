#pragma once
// The novels menu and the novel window, built on the skin: the entry point of the "Menu"
// scene's set-up.
//
// Wiring, in the scene's code:
//   Menu::UI::NovelList novelList(requests, requests, &shutter);   // lives as long as the scene
//   Menu::UI::NovelsMenuOptions options;
//   options.skin = &skin;                   options.novelList = &novelList;
//   options.pictures = Menu::UI::NetPictures(netCache);   // menu/net_media.h
//   options.sounds = Menu::UI::NetSounds(netCache);       // the menu music
//   options.requests = &requests;           options.user = &userStorage;
//   options.shutter = &shutter;             options.novelLoader = &novelLoader;
//   options.analytics = &analytics;         options.waits = &playerWaits;
//   options.mixer = &mixer;                 (the music plays through its "Music" group)
//   options.audio = &audioBackend;          (the sound output the music plays on)
//   Menu::UI::NovelsMenu& menu = Menu::UI::BuildNovelsMenu(canvasObject, options);
//   menuLoader.services.novelsMenu = &menu; menuLoader.services.novelList = &novelList;
// Build it under the canvas before the shutter, so the shutter covers it. The start-action
// windows, the rate-us check and the footer's information list are set on the menu afterwards;
// without them those steps are left out:
//   menu.dailyRewardWindow = {[&w = dailyRewardWindow] { w.Show(); }, &dailyRewardWindow};
//   (the same for promotionWindow and settingsWindow)
//   menu.rateUsWindow = [&rateUs] { rateUs.ShowIfNeeded(); };
//   menu.infoList = &Menu::UI::BuildInfoList(*menu.footer, skin, pictures, &urls);
//   Menu::UI::BuildAdsKeyButton(*menu.novelWindow->adsKeySlot, skin, 0, 0, slot width, ads services,
//                               user.keys(), *menu.novelWindow, adsEndedWindow);
// The resource panel goes in `options.resourcesPanel`; it sits in the top bar (MENU_TOP_BAR).
// Testers' tools go on the novel window: `menu.novelWindow->savesWindow` (the saves list's
// Show), `clearNovelPaths` and `clearChapterPath` (the tester storage's).
// The menu posts its wait ("menu") when shown, before the shutter has opened: a player acting
// on the waits should let the shutter go first. The menu is hidden until the menu loader shows
// it.

#include <functional>
#include <string>

#include "menu/menu_seams.h"
#include "menu/novels_menu.h"
#include "ui/url_picture.h"

namespace folio::Common {
class Analytics;
}
namespace folio::Engine {
class AudioMixer;
class IAudioBackend;
class SceneObject;
}  // namespace folio::Engine
namespace folio::Loading {
class NovelLoader;
}
namespace folio::Server {
class IRequestSender;
}
namespace folio::UI {
class IResourcesPanel;
class PlayerWaits;
class Shutter;
class Skin;
}  // namespace folio::UI
namespace folio::User {
class UserStorage;
}

namespace folio::Menu::UI {

struct NovelsMenuOptions {
    const folio::UI::Skin* skin = nullptr;
    NovelList* novelList = nullptr;
    folio::UI::UrlPictureFactory pictures;
    UrlSoundFactory sounds;
    Server::IRequestSender* requests = nullptr;
    User::UserStorage* user = nullptr;
    folio::UI::Shutter* shutter = nullptr;
    // The novel window starts chapters through it (null: nothing starts).
    Loading::NovelLoader* novelLoader = nullptr;
    Common::Analytics* analytics = nullptr;
    const Engine::AudioMixer* mixer = nullptr;
    std::string musicGroup = "Music";
    // The sound output the menu music plays on (null: the menu stays silent).
    Engine::IAudioBackend* audio = nullptr;
    folio::UI::IResourcesPanel* resourcesPanel = nullptr;
    // The screens post what they wait for here ("menu", "novel").
    folio::UI::PlayerWaits* waits = nullptr;
};

// Heights of the screen's parts, in layout units.
inline constexpr float MENU_TOP_BAR = 96;

// The menu (inactive until shown), its novel window and their dialogs under `parent`.
NovelsMenu& BuildNovelsMenu(Engine::SceneObject& parent, const NovelsMenuOptions& options);

}  // namespace folio::Menu::UI

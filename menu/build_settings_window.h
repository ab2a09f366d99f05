#pragma once
// The settings window with its language chooser and help window, built on the skin (hidden).
// The scene's code sets what the window talks to afterwards: `window.user`, `loader`,
// `resources`, `services` (settings, browser, the download reset, toast, whether sign-in is
// configured, the wait registry), `helpWindow->user`.

#include "menu/language_button.h"
#include "menu/settings_window.h"

namespace folio::Engine {
class SceneObject;
}
namespace folio::Lang {
class LanguagesAsset;
}
namespace folio::UI {
class Skin;
}

namespace folio::Menu::UI {

SettingsWindowParts BuildSettingsWindow(Engine::SceneObject& parent, const folio::UI::Skin& skin,
                                        Lang::LanguagesAsset& languages, LanguageIcons icons);

}  // namespace folio::Menu::UI

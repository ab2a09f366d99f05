#pragma once
// The settings window: music and notifications switches, the language (through the chooser),
// the account sign-in, clearing the downloaded chapter files, the privacy policy and help. It
// is rebuilt from the stored settings at every showing. A change of account or language hides
// it and asks the menu to open it again once the menu has reloaded.
//
// Without a sign-in provider (no issuer configured) the account button only says so in a
// toast. Hide gives the resource panel back only when Show took it.

#include <functional>
#include <optional>
#include <string>

#include "ui/window_base.h"

namespace folio::Engine {
class Button;
class Label;
class SceneObject;
class Toggle;
}  // namespace folio::Engine
namespace folio::Lang {
class LanguagesAsset;
}
namespace folio::Loading {
class MenuLoader;
}
namespace folio::Platform {
class IUrlOpener;
}
namespace folio::User {
class Settings;
class UserStorage;
}  // namespace folio::User
namespace folio::UI {
class IResourcesPanel;
class PlayerWaits;
class Skin;
class Toast;
}  // namespace folio::UI

namespace folio::Menu::UI {

class HelpWindow;
class LanguageButton;
class LanguageSelectWindow;

class SettingsWindow : public folio::UI::InteractableWindowBase {
public:
    static constexpr const char* SCREEN = "settings";

    // Set in the scene.
    User::UserStorage* user = nullptr;
    Loading::MenuLoader* loader = nullptr;
    folio::UI::IResourcesPanel* resources = nullptr;
    Lang::LanguagesAsset* languages = nullptr;
    LanguageSelectWindow* languageSelect = nullptr;
    Engine::Button* closeBtn = nullptr;
    HelpWindow* helpWindow = nullptr;
    Engine::Toggle* soundToggle = nullptr;
    Engine::Toggle* notificationsToggle = nullptr;
    Engine::Button* helpBtn = nullptr;
    Engine::Button* clearBtn = nullptr;
    Engine::Button* ppBtn = nullptr;
    LanguageButton* langBtn = nullptr;
    Engine::Button* authGoogleBtn = nullptr;
    Engine::Label* authGoogleText = nullptr;

    struct Services {
        User::Settings* settings = nullptr;
        Platform::IUrlOpener* urls = nullptr;
        // The asset-version reset: the downloaded packs, the catalogs' locations, the cookies.
        std::function<void()> clearDownloads;
        folio::UI::Toast* toast = nullptr;
        // A sign-in provider is configured.
        bool signInAvailable = false;
        folio::UI::PlayerWaits* waits = nullptr;
    };
    Services services;

    // Connects the buttons and switches (the builder calls it once the fields are set).
    void Init();
    void Show();
    void OnShow() override;
    void Hide(bool forceHide) override;
    using InteractableWindowBase::Hide;
    void CloseWindow();
    void ClickGoogle();
    void ChangeLanguage();
    void SetLanguage(const std::optional<std::string>& lang);
    void ClearCache();
    void OnActionComplete(bool reload);

protected:
    void OnDestroy() override;

private:
    void RefreshLanguage();
    bool signedIn() const;
    bool resourcesPushed_ = false;
};

struct SettingsWindowParts {
    SettingsWindow* window = nullptr;
    LanguageSelectWindow* languageSelect = nullptr;
    HelpWindow* helpWindow = nullptr;
};

}  // namespace folio::Menu::UI

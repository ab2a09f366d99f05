#pragma once
// The settings screens on the real game server: the user storage, the interface texts from the
// application's built-in tables (device in English) with the server's on top, the common
// settings, the switches over an in-memory store and a mixer, the analytics record in a
// temporary folder, and doubles of the browser, the clipboard and the review prompt.

#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/button.h"
#include "engine/label.h"
#include "engine/scene_object.h"
#include "loading/menu_loader.h"
#include "menu/build_settings_window.h"
#include "menu/help_window.h"
#include "menu/language_select_window.h"
#include "ui/resource_counters.h"
#include "menu/settings_window.h"
#include "services/analytics.h"
#include "tests/services/fake_analytics_backends.h"
#include "tests/support/fake_device_services.h"
#include "tests/user/user_ui_fixture.h"
#include "ui/toast.h"
#include "user/common_info.h"
#include "user/languages_asset.h"
#include "user/local.h"
#include "user/settings.h"

namespace folio::testing {

// Counts what the screens push and pop.
class CountingResourcesPanel final : public UI::IResourcesPanel {
public:
    void SetStateAll(bool visible) override { states.push_back(visible); }
    void GemsOnly() override { states.push_back(true); }
    void KeysOnly() override { states.push_back(true); }
    void PopStateAll() override { ++pops; }
    UI::IResourceCounter& gemsIcon() override { std::abort(); }
    UI::IResourceCounter& keysIcon() override { std::abort(); }
    std::vector<bool> states;
    int pops = 0;
};

class SettingsScreenTest : public UserUiTest {
protected:
    SettingsScreenTest() {
        device.SetCulture("en");
        Restart();
        EXPECT_TRUE(InitAndWait().success) << Errors();
        local = std::make_unique<Lang::Local>(*requests, Lang::LoadTextTables(Lang::BuiltInTextsDirectory()), "en");
        commonInfo = std::make_unique<User::CommonInfo>(*requests);
        bool loaded = false;
        commonInfo->Load([&loaded](bool success) { loaded = success; });
        EXPECT_TRUE(Until([&loaded] { return loaded; })) << Errors();
        mixer.AddGroup("Music", "Music");
        settings.Start();

        loaderObject.SetActive(false);
        loader = &loaderObject.AddComponent<Loading::MenuLoader>();
        parts = Menu::UI::BuildSettingsWindow(canvasObject, skin, languages, nullptr);
        window = parts.window;
        toast = &UI::BuildToast(canvasObject, skin);
        window->user = user.get();
        window->loader = loader;
        window->resources = &panel;
        window->services = {&settings, &urls, [this] { ++clears; }, toast, false, &waits};
        parts.helpWindow->user = user.get();
        parts.helpWindow->waits = &waits;
        parts.languageSelect->waits = &waits;
        // What the menu loader does when the user storage reports a change.
        user->onUserChanged.Add([this] {
            identityLangAtChange = (*requests).user().value("lang", "");
            ++userChanges;
            local->Rebase(user->lang());
            local->LoadLanguage([this](bool) { ++languageLoads; });
        });
    }

    void OpenSettings() {
        window->Show();
        Animate();
        ASSERT_TRUE(window->isInteractable());
    }
    // Presses the chooser's button for `key`.
    void Choose(const std::string& key) {
        for (Menu::UI::LanguageButton* button : parts.languageSelect->buttons()) {
            if (button->key == key) {
                Tap(button->sceneObject());
                return;
            }
        }
        FAIL() << "no button for " << key;
    }
    bool SettingsAction() const {
        for (const auto& action : loader->startActions()) {
            if (action.type == Loading::INovelsMenu::ActionType::Settings) {
                return true;
            }
        }
        return false;
    }

    Lang::LanguagesAsset languages{Lang::LanguagesAsset::Load(Lang::BuiltInTextsDirectory() / "languages.json")};
    std::unique_ptr<Lang::Local> local;
    std::unique_ptr<User::CommonInfo> commonInfo;
    Engine::AudioMixer mixer;
    User::Settings settings{store, &mixer, &scheduler};
    Engine::SceneObject& loaderObject = scene.CreateObject("MenuLoader");
    Loading::MenuLoader* loader = nullptr;
    CountingResourcesPanel panel;
    FakeUrlOpener urls;
    FakeClipboard clipboard;
    Menu::UI::SettingsWindowParts parts;
    Menu::UI::SettingsWindow* window = nullptr;
    UI::Toast* toast = nullptr;
    int clears = 0;
    int userChanges = 0;
    int languageLoads = 0;
    std::string identityLangAtChange;
};

}  // namespace folio::testing

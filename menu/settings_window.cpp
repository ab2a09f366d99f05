/*
 * Runs the settings window: Init connects the controls, and Show loads the stored values into them
 * each time. Account and language changes share one path: the window is locked, the request goes
 * to the user storage, and its callback reaches OnActionComplete, which unlocks the window and,
 * when a reload is due, queues its reopening and hides it. Show also pushes a hidden state on the
 * resource panel and posts a player wait, and Hide takes both back.
 */
#include "menu/settings_window.h"

#include "engine/button.h"
#include "engine/label.h"
#include "engine/scene_object.h"
#include "engine/toggle.h"
#include "loading/menu_loader.h"
#include "menu/help_window.h"
#include "menu/language_button.h"
#include "menu/language_select_window.h"
#include "menu/open_url.h"
#include "ui/localized_text.h"
#include "ui/player_waits.h"
#include "ui/screen_wait.h"
#include "ui/resource_counters.h"
#include "ui/toast.h"
#include "user/common_info.h"
#include "user/languages_asset.h"
#include "user/local.h"
#include "user/settings.h"
#include "user/user_storage.h"

namespace folio::Menu::UI {

// Call once, with the control fields already set: handlers are added and never removed, and a null
// control is skipped. Services and the other windows are read when a handler runs, so they can be
// supplied after this.
void SettingsWindow::Init() {
    // Each handler captures a bare this and tests this token first, as a button may still hold the
    // handler when the window is gone.
    std::weak_ptr<const void> alive = LivenessToken();
    auto on = [this, alive](Engine::Button* button, void (SettingsWindow::*action)()) {
        if (button != nullptr) {
            button->onClick.Add([this, alive, action] {
                if (!alive.expired()) {
                    (this->*action)();
                }
            });
        }
    };
    on(closeBtn, &SettingsWindow::CloseWindow);
    on(authGoogleBtn, &SettingsWindow::ClickGoogle);
    on(clearBtn, &SettingsWindow::ClearCache);
    if (helpBtn != nullptr) {
        helpBtn->onClick.Add([this, alive] {
            if (!alive.expired() && helpWindow != nullptr) {
                helpWindow->Show();
            }
        });
    }
    if (ppBtn != nullptr) {
        ppBtn->onClick.Add([this, alive] {
            if (!alive.expired()) {
                OpenLink(services.urls, User::CommonInfo::privacyPolicyLink().value_or(""));
            }
        });
    }
    if (soundToggle != nullptr) {
        soundToggle->onValueChanged.Add([this, alive](bool value) {
            // Writes only a real change, so a switch reporting the value already stored causes no
            // second write.
            if (!alive.expired() && services.settings != nullptr && value != services.settings->GetMusic()) {
                services.settings->SetMusic(value);
            }
        });
    }
    if (notificationsToggle != nullptr) {
        notificationsToggle->onValueChanged.Add([this, alive](bool value) {
            if (!alive.expired() && services.settings != nullptr && value != services.settings->GetNotify()) {
                services.settings->SetNotify(value);
            }
        });
    }
    // The account button is always shown.
    if (authGoogleBtn != nullptr) {
        authGoogleBtn->sceneObject().SetActive(true);
    }
}

// No user counts as signed out, and so does any sign-in method other than this one.
bool SettingsWindow::signedIn() const {
    return user != nullptr && user->authMethod() == User::UserStorage::AUTH_GOOGLE;
}

void SettingsWindow::Show() {
    if (services.settings != nullptr) {
        if (soundToggle != nullptr) {
            // Set without notifying, because loading a stored value is not a choice by the player
            // and must not run the handlers from Init.
            soundToggle->SetIsOnWithoutNotify(services.settings->GetMusic());
        }
        if (notificationsToggle != nullptr) {
            notificationsToggle->SetIsOnWithoutNotify(services.settings->GetNotify());
        }
    }
    // The flag lets repeated Show calls push only once, matching the single pop in Hide.
    if (resources != nullptr && !resourcesPushed_) {
        resources->SetStateAll(false);
        resourcesPushed_ = true;
    }
    folio::UI::RefreshTexts(sceneObject());
    RefreshLanguage();
    if (authGoogleText != nullptr) {
        authGoogleText->SetText(Lang::Local::Tr(signedIn() ? "Google Sign Out" : "Google Sign In"));
    }
    BaseShow();
    // OnShow posts the same wait under the same owner; that owner, this window, is the key by
    // which Hide and OnDestroy withdraw it.
    if (folio::UI::ShowsAtOnce(*this)) {
        folio::UI::PostScreenWait(services.waits, this, SCREEN, closeBtn);
    }
}

void SettingsWindow::OnShow() {
    InteractableWindowBase::OnShow();
    folio::UI::PostScreenWait(services.waits, this, SCREEN, closeBtn);
}

// The entry of the user's language; of the interface's language when the table lacks it
// (a language the server knows but this build does not), else the table's first.
void SettingsWindow::RefreshLanguage() {
    // The empty list is turned away here because the last fallback below takes front(), which
    // needs at least one entry.
    if (langBtn == nullptr || languages == nullptr || languages->langs().empty()) {
        return;
    }
    const auto& table = languages->languages();
    // end() means "not found yet" and carries through the steps, so each lookup runs only if the
    // one before failed.
    auto entry = table.end();
    if (user != nullptr && user->lang()) {
        entry = table.find(*user->lang());
    }
    if (entry == table.end() && Lang::Local::instance() != nullptr) {
        entry = table.find(Lang::Local::instance()->builtInLanguage());
    }
    const Lang::LanguagesAsset::LangInfo& info = entry != table.end() ? entry->second : languages->langs().front();
    std::weak_ptr<const void> alive = LivenessToken();
    langBtn->Init(info, [this, alive](const std::string&) {
        if (!alive.expired()) {
            ChangeLanguage();
        }
    });
}

void SettingsWindow::ClickGoogle() {
    if (!isInteractable() || user == nullptr) {
        return;
    }
    const bool signOut = signedIn();
    // Only signing in needs a provider; a user who is already signed in can still sign out without
    // one.
    if (!signOut && !services.signInAvailable) {
        if (services.toast != nullptr) {
            services.toast->Show(Lang::Local::Tr("Sign-in is not available"));
        }
        return;
    }
    // Locked before the request starts, so a second click is refused, and a callback that came
    // during the call itself would still unlock after the lock.
    SetInteractable(false);
    auto done = [this, alive = LivenessToken()](bool reload) {
        if (!alive.expired()) {
            OnActionComplete(reload);
        }
    };
    if (signOut) {
        user->Logout(done);
    } else {
        user->Login(User::UserStorage::AUTH_GOOGLE, done);
    }
}

void SettingsWindow::ChangeLanguage() {
    if (!isInteractable() || languageSelect == nullptr) {
        return;
    }
    languageSelect->Show([this, alive = LivenessToken()](const std::optional<std::string>& lang) {
        if (!alive.expired()) {
            SetLanguage(lang);
        }
    });
}

// No value or an empty one counts as no choice and leaves the window as it was. A new language
// locks the window until the storage reports back through OnActionComplete.
void SettingsWindow::SetLanguage(const std::optional<std::string>& lang) {
    if (!lang || lang->empty() || user == nullptr) {
        return;
    }
    // The language in use (the one the button shows) changes nothing.
    if (langBtn != nullptr && *lang == langBtn->key) {
        return;
    }
    SetInteractable(false);
    user->SetLanguage(*lang, [this, alive = LivenessToken()](bool reload) {
        if (!alive.expired()) {
            OnActionComplete(reload);
        }
    });
}

// Refused while an account or language request holds the lock, but takes no lock itself and does
// not pass through OnActionComplete.
void SettingsWindow::ClearCache() {
    if (!isInteractable()) {
        return;
    }
    if (services.clearDownloads) {
        services.clearDownloads();
    }
    if (services.toast != nullptr) {
        services.toast->Show(Lang::Local::Tr("Cache cleared"));
    }
}

void SettingsWindow::OnActionComplete(bool reload) {
    // Unlocked whatever the result, so that the window can be used again when no reload follows.
    SetInteractable(true);
    RefreshLanguage();
    if (reload) {
        if (loader != nullptr) {
            // The start action is what brings the settings back after the menu has reloaded;
            // without it the player would land on the plain menu.
            loader->AddStartAction(Loading::INovelsMenu::ActionType::Settings);
        }
        Hide(false);
    }
}

void SettingsWindow::CloseWindow() {
    if (isActive()) {
        Hide(false);
    }
}

void SettingsWindow::Hide(bool forceHide) {
    // Pops only what Show pushed. The flag is cleared afterwards, so a second Hide cannot take off
    // a state pushed by another screen.
    if (resourcesPushed_ && resources != nullptr) {
        resources->PopStateAll();
    }
    resourcesPushed_ = false;
    if (services.waits != nullptr) {
        services.waits->Withdraw(this);
    }
    InteractableWindowBase::Hide(forceHide);
}

// Covers a window destroyed without Hide: the posted wait refers to this window and its close
// button, so it must not stay in the registry.
void SettingsWindow::OnDestroy() {
    if (services.waits != nullptr) {
        services.waits->Withdraw(this);
    }
}

}  // namespace folio::Menu::UI

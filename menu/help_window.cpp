/*
 * Shows a help text with the player's id in a message window that closes by either of two buttons.
 * `Show` fills the text anew, and `OnShow` posts the window in the wait registry; hiding or
 * destroying the window takes it out again. The builder connects both buttons through `Init`.
 */
#include "menu/help_window.h"

#include <string>

#include "core/format.h"
#include "engine/button.h"
#include "engine/label.h"
#include "engine/scene_object.h"
#include "ui/build.h"
#include "ui/localized_text.h"
#include "ui/player_waits.h"
#include "ui/screen_wait.h"
#include "user/local.h"
#include "user/user_storage.h"

namespace folio::Menu::UI {

void HelpWindow::Init() {
    for (Engine::Button* button : {closeBtn, okBtn}) {
        if (button != nullptr) {
            button->onClick.Add([this, alive = LivenessToken()] {
                if (!alive.expired() && isActive()) {
                    Hide(false);
                }
            });
        }
    }
}

void HelpWindow::Show() {
    if (text != nullptr) {
        // Read on every show, so a changed user appears the next time; without a user the id shown
        // is 0.
        const std::string id = std::to_string(user != nullptr ? user->id() : 0);
        text->SetText(Format(Lang::Local::Tr("Help window\nUser id: {0}"), {std::string_view(id)}));
    }
    folio::UI::RefreshTexts(sceneObject());
    BaseShow();
    // A window that shows at once gets its `OnShow` from here, so that its wait is posted in that
    // case too.
    if (folio::UI::ShowsAtOnce(*this)) {
        OnShow();
    }
}

void HelpWindow::OnShow() { folio::UI::PostScreenWait(waits, this, SCREEN, closeBtn); }

void HelpWindow::Hide(bool forceHide) {
    if (waits != nullptr) {
        waits->Withdraw(this);
    }
    WindowBase::Hide(forceHide);
}

// Covers a window destroyed without `Hide`: the registry was given `this` and must not keep it.
void HelpWindow::OnDestroy() {
    if (waits != nullptr) {
        waits->Withdraw(this);
    }
}

HelpWindow& BuildHelpWindow(Engine::SceneObject& parent, const folio::UI::Skin& skin) {
    using namespace folio::UI::Build;
    namespace Theme = folio::UI::Theme;
    constexpr Vec2 SIZE{Theme::WINDOW_WIDTH, 520};
    constexpr float BUTTON_WIDTH = 260;
    WindowParts w = Window(parent, "HelpWindow", skin, SIZE);
    auto& window = w.root->AddComponent<HelpWindow>();
    window.windowAO = w.animated;
    const MessageParts message = MessageLayout(w, skin, SIZE);
    folio::UI::Localize(*message.title, "Help");
    window.text = message.text;
    window.closeBtn = message.close;
    const float rowWidth = SIZE.x - 2 * Theme::PADDING;
    // Centred: the space the button leaves in the row is split evenly between its two sides.
    ButtonParts ok = Button(Place(*message.buttons, "Ok", (rowWidth - BUTTON_WIDTH) / 2, 0, BUTTON_WIDTH,
                                  Theme::BUTTON_HEIGHT),
                            skin, "");
    folio::UI::Localize(*ok.label, "Ok");
    window.okBtn = ok.button;
    window.Init();
    return window;
}

}  // namespace folio::Menu::UI

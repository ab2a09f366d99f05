/*
 * Slides the reader menu in and out and passes its buttons on to the exit action, the history
 * window and the automatic page turning. EnsureInited runs before the toggles are used, from both
 * OnEnable and Show, and OnEnable puts the menu into its hidden state. The exit action given to
 * Show can be taken once for each showing.
 */
#include "reader_ui/overlay/menu_ui.h"

#include "engine/button.h"
#include "engine/toggle.h"
#include "reader_ui/overlay/auto_advance.h"
#include "reader_ui/overlay/history_window.h"
#include "ui/animation_modifiers.h"

namespace folio::Reader::UI {

namespace Modifiers = Animation::Modifiers;

// Can be called again at will: each part is made only if its object is set and it does not exist
// yet, so no button gets two listeners.
void MenuUI::EnsureInited() {
    if (rootAO != nullptr && !showToggle) {
        showToggle = std::make_unique<Animation::ToggleState>(
            *rootAO, TOGGLE_TIME, Animation::ModifierList{std::make_shared<Modifiers::DisplayState>(true)},
            TOGGLE_TIME, Animation::ModifierList{std::make_shared<Modifiers::DisplayState>(false)});
    }
    if (leftAO != nullptr && !leftToggle) {
        leftToggle = std::make_unique<Animation::ToggleState>(
            *leftAO, TOGGLE_TIME, Animation::ModifierList{std::make_shared<Modifiers::RTPivotOffset>(1, 0.5f, 0, 0.5f)},
            TOGGLE_TIME, Animation::ModifierList{std::make_shared<Modifiers::RTPivotOffset>(0, 0.5f, 1, 0.5f)});
    }
    if (homeBtn != nullptr && homeHandle_ == 0) {
        homeHandle_ = homeBtn->onClick.Add([this] { OnHome(); });
    }
    if (historyBtn != nullptr && historyHandle_ == 0) {
        historyHandle_ = historyBtn->onClick.Add([this] { OnHistory(); });
    }
    if (autoToggle != nullptr && autoHandle_ == 0) {
        autoHandle_ = autoToggle->onValueChanged.Add([this](bool on) {
            if (autoAdvance != nullptr) {
                autoAdvance->SetEnabled(on);
            }
        });
    }
}

void MenuUI::OnEnable() {
    EnsureInited();
    // Hidden at once, whatever state the menu was left in.
    for (auto* toggle : {showToggle.get(), leftToggle.get()}) {
        if (toggle != nullptr) {
            toggle->ForceSetActive(true);
            toggle->ForceSetActive(false);
        }
    }
    if (autoToggle != nullptr && autoAdvance != nullptr) {
        // Set without notifying, or the listener would write the value straight back through
        // SetEnabled into the settings.
        autoToggle->SetIsOnWithoutNotify(autoAdvance->enabled());
    }
}

void MenuUI::Show(std::function<void()> exitAction) {
    EnsureInited();
    onExit = std::move(exitAction);
    exitTaken_ = false;
    // Read again at each showing, since AutoAdvance loads its switch in its own OnEnable, which
    // may come after the menu's, and it can be changed elsewhere.
    if (autoToggle != nullptr && autoAdvance != nullptr) {
        autoToggle->SetIsOnWithoutNotify(autoAdvance->enabled());
    }
    if (showToggle) {
        showToggle->SetActive(true);
    }
    if (leftToggle) {
        leftToggle->SetActive(true);
    }
}

void MenuUI::Hide() {
    if (showToggle) {
        showToggle->SetActive(false);
    }
    if (leftToggle) {
        leftToggle->SetActive(false);
    }
}

void MenuUI::OnHome() {
    // The menu may still be fading out when a press comes, and a quick second press must not leave
    // twice.
    if (!isShown() || exitTaken_ || !onExit) {
        return;
    }
    exitTaken_ = true;
    // The copy keeps the action alive while it runs, even if it calls Show and replaces onExit.
    auto exit = onExit;
    exit();
}

void MenuUI::OnHistory() {
    if (history != nullptr && isShown()) {
        history->Open();
    }
}

}  // namespace folio::Reader::UI

/*
 * Keeps two flags, held and unusable, and turns them into the image's override sprite in Refresh.
 * Pointer events set the first and Update the second. Disabled wins over pressed when both have a
 * sprite.
 */
#include "ui/button_look.h"

#include "engine/selectable.h"

namespace folio::UI {

void ButtonLook::OnPointerDown(const Engine::PointerEventData& e) {
    if (e.button == Engine::PointerButton::Left && (control == nullptr || control->IsInteractable())) {
        pressed_ = true;
        Refresh();
    }
}

void ButtonLook::OnPointerUp(const Engine::PointerEventData&) {
    pressed_ = false;
    Refresh();
}

void ButtonLook::Update(float) {
    const bool disabled = control != nullptr && !control->IsInteractable();
    if (disabled != disabled_) {
        disabled_ = disabled;
        Refresh();
    }
}

void ButtonLook::OnDisable() {
    // Ends the hold here, so the button does not come back looking pressed if no release arrives.
    pressed_ = false;
    Refresh();
}

void ButtonLook::Refresh() {
    if (image == nullptr) {
        return;
    }
    if (disabled_ && disabledSprite) {
        image->overrideSprite = disabledSprite;
    } else if (pressed_ && pressedSprite) {
        image->overrideSprite = pressedSprite;
    } else {
        image->overrideSprite = nullptr;
    }
}

}  // namespace folio::UI

/*
 * Drives a window through showing and hiding. BaseShow and Hide change isActive_ at once and start
 * the toggle's animation, whose end comes back through a callback to OnShow or OnHide. The
 * animations are built on the first show, and without them Hide calls OnHide directly.
 */
#include "ui/window_base.h"

#include "engine/scene_object.h"
#include "ui/animation_modifiers.h"

namespace folio::UI {

void WindowBase::InitAnimations() {
    if (isAnimationsInited) {
        return;
    }
    // Set even when there is no animated root, so windowAO must be assigned before the first call;
    // a root assigned later gets no animation.
    isAnimationsInited = true;
    OnInitAnimations();
}

void WindowBase::OnInitAnimations() {
    if (windowAO == nullptr) {
        return;
    }
    using Animation::Modifiers::DisplayState;
    showToggle = std::make_unique<Animation::ToggleState>(
        *windowAO, SHOW_TIME, Animation::ModifierList{std::make_shared<DisplayState>(true)},
        HIDE_TIME, Animation::ModifierList{std::make_shared<DisplayState>(false)});
}

void WindowBase::BaseShow() {
    if (isActive_) {
        return;
    }
    InitAnimations();
    isActive_ = true;
    sceneObject().SetActive(true);
    if (showToggle) {
        // The animation may end after the window is destroyed, so the callback checks the token
        // before using `this`.
        std::weak_ptr<const void> alive = LivenessToken();
        showToggle->SetActive(true, [this, alive] {
            if (!alive.expired()) {
                OnShow();
            }
        });
    }
}

void WindowBase::Hide(bool forceHide) {
    isActive_ = false;
    // Stored in a field because OnHide reads it later, when the animation ends.
    fireEvents = !forceHide;
    if (forceHide) {
        if (showToggle) {
            showToggle->ForceSetActive(false);
        }
        OnHide();
        return;
    }
    // Fired before the hide can end, so that a hide which ends at once (no animated root, or
    // a second hide while one runs) still reports its start first.
    onHide.InvokeOnce();
    if (isActive_) {
        return;  // a listener showed the window again
    }
    if (!showToggle) {
        OnHide();
        return;
    }
    std::weak_ptr<const void> alive = LivenessToken();
    showToggle->SetActive(false, [this, alive] {
        if (!alive.expired()) {
            OnHide();
        }
    });
}

void WindowBase::OnHide() {
    sceneObject().SetActive(false);
    if (fireEvents) {
        onHided.InvokeOnce();
    }
}

void InteractableWindowBase::SetInteractable(bool value) {
    isInteractable_ = value;
    if (interactableGroup != nullptr) {
        interactableGroup->SetInteractable(value);
    }
}

void InteractableWindowBase::OnShow() {
    WindowBase::OnShow();
    if (!isInteractable_ && interactableGroup != nullptr) {
        interactableGroup->SetInteractable(false);
    }
}

}  // namespace folio::UI

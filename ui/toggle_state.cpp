/*
 * Remembers which of two states was last asked for and, on a change, plays that state's animation
 * on the target object.
 */
#include "ui/toggle_state.h"

namespace folio::Animation {

bool ToggleState::Play(std::function<void()> onAnimationEnd) {
    // The token guards the raw pointer; once it has expired, the callback is dropped uncalled.
    if (alive_.expired()) {
        return false;
    }
    if (state_) {
        animatedObject->PlayOneShot(onTime, std::move(onAnimationEnd), onModifiers);
    } else {
        animatedObject->PlayOneShot(offTime, std::move(onAnimationEnd), offModifiers);
    }
    return true;
}

void ToggleState::SetActive(bool state) {
    if (state != state_) {
        state_ = state;
        Play(nullptr);
    }
}

void ToggleState::SetActive(bool state, std::function<void()> onAnimationEnd) {
    if (state != state_) {
        state_ = state;
        Play(std::move(onAnimationEnd));
    } else if (onAnimationEnd) {
        onAnimationEnd();
    }
}

void ToggleState::ForceSetActive(bool state) {
    if (state != state_) {
        state_ = state;
        // Completing is skipped when nothing played, as the object is gone.
        if (Play(nullptr)) {
            animatedObject->ForceComplete();
        }
    }
}

}  // namespace folio::Animation

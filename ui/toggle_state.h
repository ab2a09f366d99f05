#pragma once
// A two-state switch over one animated object: plays the "on" (show) or the "off" (hide)
// animation when asked for the other state. It remembers only the state last asked for, so a
// change mid-animation starts the other animation from its own start values.

#include <functional>

#include "ui/animated_object.h"

namespace folio::Animation {

class ToggleState {
public:
    ToggleState(AnimatedObject& target, float showTime, ModifierList showModifiers, float hideTime,
                ModifierList hideModifiers)
        : onTime(showTime), onModifiers(std::move(showModifiers)), animatedObject(&target),
          offModifiers(std::move(hideModifiers)), offTime(hideTime), alive_(target.LivenessToken()) {}

    bool isActive() const { return state_; }
    // For the same state nothing plays.
    void SetActive(bool state);
    // For the same state nothing plays and `onAnimationEnd` (when given) is called at once.
    void SetActive(bool state, std::function<void()> onAnimationEnd);
    // For a different state, plays it and completes it at once.
    void ForceSetActive(bool state);

    float onTime;
    ModifierList onModifiers;
    AnimatedObject* animatedObject;
    ModifierList offModifiers;
    float offTime;

private:
    // False (and nothing plays) once the animated object is destroyed.
    bool Play(std::function<void()> onAnimationEnd);
    bool state_ = false;
    std::weak_ptr<const void> alive_;
};

}  // namespace folio::Animation

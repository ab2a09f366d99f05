/*
 * Drives a list of modifiers from elapsed time to a normalized t and calls back at the end. A
 * modifier or the end callback may start another animation on the same object, so the loops
 * compare generation_ after calling out and stop once it has changed.
 */
#include "ui/animated_object.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene_object.h"

namespace folio::Animation {

// The comparison is strict, so the tiny floor is needed for t = target = 0, where the relative
// part is 0.
bool ApproximatelyEqual(float t, float target) {
    const float tolerance = std::max(1e-6f * std::max(std::fabs(t), std::fabs(target)),
                                     8 * std::numeric_limits<float>::denorm_min());
    return std::fabs(target - t) < tolerance;
}

void AnimatedObject::PlayOneShot(float time, std::function<void()> onAnimationEnd, const ModifierList& modifiers) {
    ++generation_;
    const uint64_t generation = generation_;
    modifiers_ = modifiers;
    animationTime_ = time;
    elapsedTime_ = 0;
    onAnimationEnd_ = std::move(onAnimationEnd);
    playing_ = true;
    for (size_t i = 0; i < modifiers_.size() && generation == generation_; ++i) {
        modifiers_[i]->Init(sceneObject(), time);
    }
    if (generation == generation_) {
        EvaluateAll(0);
    }
}

bool AnimatedObject::EvaluateAll(float t) {
    const uint64_t generation = generation_;
    for (size_t i = 0; i < modifiers_.size(); ++i) {
        modifiers_[i]->Evaluate(t);
        if (generation != generation_) {
            return false;
        }
    }
    return true;
}

void AnimatedObject::AnimationUpdate(float dt) {
    if (!playing_) {
        return;
    }
    // Capping at the full length makes the last quotient exactly 1, which end-of-animation
    // modifiers test for.
    elapsedTime_ = std::min(elapsedTime_ + dt, animationTime_);
    // A zero-length animation is at its end at once.
    const float t = animationTime_ > 0 ? elapsedTime_ / animationTime_ : 1.0f;
    if (EvaluateAll(t) && elapsedTime_ >= animationTime_) {
        End();
    }
}

void AnimatedObject::ForceComplete() {
    if (!playing_) {
        return;
    }
    if (EvaluateAll(1)) {
        End();
    }
}

void AnimatedObject::End() {
    // The callback is taken out and the state cleared first, so a PlayOneShot made inside it is
    // not wiped afterwards.
    std::function<void()> callback = std::move(onAnimationEnd_);
    onAnimationEnd_ = nullptr;
    // Keeps the list's storage for the next animation.
    modifiers_.clear();
    playing_ = false;
    if (callback) {
        callback();
    }
}

}  // namespace folio::Animation

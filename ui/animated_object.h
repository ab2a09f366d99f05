#pragma once
// Plays one animation (a list of modifiers over a length of time) on its object, advancing by
// itself in the frame's Animation phase. The last frame of an animation evaluates exactly t = 1;
// a new animation replaces the one playing without calling its end callback.

#include <functional>

#include "engine/component.h"
#include "ui/animation_modifier.h"

namespace folio::Animation {

class AnimatedObject : public Engine::Component {
public:
    AnimatedObject() : Component(Engine::Tick::Animation) {}

    // Replaces whatever was playing; Init then Evaluate(0) on every modifier, in order.
    void PlayOneShot(float time, std::function<void()> onAnimationEnd, const ModifierList& modifiers);
    // Evaluate(1) on the animation playing, then its end callback.
    void ForceComplete();

    bool isPlaying() const { return playing_; }
    const ModifierList& modifiers() const { return modifiers_; }
    float animationTime() const { return animationTime_; }
    float elapsedTime() const { return elapsedTime_; }

protected:
    void AnimationUpdate(float dt) override;

private:
    // Evaluates every modifier; false when one of them started another animation.
    bool EvaluateAll(float t);
    void End();

    ModifierList modifiers_;
    float animationTime_ = 0;
    float elapsedTime_ = 0;
    std::function<void()> onAnimationEnd_;
    bool playing_ = false;
    // Changes with every PlayOneShot, so an evaluation notices that it was replaced midway.
    uint64_t generation_ = 0;
};

}  // namespace folio::Animation

#pragma once
// Tells the components of an animated object that an animator state has finished: once per
// entry into the state, when it plays to its end (normalized time 1) or is left before that.
// Attach one handler to the states whose end matters.

#include <cstdint>
#include <vector>

#include "engine/animator.h"

namespace folio::UI {

// Implemented by the components that want to hear about state ends; others are passed over.
class IAnimationEndReceiver {
public:
    virtual ~IAnimationEndReceiver() = default;
    virtual void OnAnimationEnd(const Engine::AnimatorStateInfo& stateInfo) = 0;
};

class EndAnimHandler : public Engine::IAnimatorStateListener {
public:
    void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& stateInfo) override;
    void OnStateUpdate(Engine::Animator& animator, const Engine::AnimatorStateInfo& stateInfo) override;
    void OnStateExit(Engine::Animator& animator, const Engine::AnimatorStateInfo& stateInfo) override;

    // The states (full-path hashes) whose end was reported since they were last entered, per
    // animator: a controller, and so its handlers, may serve several animators at once, and
    // one object's state ending must not silence another's.
    struct UsedState {
        const Engine::Animator* animator;
        int32_t fullPathHash;
        friend bool operator==(const UsedState&, const UsedState&) = default;
    };
    std::vector<UsedState> usedStates;

private:
    void Report(Engine::Animator& animator, const Engine::AnimatorStateInfo& stateInfo);
};

}  // namespace folio::UI

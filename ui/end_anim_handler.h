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

    // Full-path hashes of the states whose end was reported since they were last entered.
    // A handler shared by several animators keeps one set for all of them, as a state
    // behaviour does.
    std::vector<int32_t> usedStates;

private:
    void Report(Engine::Animator& animator, const Engine::AnimatorStateInfo& stateInfo);
};

}  // namespace folio::UI

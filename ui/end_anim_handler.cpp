/*
 * Remembers the animator and state pairs whose end was reported, so that later updates and the
 * exit stay silent. Entering a state removes its pair and so allows the next report.
 */
#include "ui/end_anim_handler.h"

#include <algorithm>

#include "engine/safe_call.h"
#include "engine/scene_object.h"

namespace folio::UI {

void EndAnimHandler::OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& stateInfo) {
    std::erase(usedStates, UsedState{&animator, stateInfo.fullPathHash});
}

void EndAnimHandler::OnStateUpdate(Engine::Animator& animator, const Engine::AnimatorStateInfo& stateInfo) {
    if (stateInfo.normalizedTime >= 1) {
        Report(animator, stateInfo);
    }
}

void EndAnimHandler::OnStateExit(Engine::Animator& animator, const Engine::AnimatorStateInfo& stateInfo) {
    Report(animator, stateInfo);
}

void EndAnimHandler::Report(Engine::Animator& animator, const Engine::AnimatorStateInfo& stateInfo) {
    const UsedState used{&animator, stateInfo.fullPathHash};
    if (std::find(usedStates.begin(), usedStates.end(), used) != usedStates.end()) {
        return;
    }
    // Recorded before the receivers run, so one that makes the animator leave this state from its
    // callback does not cause a second report.
    usedStates.push_back(used);
    animator.sceneObject().ForEachComponent<IAnimationEndReceiver>(
        [&](IAnimationEndReceiver& receiver) { Engine::SafeCall([&] { receiver.OnAnimationEnd(stateInfo); }); });
}

}  // namespace folio::UI

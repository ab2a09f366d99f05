#pragma once
// A control group: alpha, interactable and blocks-raycasts for an object and everything under
// it. Down the hierarchy the alphas multiply and the flags AND, up to (and including) a group
// that ignores its parents' groups.

#include "engine/component.h"

namespace folio::Engine {

class CanvasGroup : public Component {
public:
    CanvasGroup() : Component(Tick::None) {}

    float alpha() const { return alpha_; }
    bool interactable() const { return interactable_; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetAlpha(float alpha) { alpha_ = alpha; }
    void SetInteractable(bool on) { interactable_ = on; }
    void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }
    void SetIgnoreParentGroups(bool on) { ignoreParentGroups_ = on; }

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

// What the groups above an object (its own included) allow. Disabled groups do not count.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState EffectiveGroupState(const SceneObject& object);
// One step down the tree: what `object` allows given what its parent allows.
GroupState ApplyGroups(GroupState inherited, const SceneObject& object);

}  // namespace folio::Engine

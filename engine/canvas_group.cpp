/*
 * Folds the enabled control groups of an object into the state inherited from its parent;
 * EffectiveGroupState recurses up to the root first, so groups are applied from the top down.
 */
#include "engine/canvas_group.h"

#include "engine/scene_object.h"

namespace folio::Engine {

GroupState ApplyGroups(GroupState inherited, const SceneObject& object) {
    if (!object.HasRole(SceneObject::HAS_CANVAS_GROUP)) {
        return inherited;
    }
    GroupState own;
    bool ignoreParents = false;
    object.ForEachComponent<CanvasGroup>([&](const CanvasGroup& group) {
        if (!group.enabled()) {
            return;
        }
        own.alpha *= group.alpha();
        own.interactable = own.interactable && group.interactable();
        own.blocksRaycasts = own.blocksRaycasts && group.blocksRaycasts();
        ignoreParents = ignoreParents || group.ignoreParentGroups();
    });
    // One enabled group that ignores its parents drops the inherited state, but the other groups
    // on the same object still count: two alphas of 0.5 give 0.25 whatever lies above.
    if (ignoreParents) {
        return own;
    }
    return GroupState{inherited.alpha * own.alpha, inherited.interactable && own.interactable,
                      inherited.blocksRaycasts && own.blocksRaycasts};
}

GroupState EffectiveGroupState(const SceneObject& object) {
    const GroupState inherited = object.parent() != nullptr ? EffectiveGroupState(*object.parent()) : GroupState{};
    return ApplyGroups(inherited, object);
}

}  // namespace folio::Engine

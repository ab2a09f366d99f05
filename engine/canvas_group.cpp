#include "engine/canvas_group.h"

#include "engine/scene_object.h"

namespace folio::Engine {

GroupState EffectiveGroupState(const SceneObject& object) {
    GroupState state;
    for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
        if (!o->HasRole(SceneObject::HAS_CANVAS_GROUP)) {
            continue;
        }
        bool stop = false;
        o->ForEachComponent<CanvasGroup>([&](const CanvasGroup& group) {
            if (!group.enabled()) {
                return;
            }
            state.alpha *= group.alpha();
            state.interactable = state.interactable && group.interactable();
            state.blocksRaycasts = state.blocksRaycasts && group.blocksRaycasts();
            stop = stop || group.ignoreParentGroups();
        });
        if (stop) {
            break;
        }
    }
    return state;
}

}  // namespace folio::Engine

/*
 * Decides afresh on each call whether a widget reacts, consulting the groups above it last.
 */
#include "engine/selectable.h"

#include "engine/canvas_group.h"
#include "engine/scene_object.h"

namespace folio::Engine {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && EffectiveGroupState(sceneObject()).interactable;
}

}  // namespace folio::Engine

/*
 * Walks the world in drawing order and overwrites the candidate at each hit, so the last one drawn
 * wins and no hit gives null.
 */
#include "engine/raycast.h"

#include "engine/draw_order.h"
#include "engine/graphic.h"

namespace folio::Engine {

SceneObject* RaycastFrontMost(const World& world, Vec2 screenPosition) {
    SceneObject* best = nullptr;
    ForEachInDrawOrder(world, [&](SceneObject& object, const GroupState& state) {
        if (!state.blocksRaycasts || !object.HasRole(SceneObject::HAS_GRAPHIC)) {
            return;
        }
        bool target = false;
        object.ForEachComponent<Graphic>([&](const Graphic& g) { target = target || (g.enabled() && g.raycastTarget); });
        // The point test comes last because it builds and inverts the map through all parents.
        if (target && object.rectTransform().ContainsWorldPoint(screenPosition)) {
            best = &object;
        }
    });
    return best;
}

}  // namespace folio::Engine

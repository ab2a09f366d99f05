#include "engine/raycast.h"

#include "engine/canvas_group.h"
#include "engine/graphic.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace folio::Engine {
namespace {

// Depth first in drawing order, carrying down whether the groups above still block raycasts,
// so that each object is looked at once.
void Visit(SceneObject& object, bool groupsBlock, Vec2 point, SceneObject*& best) {
    if (!object.activeInHierarchy()) {
        return;
    }
    bool blocks = groupsBlock;
    bool ignoreParents = false;
    bool groupBlocks = true;
    if (object.HasRole(SceneObject::HAS_CANVAS_GROUP)) {
        object.ForEachComponent<CanvasGroup>([&](const CanvasGroup& group) {
            if (group.enabled()) {
                groupBlocks = groupBlocks && group.blocksRaycasts();
                ignoreParents = ignoreParents || group.ignoreParentGroups();
            }
        });
    }
    blocks = (ignoreParents ? true : blocks) && groupBlocks;
    if (blocks && object.HasRole(SceneObject::HAS_GRAPHIC)) {
        bool target = false;
        object.ForEachComponent<Graphic>([&](const Graphic& g) { target = target || (g.enabled() && g.raycastTarget); });
        if (target && object.rectTransform().ContainsWorldPoint(point)) {
            best = &object;
        }
    }
    for (size_t i = 0; i < object.childCount(); ++i) {
        Visit(object.GetChild(i), blocks, point, best);
    }
}

}  // namespace

SceneObject* RaycastFrontMost(const World& world, Vec2 screenPosition) {
    SceneObject* best = nullptr;
    for (size_t s = 0; s < world.sceneCount(); ++s) {
        Scene& scene = world.GetScene(s);
        for (size_t r = 0; r < scene.rootCount(); ++r) {
            Visit(scene.GetRoot(r), true, screenPosition, best);
        }
    }
    return best;
}

}  // namespace folio::Engine

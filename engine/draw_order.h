#pragma once
// The interface in drawing order: scenes in load order, each tree depth first, a parent before
// its children and earlier siblings before later ones (so later ones are in front). Only
// active objects are visited, each with what its control groups allow (the alpha to draw with,
// whether it takes input). The renderer draws in this order; hit testing looks for the last hit.
// Children of a scroll view's content wholly outside its viewport are passed over.

#include "engine/canvas_group.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/scroll_rect.h"
#include "engine/world.h"

namespace folio::Engine {

namespace detail {
template <class F>
void VisitInDrawOrder(SceneObject& object, GroupState inherited, F& f, const ScrollRect* scroll) {
    if (!object.activeInHierarchy()) {
        return;
    }
    const GroupState state = ApplyGroups(inherited, object);
    f(object, state);
    const ScrollRect* inner = ScrollCulling::Enter(object, scroll);
    ScrollCulling culling;
    const bool culls = culling.Begin(object, inner);
    for (size_t i = 0; i < object.childCount(); ++i) {
        SceneObject& child = object.GetChild(i);
        if (!culls || !culling.Outside(child)) {
            VisitInDrawOrder(child, state, f, inner);
        }
    }
}
}  // namespace detail

// Calls f(SceneObject&, const GroupState&). `f` must not add, remove or reorder objects.
template <class F>
void ForEachInDrawOrder(const World& world, F&& f) {
    for (size_t s = 0; s < world.sceneCount(); ++s) {
        Scene& scene = world.GetScene(s);
        for (size_t r = 0; r < scene.rootCount(); ++r) {
            detail::VisitInDrawOrder(scene.GetRoot(r), GroupState{}, f, nullptr);
        }
    }
}

}  // namespace folio::Engine

/*
 * Owns a scene's root objects and, when the scene goes, takes each root's tree through disabling,
 * notifying and freeing, in that order.
 */
#include "engine/scene.h"

#include "engine/scene_object.h"

namespace folio::Engine {

Scene::Scene(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

Scene::~Scene() {
    while (!roots_.empty()) {
        SceneObject& root = *roots_.back();
        // Both passes run over the whole tree before any of it is freed, so callbacks still find
        // parents, siblings and other components allocated.
        root.DisableForDestroy();
        root.NotifyDestroy();
        // A callback may have added roots: free exactly this one.
        for (size_t i = roots_.size(); i-- > 0;) {
            if (roots_[i].get() == &root) {
                roots_.erase(roots_.begin() + static_cast<ptrdiff_t>(i));
                break;
            }
        }
    }
}

SceneObject& Scene::CreateObject(std::string name) {
    roots_.push_back(std::make_unique<SceneObject>(*world_, *this, std::move(name)));
    return *roots_.back();
}

SceneObject* Scene::FindRoot(std::string_view name) const {
    for (const auto& r : roots_) {
        if (r->name() == name) {
            return r.get();
        }
    }
    return nullptr;
}

}  // namespace folio::Engine

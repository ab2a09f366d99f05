/*
 * Keeps idle scene objects in one stack per template, keyed by the template's address. Release
 * pushes and Get pops, while PooledObject carries the pool, the template and the inPool_ flag that
 * let a plain disable turn into a Release. Idle entries hold a weak token beside the raw pointer,
 * because an object can be destroyed while it waits.
 */
#include "loading/pool.h"

#include <algorithm>

#include "engine/object_template.h"
#include "engine/scene.h"
#include "engine/scene_object.h"

namespace folio::Loading {

Engine::SceneObject& Pool::Get(const Engine::ObjectTemplate& objectTemplate) {
    Engine::SceneObject* object = nullptr;
    auto& stack = objects_[&objectTemplate];
    // Dead entries are thrown away on the way to a usable one. The token is tested before the
    // pointer is followed.
    while (!stack.empty() && object == nullptr) {
        Idle idle = stack.back();
        stack.pop_back();
        if (!idle.alive.expired() && !idle.object->isDestroying()) {
            object = idle.object;
        }
    }
    if (object != nullptr) {
        object->SetParent(nullptr);
    } else {
        object = &objectTemplate.Instantiate(sceneObject().scene());
    }
    // Stamped on every hand-out; clearing inPool_ is what lets the next disable release the object
    // again.
    if (auto* pooled = object->GetComponent<PooledObject>()) {
        pooled->template_ = &objectTemplate;
        pooled->pool_ = this;
        pooled->poolAlive_ = LivenessToken();
        pooled->inPool_ = false;
    }
    return *object;
}

void Pool::Release(const Engine::ObjectTemplate& objectTemplate, Engine::SceneObject& object) {
    auto& stack = objects_[&objectTemplate];
    auto* pooled = object.GetComponent<PooledObject>();
    // The flag answers at once; an object without the component is looked up in this template's
    // stack.
    if (pooled != nullptr ? pooled->inPool_
                          : std::any_of(stack.begin(), stack.end(), [&](const Idle& i) { return i.object == &object; })) {
        return;
    }
    if (pooled != nullptr) {
        // Set first: deactivating disables the PooledObject, which must not release it again.
        pooled->inPool_ = true;
        pooled->template_ = &objectTemplate;
        pooled->pool_ = this;
        pooled->poolAlive_ = LivenessToken();
    }
    object.SetActive(false);
    object.SetParent(&sceneObject());
    stack.push_back({&object, object.LivenessToken()});
}

// Entries whose object has died stay stacked until Get meets them, so they are left out: three
// entries with one dead count as 2.
size_t Pool::idleCount(const Engine::ObjectTemplate& objectTemplate) const {
    auto it = objects_.find(&objectTemplate);
    if (it == objects_.end()) {
        return 0;
    }
    return static_cast<size_t>(std::count_if(it->second.begin(), it->second.end(),
                                             [](const Idle& i) { return !i.alive.expired(); }));
}

void PooledObject::OnDisable() {
    if (inPool_ || pool_ == nullptr || poolAlive_.expired() || template_ == nullptr || sceneObject().isDestroying()) {
        return;
    }
    pool_->Release(*template_, sceneObject());
}

}  // namespace folio::Loading


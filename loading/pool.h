#pragma once
// Recycles scene objects made from templates (the flying resource icons). Get hands out the
// most recently released idle object of a template, or makes a new one; Release deactivates an
// object and keeps it under the pool. An object with a PooledObject returns to its pool by
// itself whenever it is disabled.

#include <map>
#include <memory>
#include <vector>

#include "engine/component.h"

namespace folio::Engine {
class ObjectTemplate;
class SceneObject;
}  // namespace folio::Engine

namespace folio::Loading {

class Pool : public Engine::Component {
public:
    Pool() : Engine::Component(Engine::Tick::None) {}

    // The object comes without a parent, inactive or as the template made it; the caller
    // activates it.
    Engine::SceneObject& Get(const Engine::ObjectTemplate& objectTemplate);
    // An object already idle in the pool is not pushed again.
    void Release(const Engine::ObjectTemplate& objectTemplate, Engine::SceneObject& object);

    size_t idleCount(const Engine::ObjectTemplate& objectTemplate) const;

private:
    struct Idle {
        Engine::SceneObject* object;
        std::weak_ptr<const void> alive;
    };
    std::map<const Engine::ObjectTemplate*, std::vector<Idle>> objects_;
};

// Marks an object as the pool's: disabling it releases it under its template.
class PooledObject : public Engine::Component {
public:
    PooledObject() : Engine::Component(Engine::Tick::None) {}

    const Engine::ObjectTemplate* objectTemplate() const { return template_; }
    bool inPool() const { return inPool_; }

protected:
    void OnDisable() override;

private:
    friend class Pool;
    const Engine::ObjectTemplate* template_ = nullptr;
    Pool* pool_ = nullptr;
    std::weak_ptr<const void> poolAlive_;
    bool inPool_ = false;
};

}  // namespace folio::Loading

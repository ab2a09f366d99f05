#pragma once
// A scene: a named set of root objects, loaded and unloaded as a whole. Scenes are drawn by
// their draw layer (lower first) and, within a layer, in the order they were loaded, so the
// last one of the highest layer is in front.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace folio::Engine {

class SceneObject;
class World;

class Scene {
public:
    Scene(World& world, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    World& world() const { return *world_; }
    // 0 unless the world was told otherwise (World::SetDrawLayer).
    int drawLayer() const { return drawLayer_; }

    SceneObject& CreateObject(std::string name);
    size_t rootCount() const { return roots_.size(); }
    SceneObject& GetRoot(size_t index) const { return *roots_[index]; }
    SceneObject* FindRoot(std::string_view name) const;

private:
    friend class SceneObject;
    friend class World;
    World* world_;
    std::string name_;
    int drawLayer_ = 0;
    // The world's count of scenes made when this one was.
    uint64_t loadOrder_ = 0;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace folio::Engine

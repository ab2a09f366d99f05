#pragma once
// The live scenes driven by one frame loop. The world plugs itself into the loop's phases:
// component Update (Components), routines (Routines), AnimationUpdate (Animation), LayoutUpdate
// (Layout, parents before children) and deferred destruction at the end of the frame. The
// per-frame lists hold only the components that asked for a tick, so idle objects cost nothing.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/event.h"
#include "engine/routine.h"

namespace folio::Engine {

class Component;
class FrameLoop;
class ITextLayout;
class Scene;
class SceneObject;

class World {
public:
    explicit World(FrameLoop& loop);
    // Destroys every scene at once (OnDisable, then OnDestroy, for every component).
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    FrameLoop& loop() const { return *loop_; }
    RoutineRunner& routines() { return routines_; }
    float deltaTime() const;
    uint64_t frame() const;

    // The text measurement the labels use (not owned; none measures every text as empty).
    const ITextLayout* textLayout() const { return textLayout_; }
    void SetTextLayout(const ITextLayout* layout) { textLayout_ = layout; }

    // A new scene on draw layer 0: in front of the scenes of layers up to 0, behind higher ones.
    Scene& CreateScene(std::string name);
    // Moves the scene to `layer`: it draws (and is hit by pointers) over every scene of a lower
    // layer; scenes keep their load order within a layer. Scene indices change accordingly.
    void SetDrawLayer(Scene& scene, int layer);
    // The scene's objects are destroyed at the end of the frame, then the scene goes.
    void UnloadScene(Scene& scene);
    size_t sceneCount() const { return scenes_.size(); }
    Scene& GetScene(size_t index) const { return *scenes_[index]; }
    Scene* FindScene(std::string_view name) const;
    bool IsUnloading(const Scene& scene) const;

    // The parts of a frame, run by the frame loop hooks (tests may call them directly).
    void RunUpdate(float dt);
    void RunRoutines(float dt);
    void RunAnimation(float dt);
    void RunLayout();
    void FlushDestroyed();

private:
    friend class Component;
    friend class SceneObject;

    struct TickList {
        std::vector<Component*> items;
        bool hasHoles = false;
        int walking = 0;
    };
    enum { UPDATE_LIST = 0, ANIMATION_LIST = 1, LAYOUT_LIST = 2 };

    void AddTicks(Component& component);
    void RemoveTicks(Component& component);
    void CompactList(int list);
    template <class F>
    void Walk(int list, F&& call);
    void QueueDestroy(SceneObject& object);
    static void TearDown(SceneObject& object);

    FrameLoop* loop_;
    const ITextLayout* textLayout_ = nullptr;
    std::vector<folio::EventHandle> hooks_;
    RoutineRunner routines_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    uint64_t scenesMade_ = 0;
    std::vector<const Scene*> unloading_;
    std::array<TickList, 3> lists_;
    std::vector<SceneObject*> pendingDestroy_;
    std::vector<SceneObject*> destroyBatch_;
    std::vector<Component*> layoutOrder_;
};

}  // namespace folio::Engine

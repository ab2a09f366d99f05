#pragma once
// Scenes by name: the application registers a builder per scene (its set-up code); loading
// adds the scene to the ones already loaded. A load completes in the UpdateManager phase of the
// next frame, so the caller can show its progress handle and a loading screen first.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/event.h"

namespace folio::Engine {

class FrameLoop;
class Scene;
class World;

class SceneLoadOperation {
public:
    // 0 until the scene is built, then 1 (also when it failed).
    float progress() const { return done_ ? 1.0f : 0.0f; }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    // Fired once, when done.
    folio::Event<> completed;

private:
    friend class SceneManager;
    std::string name_;
    bool done_ = false;
    bool failed_ = false;
};

// The unload of one scene: done once the world has let the scene's objects go (in the
// UpdateManager phase of the frame after the one the unload was asked in, or later).
class SceneUnloadOperation {
public:
    float progress() const { return done_ ? 1.0f : 0.0f; }
    bool isDone() const { return done_; }

private:
    friend class SceneManager;
    const Scene* scene_ = nullptr;
    bool done_ = false;
};

// Lives inside the lifetime of its world and frame loop.
class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    SceneManager(World& world, FrameLoop& loop);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    void Register(std::string name, Builder builder);
    // An unknown name, or a builder that throws, fails the operation (and logs why).
    std::shared_ptr<SceneLoadOperation> LoadSceneAdditive(std::string name);
    // Its objects go at the end of the frame. False when no such scene is loaded.
    bool UnloadScene(std::string_view name);
    // The same with a handle that tells when the scene is gone; none when no such scene is loaded.
    std::shared_ptr<SceneUnloadOperation> UnloadSceneAsync(std::string_view name);
    std::vector<std::string> loadedScenes() const;
    Scene* GetScene(std::string_view name) const;

private:
    void Complete();
    const Builder* FindBuilder(std::string_view name) const;

    World* world_;
    FrameLoop* loop_;
    folio::EventHandle hook_ = 0;
    std::vector<std::pair<std::string, Builder>> builders_;
    std::vector<std::shared_ptr<SceneLoadOperation>> pending_;
    std::vector<std::shared_ptr<SceneUnloadOperation>> unloading_;
};

}  // namespace folio::Engine

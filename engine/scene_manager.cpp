/*
 * Turns load and unload requests made by scene name into calls on the world, and finishes their
 * handles from a frame hook. Requests wait in pending_ and unloading_ until Complete() runs in the
 * UpdateManager phase, which settles unloads before it builds new scenes. The handles are shared,
 * so a caller may drop its copy while the request is still queued.
 */
#include "engine/scene_manager.h"

#include "core/log.h"
#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/world.h"

namespace folio::Engine {

SceneManager::SceneManager(World& world, FrameLoop& loop) : world_(&world), loop_(&loop) {
    hook_ = loop.AddHook(FramePhase::UpdateManager, [this](float) { Complete(); });
}

// The hook captures this, so it must be gone before the manager is.
SceneManager::~SceneManager() { loop_->RemoveHook(hook_); }

void SceneManager::Register(std::string name, Builder builder) {
    for (auto& [known, b] : builders_) {
        if (known == name) {
            // A known name gets the new builder in place, so each name keeps a single entry.
            b = std::move(builder);
            return;
        }
    }
    builders_.emplace_back(std::move(name), std::move(builder));
}

const SceneManager::Builder* SceneManager::FindBuilder(std::string_view name) const {
    for (const auto& [known, b] : builders_) {
        if (known == name) {
            return &b;
        }
    }
    return nullptr;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAdditive(std::string name) {
    auto operation = std::make_shared<SceneLoadOperation>();
    operation->name_ = std::move(name);
    pending_.push_back(operation);
    return operation;
}

void SceneManager::Complete() {
    // Unloads first: a scene built below may take the address of one that went.
    std::erase_if(unloading_, [this](const std::shared_ptr<SceneUnloadOperation>& operation) {
        bool present = false;
        for (size_t i = 0; i < world_->sceneCount() && !present; ++i) {
            const Scene& scene = world_->GetScene(i);
            // The stored address is only compared, as the scene behind it may already be freed. A
            // scene at the same address that is not unloading counts as a new one, so the
            // operation is done.
            present = &scene == operation->scene_ && world_->IsUnloading(scene);
        }
        operation->done_ = !present;
        return operation->done_;
    });
    // Loads asked for during this completion wait for the next frame.
    std::vector<std::shared_ptr<SceneLoadOperation>> due;
    due.swap(pending_);
    for (auto& operation : due) {
        const Builder* builder = FindBuilder(operation->name_);
        if (builder == nullptr) {
            Log::Error("SceneManager: no scene named '" + operation->name_ + "' is registered");
            operation->failed_ = true;
        } else {
            Scene& scene = world_->CreateScene(operation->name_);
            try {
                (*builder)(scene);
            } catch (...) {
                Log::Exception(std::current_exception());
                operation->failed_ = true;
                // Objects the builder made before it threw are already in the world, so the
                // partial scene is unloaded again.
                world_->UnloadScene(scene);
            }
        }
        // Failed loads get here too. The flag goes up before the event so that listeners already
        // see isDone() as true.
        operation->done_ = true;
        operation->completed.InvokeOnce();
    }
}

bool SceneManager::UnloadScene(std::string_view name) {
    Scene* scene = world_->FindScene(name);
    if (scene == nullptr) {
        return false;
    }
    world_->UnloadScene(*scene);
    return true;
}

std::shared_ptr<SceneUnloadOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
    Scene* scene = world_->FindScene(name);
    if (scene == nullptr) {
        return nullptr;
    }
    auto operation = std::make_shared<SceneUnloadOperation>();
    operation->scene_ = scene;
    unloading_.push_back(operation);
    world_->UnloadScene(*scene);
    return operation;
}

std::vector<std::string> SceneManager::loadedScenes() const {
    std::vector<std::string> names;
    for (size_t i = 0; i < world_->sceneCount(); ++i) {
        const Scene& scene = world_->GetScene(i);
        if (!world_->IsUnloading(scene)) {
            names.push_back(scene.name());
        }
    }
    return names;
}

Scene* SceneManager::GetScene(std::string_view name) const { return world_->FindScene(name); }

}  // namespace folio::Engine

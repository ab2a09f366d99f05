/*
 * Finds asset locations by short key, loads them through the catalog and gives them back on
 * unload. A load looks first among the kept assets, then among the operations in flight, and only
 * then starts a catalog operation, whose result is wrapped and kept under the key. Locations must
 * have been appended before a key can be found. Other code runs between the frames a load waits,
 * so the loading routines check the liveness token, and StartLoad also the generation, before they
 * rely on the container again.
 */
#include "loading/resources_container.h"

#include <functional>

#include "engine/scene_object.h"

namespace folio::Loading {

namespace {

std::string NotFoundMessage(std::string_view key) {
    return "Resource not found: `" + std::string(key) + "`. Possibly missing alias, or alias parameters.";
}


// Runs its action when it goes out of scope. Built by a constructor: GCC 12 destroys parts of
// an aggregate-initialised local of a coroutine twice.
class ScopeExit {
public:
    explicit ScopeExit(std::function<void()> action) : action_(std::move(action)) {}
    ~ScopeExit() { action_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    std::function<void()> action_;
};

}  // namespace

ResourceNotFound::ResourceNotFound(std::string_view key) : std::runtime_error(NotFoundMessage(key)) {}

const Platform::ResourceLocation* ResourcesContainer::Find(std::string_view key, bool prefabOnly) const {
    if (!locations_) {
        return nullptr;
    }
    // The index holds positions in locations_, negative for no match, so the list and the index
    // must change together.
    const int32_t at = prefabOnly ? index_.FirstPrefab(key) : index_.First(key);
    // The pointer goes into the vector: the next append, reset or UnloadAll may invalidate it.
    return at < 0 ? nullptr : &(*locations_)[static_cast<size_t>(at)];
}

void ResourcesContainer::ResetLocations() {
    // Leaves an empty list rather than none, which callers of locations() can tell apart.
    locations_.emplace();
    index_.Clear();
}

void ResourcesContainer::AppendLocations(const std::vector<Platform::ResourceLocation>& more) {
    if (!locations_) {
        ResetLocations();
    }
    // With 3 locations already held, from is 3, the position of the first new one.
    const size_t from = locations_->size();
    locations_->insert(locations_->end(), more.begin(), more.end());
    index_.Add(*locations_, from);
}

Engine::Routine ResourcesContainer::LoadLocation(std::string key,
                                                 std::function<Started(const Platform::ResourceLocation&)> start,
                                                 std::function<std::unique_ptr<IResource>(const Started&)> keep) {
    // Plain function choosing one of two straight coroutines: GCC 12 mishandles temporaries of
    // a co_await inside a branch.
    if (loaded_.contains(key)) {
        return {};
    }
    auto running = inFlight_.find(key);
    if (running != inFlight_.end()) {
        return WaitForLoad(std::move(key), running->second);
    }
    return StartLoad(std::move(key), std::move(start), std::move(keep));
}

Engine::Routine ResourcesContainer::WaitForLoad(std::string key, Started first) {
    const std::weak_ptr<const void> alive = LivenessToken();
    // The token comes first, since inFlight_ is gone with the container. Comparing operations
    // keeps this from waiting on a later load of the same key. A failed first load ends the wait
    // without an error, so callers check with Get.
    while (!alive.expired()) {
        auto it = inFlight_.find(key);
        if (it == inFlight_.end() || it->second != first) {
            break;
        }
        co_await Engine::NextFrame();
    }
}

Engine::Routine ResourcesContainer::StartLoad(std::string key,
                                              std::function<Started(const Platform::ResourceLocation&)> start,
                                              std::function<std::unique_ptr<IResource>(const Started&)> keep) {
    const Platform::ResourceLocation* location = Find(key, false);
    if (location == nullptr) {
        throw ResourceNotFound(key);
    }
    const std::weak_ptr<const void> alive = LivenessToken();
    // The location is used before the first wait only; the list may change after that.
    const Started operation = start(*location);
    inFlight_[key] = operation;
    // Whatever ends this routine (the load, or its owner stopping it), the key is free again.
    const ScopeExit freeKey([this, alive, &key, operation] {
        if (alive.expired()) {
            return;
        }
        // Erases the entry only if it is still this load's own. The reference to key holds because
        // parameters outlive the coroutine's locals.
        auto it = inFlight_.find(key);
        if (it != inFlight_.end() && it->second == operation) {
            inFlight_.erase(it);
        }
    });
    const uint64_t generation = generation_;
    while (!operation->isDone) {
        co_await Engine::NextFrame();
    }
    if (operation->status != Platform::AsyncOperationStatus::Succeeded) {
        co_return;
    }
    // Wrapped before the checks, so there is something to release even when the container is gone;
    // keep holds the catalog, not the container.
    std::unique_ptr<IResource> resource = keep(operation);
    if (alive.expired() || generation != generation_) {
        // Unloaded (or gone) while it loaded: the asset goes straight back.
        resource->Release();
        co_return;
    }
    loaded_[key] = std::move(resource);
}

// Each call builds a new instance and bypasses loaded_ and inFlight_. After the wait it uses only
// the operation and the callback, not the container's members.
Engine::Routine ResourcesContainer::Instantiate(std::string key, std::function<void(Engine::SceneObject&)> callback) {
    const Platform::ResourceLocation* location = Find(key, true);
    if (location == nullptr) {
        throw ResourceNotFound(key);
    }
    auto operation = catalog_.InstantiatePrefab(*location, sceneObject().scene());
    while (!operation->isDone) {
        co_await Engine::NextFrame();
    }
    if (operation->status == Platform::AsyncOperationStatus::Succeeded && operation->result != nullptr && callback) {
        callback(*operation->result);
    }
}

void ResourcesContainer::Unload(std::string_view key) {
    auto it = loaded_.find(key);
    if (it == loaded_.end()) {
        return;
    }
    // Taken out of the map before Release, so the key already counts as not loaded while that
    // runs.
    std::unique_ptr<IResource> resource = std::move(it->second);
    loaded_.erase(it);
    resource->Release();
}

void ResourcesContainer::Unload(Engine::SceneObject* instance) {
    if (instance != nullptr) {
        catalog_.ReleaseInstance(*instance);
    }
}

void ResourcesContainer::UnloadAll() {
    // A load begun at generation 4 finds 5 when it ends and releases its asset instead of keeping
    // it.
    ++generation_;
    auto loaded = std::move(loaded_);
    loaded_.clear();
    for (auto& [key, resource] : loaded) {
        resource->Release();
    }
    locations_.reset();
    index_.Clear();
    catalog_.ClearCatalogs();
}

}  // namespace folio::Loading

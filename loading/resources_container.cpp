#include "loading/resources_container.h"

#include "engine/scene_object.h"

namespace folio::Loading {

namespace {

std::string NotFoundMessage(std::string_view key) {
    return "Resource not found: `" + std::string(key) + "`. Possibly missing alias, or alias parameters.";
}

auto IsDone(std::shared_ptr<Platform::AsyncOperation> operation) {
    return Engine::WaitUntil([operation = std::move(operation)] { return operation->isDone; });
}

}  // namespace

ResourceNotFound::ResourceNotFound(std::string_view key) : std::runtime_error(NotFoundMessage(key)) {}

const Platform::ResourceLocation* ResourcesContainer::Find(std::string_view key, bool prefabOnly) const {
    if (!locations_) {
        return nullptr;
    }
    const int32_t at = prefabOnly ? index_.FirstPrefab(key) : index_.First(key);
    return at < 0 ? nullptr : &(*locations_)[static_cast<size_t>(at)];
}

void ResourcesContainer::ResetLocations() {
    locations_.emplace();
    index_.Clear();
}

void ResourcesContainer::AppendLocations(const std::vector<Platform::ResourceLocation>& more) {
    if (!locations_) {
        ResetLocations();
    }
    const size_t from = locations_->size();
    locations_->insert(locations_->end(), more.begin(), more.end());
    index_.Add(*locations_, from);
}

Engine::Routine ResourcesContainer::LoadLocation(std::string key,
                                                 std::function<Started(const Platform::ResourceLocation&)> start,
                                                 std::function<std::unique_ptr<IResource>(const Started&)> keep) {
    if (loaded_.contains(key)) {
        co_return;
    }
    const std::weak_ptr<const void> alive = LivenessToken();
    if (auto running = inFlight_.find(key); running != inFlight_.end()) {
        const Started first = running->second;
        co_await Engine::WaitUntil([this, alive, &key, first] {
            if (alive.expired()) {
                return true;
            }
            auto it = inFlight_.find(key);
            return it == inFlight_.end() || it->second != first;
        });
        co_return;
    }
    const Platform::ResourceLocation* location = Find(key, false);
    if (location == nullptr) {
        throw ResourceNotFound(key);
    }
    const Started operation = start(*location);
    inFlight_[key] = operation;
    // Whatever ends this routine (the load, or its owner stopping it), the key is free again.
    struct InFlightGuard {
        ResourcesContainer* self;
        std::weak_ptr<const void> alive;
        const std::string& key;
        Started operation;
        ~InFlightGuard() {
            if (alive.expired()) {
                return;
            }
            auto it = self->inFlight_.find(key);
            if (it != self->inFlight_.end() && it->second == operation) {
                self->inFlight_.erase(it);
            }
        }
    } guard{this, alive, key, operation};
    const uint64_t generation = generation_;
    co_await IsDone(operation);
    if (operation->status != Platform::AsyncOperationStatus::Succeeded) {
        co_return;
    }
    std::unique_ptr<IResource> resource = keep(operation);
    if (alive.expired() || generation != generation_) {
        // Unloaded (or gone) while it loaded: the asset goes straight back.
        resource->Release();
        co_return;
    }
    loaded_[key] = std::move(resource);
}

Engine::Routine ResourcesContainer::Instantiate(std::string key, std::function<void(Engine::SceneObject&)> callback) {
    const Platform::ResourceLocation* location = Find(key, true);
    if (location == nullptr) {
        throw ResourceNotFound(key);
    }
    auto operation = catalog_.InstantiatePrefab(*location, sceneObject().scene());
    co_await IsDone(operation);
    if (operation->status == Platform::AsyncOperationStatus::Succeeded && operation->result != nullptr && callback) {
        callback(*operation->result);
    }
}

void ResourcesContainer::Unload(std::string_view key) {
    auto it = loaded_.find(key);
    if (it == loaded_.end()) {
        return;
    }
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

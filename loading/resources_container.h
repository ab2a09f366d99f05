#pragma once
// A chapter's assets by short key. The locations collected by the last download are looked up
// by key: the first location whose address ends with "/" + key. Loaded assets are kept under
// the key they were asked for until Unload(key) or UnloadAll(). The lookups, loads and
// instantiations run as routines of whichever component awaits or starts them.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/routine.h"
#include "loading/location_index.h"
#include "platform/assets/asset_catalog.h"

namespace folio::Engine {
class SceneObject;
}

namespace folio::Loading {

// "Resource not found: `KEY`. Possibly missing alias, or alias parameters."
class ResourceNotFound : public std::runtime_error {
public:
    explicit ResourceNotFound(std::string_view key);
};

class ResourcesContainer : public Engine::Component {
public:
    class IResource {
    public:
        virtual ~IResource() = default;
        virtual void Release() = 0;
    };

    template <class T>
    class Resource final : public IResource {
    public:
        Resource(Platform::IAssetCatalog& catalog, std::shared_ptr<const T> loaded)
            : value(std::move(loaded)), catalog_(&catalog) {}
        // Hands the value back to the catalog (once).
        void Release() override {
            if (value) {
                catalog_->Release(value);
                value = nullptr;
            }
        }
        std::shared_ptr<const T> value;

    private:
        Platform::IAssetCatalog* catalog_;
    };

    // The catalog outlives the container.
    explicit ResourcesContainer(Platform::IAssetCatalog& catalog) : Engine::Component(Engine::Tick::None), catalog_(catalog) {}

    bool Contains(std::string_view key) const { return Find(key, false) != nullptr; }
    // Builds the first prefab location of the key as a root of this container's scene and calls
    // back with it; ends with ResourceNotFound when there is none, and quietly when the build
    // fails.
    Engine::Routine Instantiate(std::string key, std::function<void(Engine::SceneObject&)> callback);
    // Loads the first location of the key (any type) as a T (Engine::Sprite, Engine::AudioClip
    // or Engine::Prefab). A key loaded or loading already is loaded once; the second load ends
    // when the first does.
    template <class T>
    Engine::Routine Load(std::string key);
    // The asset kept under the key, or null when it is not loaded (or is of another type).
    template <class T>
    std::shared_ptr<const T> Get(std::string_view key) const;
    // Releases the asset kept under the key; keys not loaded are ignored.
    void Unload(std::string_view key);
    // Hands an object made by Instantiate back; null is ignored.
    void Unload(Engine::SceneObject* instance);
    // Releases every loaded asset, drops the locations and every catalog of the service.
    void UnloadAll();

    // None until a download collected them, and again after UnloadAll.
    const std::optional<std::vector<Platform::ResourceLocation>>& locations() const { return locations_; }
    // The first location for the key (of the prefab type when asked), or null.
    const Platform::ResourceLocation* Find(std::string_view key, bool prefabOnly) const;

protected:
    void ResetLocations();
    void AppendLocations(const std::vector<Platform::ResourceLocation>& more);
    Platform::IAssetCatalog& catalog() const { return catalog_; }

private:
    using Started = std::shared_ptr<Platform::AsyncOperation>;
    Engine::Routine LoadLocation(std::string key, std::function<Started(const Platform::ResourceLocation&)> start,
                                 std::function<std::unique_ptr<IResource>(const Started&)> keep);
    Engine::Routine WaitForLoad(std::string key, Started first);
    Engine::Routine StartLoad(std::string key, std::function<Started(const Platform::ResourceLocation&)> start,
                              std::function<std::unique_ptr<IResource>(const Started&)> keep);

    Platform::IAssetCatalog& catalog_;
    std::optional<std::vector<Platform::ResourceLocation>> locations_;
    LocationIndex index_;
    std::map<std::string, std::unique_ptr<IResource>, std::less<>> loaded_;
    // Loads in flight by key: a second Load of the key waits for the first.
    std::map<std::string, Started, std::less<>> inFlight_;
    // Moves on at UnloadAll, so loads that end afterwards give their asset back.
    uint64_t generation_ = 0;
};

template <class T>
struct AssetLoad;

template <>
struct AssetLoad<Engine::Sprite> {
    static auto Start(Platform::IAssetCatalog& c, const Platform::ResourceLocation& l) { return c.LoadSprite(l); }
};
template <>
struct AssetLoad<Engine::AudioClip> {
    static auto Start(Platform::IAssetCatalog& c, const Platform::ResourceLocation& l) { return c.LoadAudioClip(l); }
};
template <>
struct AssetLoad<Engine::Prefab> {
    static auto Start(Platform::IAssetCatalog& c, const Platform::ResourceLocation& l) { return c.LoadPrefab(l); }
};

template <class T>
Engine::Routine ResourcesContainer::Load(std::string key) {
    Platform::IAssetCatalog* catalog = &catalog_;
    using Operation = Platform::AsyncOperationOf<std::shared_ptr<const T>>;
    return LoadLocation(
        std::move(key),
        [catalog](const Platform::ResourceLocation& location) -> Started {
            return AssetLoad<T>::Start(*catalog, location);
        },
        [catalog](const Started& done) -> std::unique_ptr<IResource> {
            return std::make_unique<Resource<T>>(*catalog, static_cast<const Operation&>(*done).result);
        });
}

template <class T>
std::shared_ptr<const T> ResourcesContainer::Get(std::string_view key) const {
    auto it = loaded_.find(key);
    if (it == loaded_.end()) {
        return nullptr;
    }
    const auto* resource = dynamic_cast<const Resource<T>*>(it->second.get());
    return resource == nullptr ? nullptr : resource->value;
}

}  // namespace folio::Loading

#pragma once
// The asset catalog service the system code talks to. A content catalog names packs and the
// assets inside them, each asset with an address ("label/path") and a type; the service loads
// catalogs, downloads a label's packs into its cache, lists a label's locations, and loads
// assets or builds scene objects from them. Every long step is an operation: poll `isDone`,
// read `percentComplete` for a progress bar, then `status` (and `error` when it failed).
//
// Holding: an asset handed out stays valid while anyone holds it; `Release` drops only the
// catalog's own hold (one per successful load). Main thread only; completions happen in
// `Poll()` (or in the HTTP client's poll) on that thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace folio::Engine {
struct AudioClip;
class Prefab;
class Scene;
class SceneObject;
struct Sprite;
}  // namespace folio::Engine

namespace folio::Platform {

enum class AsyncOperationStatus : int32_t { None = 0, Succeeded = 1, Failed = 2 };

struct AsyncOperation {
    bool isDone = false;
    // 0 to 1; 1 once done.
    float percentComplete = 0;
    AsyncOperationStatus status = AsyncOperationStatus::None;
    // Why it failed, naming the catalog, pack or entry.
    std::string error;
};

template <class T>
struct AsyncOperationOf : AsyncOperation {
    T result{};
};

enum class AssetType : int32_t { Sprite = 0, Audio = 1, Prefab = 2 };

std::string_view AssetTypeName(AssetType type);

// One asset of a registered catalog. `primaryKey` is the address.
struct ResourceLocation {
    std::string primaryKey;
    AssetType resourceType = AssetType::Sprite;
    // Which registered catalog and asset it is; meaningful to the service that listed it.
    uint32_t catalog = 0;
    uint32_t asset = 0;
};

using SpriteRef = std::shared_ptr<const Engine::Sprite>;
using AudioClipRef = std::shared_ptr<const Engine::AudioClip>;
using PrefabRef = std::shared_ptr<const Engine::Prefab>;

class IAssetCatalog {
public:
    virtual ~IAssetCatalog() = default;

    // Fetches and reads a catalog; its result is a catalog id to register.
    virtual std::shared_ptr<AsyncOperationOf<uint32_t>> LoadContentCatalog(std::string_view url) = 0;
    // Makes a loaded catalog's labels and locations known.
    virtual void RegisterCatalog(uint32_t catalogId) = 0;
    // Fetches every pack of the label that is not in the cache yet (checked and installed
    // whole). The operation stays until it is released.
    virtual std::shared_ptr<AsyncOperation> DownloadDependencies(std::string_view label) = 0;
    virtual void ReleaseOperation(const std::shared_ptr<AsyncOperation>& operation) = 0;
    // The label's locations in catalog order, the registered catalogs one after the other.
    virtual std::shared_ptr<AsyncOperationOf<std::vector<ResourceLocation>>> LoadResourceLocations(
        std::string_view label) = 0;

    // Loading from a location of the matching type; a pack not in the cache yet is fetched
    // first. Another type fails.
    virtual std::shared_ptr<AsyncOperationOf<SpriteRef>> LoadSprite(const ResourceLocation& location) = 0;
    virtual std::shared_ptr<AsyncOperationOf<AudioClipRef>> LoadAudioClip(const ResourceLocation& location) = 0;
    virtual std::shared_ptr<AsyncOperationOf<PrefabRef>> LoadPrefab(const ResourceLocation& location) = 0;
    // Builds the prefab as a new root of `scene`, tracked until ReleaseInstance; fails when the
    // scene was unloaded before the pack arrived.
    virtual std::shared_ptr<AsyncOperationOf<Engine::SceneObject*>> InstantiatePrefab(
        const ResourceLocation& location, Engine::Scene& scene) = 0;

    // Drops the catalog's hold taken by one successful load of this asset.
    virtual void Release(const std::shared_ptr<const void>& asset) = 0;
    // Destroys an object made by InstantiatePrefab; false for objects it did not make.
    virtual bool ReleaseInstance(Engine::SceneObject& instance) = 0;
    // Forgets every registered catalog (their locations no longer load).
    virtual void ClearCatalogs() = 0;
    // Removes every cached pack file not in use.
    virtual std::shared_ptr<AsyncOperation> ClearCache() = 0;

    // Moves transfers and loads forward; called once per frame.
    virtual void Poll() = 0;
};

}  // namespace folio::Platform

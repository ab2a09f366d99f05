#pragma once
// IAssetCatalog on catalog.json files and zip packs (libzip). Packs live in
// "<cache>/packs/<file>": a pack is fetched from beside its catalog, checked in memory (its
// declared size and SHA-256, libzip's consistency check, entry names and limits) and only
// then written (a temporary file renamed into place), so nothing half-installed is ever read.
// A cached pack is checked the same way the first time a run uses it; a damaged one is
// fetched again. Decoded pictures, sounds and prefabs are shared: one copy per pack entry
// while anyone holds it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/asset_catalog.h"
#include "platform/assets/catalog_file.h"

namespace folio::Engine {
class PrefabRegistry;
}

namespace folio::Platform {

class IHttpClient;
class IHttpRequest;
class IPictureDecoder;
class ISoundDecoder;
class PackFile;

class ZipAssetCatalog final : public IAssetCatalog {
public:
    struct Services {
        IHttpClient& http;
        const IPictureDecoder& pictures;
        const ISoundDecoder& sounds;
        // Readers of every component a prefab may hold; outlives the catalog.
        const Engine::PrefabRegistry& prefabs;
        std::filesystem::path cacheDirectory;
    };

    explicit ZipAssetCatalog(Services services);
    ~ZipAssetCatalog() override;
    ZipAssetCatalog(const ZipAssetCatalog&) = delete;
    ZipAssetCatalog& operator=(const ZipAssetCatalog&) = delete;

    std::shared_ptr<AsyncOperationOf<uint32_t>> LoadContentCatalog(std::string_view url) override;
    void RegisterCatalog(uint32_t catalogId) override;
    std::shared_ptr<AsyncOperation> DownloadDependencies(std::string_view label) override;
    void ReleaseOperation(const std::shared_ptr<AsyncOperation>& operation) override;
    std::shared_ptr<AsyncOperationOf<std::vector<ResourceLocation>>> LoadResourceLocations(std::string_view label) override;
    std::shared_ptr<AsyncOperationOf<SpriteRef>> LoadSprite(const ResourceLocation& location) override;
    std::shared_ptr<AsyncOperationOf<AudioClipRef>> LoadAudioClip(const ResourceLocation& location) override;
    std::shared_ptr<AsyncOperationOf<PrefabRef>> LoadPrefab(const ResourceLocation& location) override;
    std::shared_ptr<AsyncOperationOf<Engine::SceneObject*>> InstantiatePrefab(const ResourceLocation& location,
                                                                              Engine::Scene& scene) override;
    void Release(const std::shared_ptr<const void>& asset) override;
    bool ReleaseInstance(Engine::SceneObject& instance) override;
    void ClearCatalogs() override;
    std::shared_ptr<AsyncOperation> ClearCache() override;
    void Poll() override;

    std::filesystem::path PacksDirectory() const { return services_.cacheDirectory / "packs"; }
    // Called whenever a pack came over the network and was installed (file, bytes).
    std::function<void(const std::string& file, uint64_t bytes)> onPackDownloaded;
    // Holds the catalog keeps on assets (for tests and diagnostics).
    size_t holdCount() const;
    size_t instanceCount() const { return instances_.size(); }

private:
    struct LoadedCatalog {
        std::string url;
        std::string baseUrl;
        CatalogFile file;
        bool registered = false;
    };
    struct PackState;
    using PackDone = std::function<void(const std::string* error)>;
    struct Resolved {
        const LoadedCatalog* catalog = nullptr;
        const CatalogFile::Asset* asset = nullptr;
        const CatalogFile::Pack* pack = nullptr;
        std::string error;
    };
    struct Hold {
        std::shared_ptr<const void> asset;
        int32_t count = 0;
    };
    struct Instance {
        std::weak_ptr<const void> alive;
        std::vector<std::shared_ptr<const void>> keeps;
    };
    struct Dependencies {
        std::weak_ptr<AsyncOperation> operation;
        std::vector<std::string> packs;
    };

    Resolved Resolve(const ResourceLocation& location, AssetType wanted) const;
    // Makes the pack usable, fetching it when needed; `done` may run before this returns.
    void EnsurePack(const CatalogFile::Pack& pack, const std::string& baseUrl, PackDone done);
    void FetchPack(PackState& state);
    void OnPackFetched(const std::string& file, IHttpRequest& request);
    void FinishPack(PackState& state, const std::string* error);
    const PackFile* OpenPack(const std::string& file) const;
    // The decoded asset of a pack entry, shared while anyone holds it. Raises on failure.
    std::shared_ptr<const void> Decoded(AssetType type, const std::string& packFile, const std::string& entry,
                                        const std::string& address);
    void Keep(const std::shared_ptr<const void>& asset);
    // Runs `then` once the location's pack is usable, or fails `operation`.
    void WithPack(const ResourceLocation& location, AssetType type, const std::shared_ptr<AsyncOperation>& operation,
                  std::function<void(const Resolved&)> then);
    void UpdateDependencies();

    Services services_;
    uint32_t nextCatalogId_ = 1;
    std::map<uint32_t, LoadedCatalog> catalogs_;
    std::vector<uint32_t> registered_;
    std::map<std::string, std::unique_ptr<PackState>, std::less<>> packs_;
    std::map<std::string, std::weak_ptr<const void>, std::less<>> decoded_;
    std::map<const void*, Hold> holds_;
    std::map<const Engine::SceneObject*, Instance> instances_;
    std::vector<Dependencies> dependencies_;
    std::vector<std::shared_ptr<IHttpRequest>> catalogRequests_;
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace folio::Platform

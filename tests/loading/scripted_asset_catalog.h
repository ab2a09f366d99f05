/*
 * Gives code under test asset operations that stay unfinished until a test calls Finish on the
 * pointer kept in the matching list. The caller and the list share each such operation, so
 * finishing it in one place shows in the other. Locations, sprites, clips and instances get their
 * result during the call; a catalog load leaves its result as constructed, so a test that needs an
 * id sets it first. LoadPrefab and ClearCache differ: they return operations that are already
 * finished.
 */
#pragma once
// An asset catalog service whose every operation the test finishes by hand: each call is
// recorded with its operation; labels map to locations; sprites are made per address.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/image.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "platform/assets/asset_catalog.h"

namespace folio::testing {

class ScriptedAssetCatalog final : public Platform::IAssetCatalog {
public:
    using Status = Platform::AsyncOperationStatus;

    std::shared_ptr<Platform::AsyncOperationOf<uint32_t>> LoadContentCatalog(std::string_view url) override {
        // Copies the view into a string, so the record stays readable after the caller's text is
        // gone.
        catalogUrls.emplace_back(url);
        catalogLoads.push_back(std::make_shared<Platform::AsyncOperationOf<uint32_t>>());
        return catalogLoads.back();
    }
    void RegisterCatalog(uint32_t id) override { registered.push_back(id); }
    std::shared_ptr<Platform::AsyncOperation> DownloadDependencies(std::string_view label) override {
        downloadLabels.emplace_back(label);
        downloads.push_back(std::make_shared<Platform::AsyncOperation>());
        return downloads.back();
    }
    // Counts the call and ignores the operation, which stays alive for as long as a list here
    // still holds it.
    void ReleaseOperation(const std::shared_ptr<Platform::AsyncOperation>&) override { ++releasedOperations; }
    std::shared_ptr<Platform::AsyncOperationOf<std::vector<Platform::ResourceLocation>>> LoadResourceLocations(
        std::string_view label) override {
        auto op = std::make_shared<Platform::AsyncOperationOf<std::vector<Platform::ResourceLocation>>>();
        // Copies the locations now, so labels must be filled before the query; a later change does
        // not reach this operation. An unknown label gets an empty list, because operator[] adds
        // the missing entry.
        op->result = labels[std::string(label)];
        locationQueries.push_back(op);
        return op;
    }
    std::shared_ptr<Platform::AsyncOperationOf<Platform::SpriteRef>> LoadSprite(
        const Platform::ResourceLocation& location) override {
        auto op = std::make_shared<Platform::AsyncOperationOf<Platform::SpriteRef>>();
        // For another resource type the result stays as constructed, even if the test then
        // finishes the load as succeeded.
        if (location.resourceType == Platform::AssetType::Sprite) {
            op->result = std::make_shared<Engine::Sprite>(Engine::Sprite{location.primaryKey, {1, 1}, nullptr});
        }
        spriteLoads.push_back({location.primaryKey, op});
        return op;
    }
    std::shared_ptr<Platform::AsyncOperationOf<Platform::AudioClipRef>> LoadAudioClip(
        const Platform::ResourceLocation& location) override {
        auto op = std::make_shared<Platform::AsyncOperationOf<Platform::AudioClipRef>>();
        op->result = std::make_shared<Engine::AudioClip>(Engine::AudioClip{location.primaryKey, 1, nullptr});
        clipLoads.push_back(op);
        return op;
    }
    std::shared_ptr<Platform::AsyncOperationOf<Platform::PrefabRef>> LoadPrefab(const Platform::ResourceLocation&) override {
        auto op = std::make_shared<Platform::AsyncOperationOf<Platform::PrefabRef>>();
        // Fails before returning, so the caller sees isDone at once and there is no list entry to
        // finish.
        Finish(*op, Status::Failed);
        return op;
    }
    std::shared_ptr<Platform::AsyncOperationOf<Engine::SceneObject*>> InstantiatePrefab(
        const Platform::ResourceLocation& location, Engine::Scene& scene) override {
        auto op = std::make_shared<Platform::AsyncOperationOf<Engine::SceneObject*>>();
        // The object enters the scene during the call, before the operation is done and even if
        // the test later fails it.
        op->result = &scene.CreateObject(location.primaryKey);
        instantiations.push_back(op);
        return op;
    }
    // Keeps a bare address, which does not keep the asset alive: compare it, don't read through
    // it.
    void Release(const std::shared_ptr<const void>& asset) override { released.push_back(asset.get()); }
    bool ReleaseInstance(Engine::SceneObject& instance) override {
        // For comparing only, since the object is destroyed on the next line.
        releasedInstances.push_back(&instance);
        instance.Destroy();
        return true;
    }
    void ClearCatalogs() override { ++catalogClears; }
    std::shared_ptr<Platform::AsyncOperation> ClearCache() override {
        auto op = std::make_shared<Platform::AsyncOperation>();
        Finish(*op, Status::Succeeded);
        return op;
    }
    void Poll() override {}

    // Writes isDone last, so status and error are already set when the operation reads as done.
    // Progress becomes 1 for a failure too.
    static void Finish(Platform::AsyncOperation& op, Status status, std::string error = "") {
        op.percentComplete = 1;
        op.status = status;
        op.error = std::move(error);
        op.isDone = true;
    }

    std::map<std::string, std::vector<Platform::ResourceLocation>> labels;
    std::vector<std::string> catalogUrls;
    std::vector<std::shared_ptr<Platform::AsyncOperationOf<uint32_t>>> catalogLoads;
    std::vector<uint32_t> registered;
    std::vector<std::string> downloadLabels;
    std::vector<std::shared_ptr<Platform::AsyncOperation>> downloads;
    int releasedOperations = 0;
    std::vector<std::shared_ptr<Platform::AsyncOperationOf<std::vector<Platform::ResourceLocation>>>> locationQueries;
    struct SpriteLoad {
        std::string key;
        std::shared_ptr<Platform::AsyncOperationOf<Platform::SpriteRef>> op;
    };
    std::vector<SpriteLoad> spriteLoads;
    std::vector<std::shared_ptr<Platform::AsyncOperationOf<Platform::AudioClipRef>>> clipLoads;
    std::vector<std::shared_ptr<Platform::AsyncOperationOf<Engine::SceneObject*>>> instantiations;
    std::vector<const void*> released;
    std::vector<Engine::SceneObject*> releasedInstances;
    int catalogClears = 0;
};

}  // namespace folio::testing

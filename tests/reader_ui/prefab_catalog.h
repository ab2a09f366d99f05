#pragma once
// An asset catalog service over prefabs held in memory: each address maps to prefab JSON read
// with the chapter's component readers; instantiations finish at once (or when the test lets
// them) and are tracked until they are released. A container over it holds every address as one label's locations.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/prefab.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "loading/resources_container.h"
#include "platform/assets/asset_catalog.h"
#include "reader_ui/chapter_prefabs.h"

namespace folio::testing {

class PrefabCatalog final : public Platform::IAssetCatalog {
public:
    using Status = Platform::AsyncOperationStatus;

    // Adds a prefab under the address ("novel/figures/anna_body_part").
    void Add(const std::string& address, const std::string& json) {
        prefabs_.emplace(address, Engine::Prefab::Parse(address, json, registry_));
        locations.push_back({address, Platform::AssetType::Prefab, 1, static_cast<uint32_t>(locations.size())});
    }

    std::shared_ptr<Platform::AsyncOperationOf<uint32_t>> LoadContentCatalog(std::string_view) override {
        return Done(std::make_shared<Platform::AsyncOperationOf<uint32_t>>(), Status::Failed);
    }
    void RegisterCatalog(uint32_t) override {}
    std::shared_ptr<Platform::AsyncOperation> DownloadDependencies(std::string_view) override {
        return Done(std::make_shared<Platform::AsyncOperation>(), Status::Succeeded);
    }
    void ReleaseOperation(const std::shared_ptr<Platform::AsyncOperation>&) override {}
    std::shared_ptr<Platform::AsyncOperationOf<std::vector<Platform::ResourceLocation>>> LoadResourceLocations(
        std::string_view) override {
        auto op = std::make_shared<Platform::AsyncOperationOf<std::vector<Platform::ResourceLocation>>>();
        op->result = locations;
        return Done(op, Status::Succeeded);
    }
    std::shared_ptr<Platform::AsyncOperationOf<Platform::SpriteRef>> LoadSprite(const Platform::ResourceLocation&) override {
        return Done(std::make_shared<Platform::AsyncOperationOf<Platform::SpriteRef>>(), Status::Failed);
    }
    std::shared_ptr<Platform::AsyncOperationOf<Platform::AudioClipRef>> LoadAudioClip(
        const Platform::ResourceLocation&) override {
        return Done(std::make_shared<Platform::AsyncOperationOf<Platform::AudioClipRef>>(), Status::Failed);
    }
    std::shared_ptr<Platform::AsyncOperationOf<Platform::PrefabRef>> LoadPrefab(const Platform::ResourceLocation&) override {
        return Done(std::make_shared<Platform::AsyncOperationOf<Platform::PrefabRef>>(), Status::Failed);
    }
    std::shared_ptr<Platform::AsyncOperationOf<Engine::SceneObject*>> InstantiatePrefab(
        const Platform::ResourceLocation& location, Engine::Scene& scene) override {
        auto op = std::make_shared<Platform::AsyncOperationOf<Engine::SceneObject*>>();
        auto it = prefabs_.find(location.primaryKey);
        if (it == prefabs_.end()) {
            return Done(op, Status::Failed);
        }
        if (holdInstantiations) {
            held.push_back({op, &it->second, &scene});
            return op;
        }
        Build(op, it->second, scene);
        return op;
    }
    // Finishes the held instantiations, in order.
    void FinishHeld() {
        auto pending = std::move(held);
        held.clear();
        for (auto& h : pending) {
            Build(h.op, *h.prefab, *h.scene);
        }
    }
    void Release(const std::shared_ptr<const void>&) override {}
    bool ReleaseInstance(Engine::SceneObject& instance) override {
        if (live.erase(&instance) == 0) {
            ++foreignReleases;
            return false;
        }
        released.push_back(instance.name());
        instance.Destroy();
        return true;
    }
    void ClearCatalogs() override {}
    std::shared_ptr<Platform::AsyncOperation> ClearCache() override {
        return Done(std::make_shared<Platform::AsyncOperation>(), Status::Succeeded);
    }
    void Poll() override {}

    std::vector<Platform::ResourceLocation> locations;
    // Instantiations wait for FinishHeld while set.
    bool holdInstantiations = false;
    struct Held {
        std::shared_ptr<Platform::AsyncOperationOf<Engine::SceneObject*>> op;
        const Engine::Prefab* prefab;
        Engine::Scene* scene;
    };
    std::vector<Held> held;
    // Objects built and not released yet.
    std::set<Engine::SceneObject*> live;
    // Names of the released objects, in release order.
    std::vector<std::string> released;
    int foreignReleases = 0;

private:
    void Build(const std::shared_ptr<Platform::AsyncOperationOf<Engine::SceneObject*>>& op, const Engine::Prefab& prefab,
               Engine::Scene& scene) {
        op->result = &prefab.Instantiate(scene, {});
        live.insert(op->result);
        Done(op, Status::Succeeded);
    }
    template <class Op>
    static std::shared_ptr<Op> Done(std::shared_ptr<Op> op, Status status) {
        op->percentComplete = 1;
        op->status = status;
        op->isDone = true;
        return op;
    }

    Engine::PrefabRegistry registry_ = Reader::UI::ChapterPrefabRegistry();
    std::map<std::string, Engine::Prefab> prefabs_;
};

// The chapter's container with the locations a download would have collected.
class CollectedContainer final : public Loading::ResourcesContainer {
public:
    explicit CollectedContainer(PrefabCatalog& catalog) : ResourcesContainer(catalog) {}
    void Collect(const std::vector<Platform::ResourceLocation>& collected) {
        ResetLocations();
        AppendLocations(collected);
    }
};

}  // namespace folio::testing

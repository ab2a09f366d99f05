#pragma once
// An asset catalog service over prefabs held in memory: each address maps to prefab JSON read
// with the chapter's component readers; instantiations finish at once (or when the test lets
// them) and are tracked until they are released. Pictures and sounds handed in by the test
// load at once and count their loads and releases. A container over it holds every address as
// one label's locations.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/image.h"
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
    // Adds a picture or a sound under the address.
    void AddSprite(const std::string& address, Platform::SpriteRef sprite) {
        assets_[address] = std::move(sprite);
        locations.push_back({address, Platform::AssetType::Sprite, 1, static_cast<uint32_t>(locations.size())});
    }
    void AddClip(const std::string& address, Platform::AudioClipRef clip) {
        assets_[address] = std::move(clip);
        locations.push_back({address, Platform::AssetType::Audio, 1, static_cast<uint32_t>(locations.size())});
    }
    std::shared_ptr<Platform::AsyncOperationOf<Platform::SpriteRef>> LoadSprite(
        const Platform::ResourceLocation& location) override {
        return LoadAsset<Engine::Sprite>(location);
    }
    std::shared_ptr<Platform::AsyncOperationOf<Platform::AudioClipRef>> LoadAudioClip(
        const Platform::ResourceLocation& location) override {
        return LoadAsset<Engine::AudioClip>(location);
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
    void Release(const std::shared_ptr<const void>& asset) override {
        for (const auto& [address, kept] : assets_) {
            if (kept == asset) {
                ++releases[address];
            }
        }
    }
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
    // Loads and releases of the pictures and sounds, by address.
    std::map<std::string, int> loads;
    std::map<std::string, int> releases;

private:
    void Build(const std::shared_ptr<Platform::AsyncOperationOf<Engine::SceneObject*>>& op, const Engine::Prefab& prefab,
               Engine::Scene& scene) {
        op->result = &prefab.Instantiate(scene, {});
        live.insert(op->result);
        Done(op, Status::Succeeded);
    }
    template <class T>
    std::shared_ptr<Platform::AsyncOperationOf<std::shared_ptr<const T>>> LoadAsset(const Platform::ResourceLocation& location) {
        auto op = std::make_shared<Platform::AsyncOperationOf<std::shared_ptr<const T>>>();
        auto it = assets_.find(location.primaryKey);
        if (it == assets_.end()) {
            return Done(op, Status::Failed);
        }
        ++loads[location.primaryKey];
        op->result = std::static_pointer_cast<const T>(it->second);
        return Done(op, Status::Succeeded);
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
    std::map<std::string, std::shared_ptr<const void>> assets_;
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

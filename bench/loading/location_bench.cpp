// Finding the first location of a short key among 5,000 collected locations.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "loading/resources_container.h"
#include "tests/loading/scripted_asset_catalog.h"

namespace {

// Collects two location lists in one container, a novel's 2,500 sprites and then 2,500 shared
// prefabs, and times lookups that cycle through the novel's short keys. The subclass only makes
// the base's AppendLocations callable from here; the lookup itself is the base's own Find. Both
// lists are filled before the timed loop, so their cost stays out of the result.
class Container : public folio::Loading::ResourcesContainer {
public:
    using ResourcesContainer::ResourcesContainer;
    using ResourcesContainer::AppendLocations;
};

void BM_FindAmong5000Locations(benchmark::State& state) {
    folio::testing::ScriptedAssetCatalog catalog;
    folio::Engine::FrameLoop loop;
    folio::Engine::World world{loop};
    auto& container = world.CreateScene("Gameplay").CreateObject("Loader").AddComponent<Container>(catalog);
    std::vector<folio::Platform::ResourceLocation> novel;
    std::vector<folio::Platform::ResourceLocation> common;
    std::vector<std::string> keys;
    for (uint32_t i = 0; i < 2500; ++i) {
        keys.push_back("asset_" + std::to_string(i));
        novel.push_back({"harbor-light/backgrounds/" + keys.back(), folio::Platform::AssetType::Sprite, 1, i});
        // Half the shared keys repeat the novel's: the first collected must win.
        common.push_back({"common/effects/asset_" + std::to_string(i * 2), folio::Platform::AssetType::Prefab, 1, i});
    }
    // The novel must go in first: shared names use even numbers up to asset_4998, so the 1,250
    // even keys up to asset_2498 have a location in both lists.
    container.AppendLocations(novel);
    container.AppendLocations(common);
    size_t i = 0;
    for (auto _ : state) {
        const auto* found = container.Find(keys[i % keys.size()], false);
        benchmark::DoNotOptimize(found);
        ++i;
    }
}
BENCHMARK(BM_FindAmong5000Locations);

}  // namespace

BENCHMARK_MAIN();

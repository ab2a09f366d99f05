// The resource loader and container against a scripted asset catalog service.

#include "loading/resource_loader.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/audio.h"
#include "engine/frame_loop.h"
#include "engine/image.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "tests/loading/scripted_asset_catalog.h"
#include "tests/support/log_capture.h"

namespace folio::Loading {
namespace {

using Platform::AssetType;
using Platform::ResourceLocation;
using Status = Platform::AsyncOperationStatus;
using testing::ScriptedAssetCatalog;

// Member order matters here: the loop and the catalog are declared before the world, so they
// outlive the loader component that the world owns and that uses them.
class ResourceLoaderTest : public ::testing::Test {
protected:
    ResourceLoaderTest() {
        // `abg1` stands before `bg1` on purpose: a lookup of `bg1` by plain suffix would stop at
        // `harbor/backgrounds/abg1`, so only matching on whole segments gives the right entry.
        catalog.labels["harbor"] = {{"harbor/backgrounds/abg1", AssetType::Sprite, 1, 0},
                                    {"harbor/backgrounds/bg1", AssetType::Sprite, 1, 1},
                                    {"harbor/sounds/sea", AssetType::Audio, 1, 2},
                                    {"harbor/figures/anna", AssetType::Prefab, 1, 3}};
        // `bg1` exists under both labels, so it shows which label wins, while `storm` exists only
        // here and shows the fallback. `common/anna` shares its last segment with a prefab of the
        // other label.
        catalog.labels["common"] = {{"common/backgrounds/bg1", AssetType::Sprite, 1, 4},
                                    {"common/backgrounds/storm", AssetType::Sprite, 1, 5},
                                    {"common/anna", AssetType::Sprite, 1, 6}};
    }
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            loop.Tick(1.0f / 60);
        }
    }
    // Runs the download to its end, finishing every stage at once.
    void Download() {
        // Takes the newest catalog load with `back()`, so the helper can run more than once in a
        // test. The failed assertion at the end leaves only this helper, not the calling test.
        auto progress = loader.DownloadResources("harbor/ch1", "harbor", "common");
        ScriptedAssetCatalog::Finish(*catalog.catalogLoads.back(), Status::Succeeded);
        for (int i = 0; i < 20 && !progress->isDone(); ++i) {
            Tick();
            if (!catalog.downloads.empty()) {
                ScriptedAssetCatalog::Finish(*catalog.downloads.back(), Status::Succeeded);
            }
            // Later stages start their operations only on later frames, so every pass finishes
            // whatever exists by then. Queries finished on an earlier pass are simply finished
            // again.
            for (auto& q : catalog.locationQueries) {
                ScriptedAssetCatalog::Finish(*q, Status::Succeeded);
            }
        }
        ASSERT_TRUE(progress->isDone());
    }

    ScriptedAssetCatalog catalog;
    Engine::FrameLoop loop;
    Engine::World world{loop};
    Engine::Scene& scene = world.CreateScene("Gameplay");
    Engine::SceneObject& host = scene.CreateObject("Loader");
    ResourceLoader& loader = host.AddComponent<ResourceLoader>(catalog, "http://h/novels");
};

TEST_F(ResourceLoaderTest, DownloadStagesFillTheBarInOrderAndNeverFall) {
    // Both calls must give the same URL: a backslash becomes a slash, and a slash at the end of
    // the base or the start of the path isn't doubled at the join.
    EXPECT_EQ(CatalogUrl("http://h/novels", "a\\b"), "http://h/novels/a/b/1/Android/catalog.json");
    EXPECT_EQ(CatalogUrl("http://h/novels/", "/a/b"), "http://h/novels/a/b/1/Android/catalog.json");

    auto progress = loader.DownloadResources("harbor/ch1", "harbor", "common");
    ASSERT_EQ(catalog.catalogUrls, std::vector<std::string>{"http://h/novels/harbor/ch1/1/Android/catalog.json"});
    EXPECT_FALSE(progress->isDone());
    EXPECT_EQ(loader.locations(), std::nullopt);
    std::vector<float> seen;
    auto tick = [&](int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Tick();
            seen.push_back(progress->progress());
        }
    };

    // The catalog fails half way: it is tried again, and the bar holds where it was.
    catalog.catalogLoads[0]->percentComplete = 0.5f;
    tick();
    // The catalog stage fills the first 0.2 of the bar, so half of it is 0.5 * 0.2 = 0.1.
    EXPECT_FLOAT_EQ(progress->progress(), 0.1f);
    ScriptedAssetCatalog::Finish(*catalog.catalogLoads[0], Status::Failed, "Catalog `x`: HTTP 503");
    // A failed operation that drops back to zero must not pull the bar below the 0.1 already
    // shown; the check over `seen` at the end would catch it.
    catalog.catalogLoads[0]->percentComplete = 0;
    tick(3);
    ASSERT_EQ(catalog.catalogLoads.size(), 2u);
    // The result of the second, successful load is what must reach `registered`; the failed first
    // load registers nothing.
    catalog.catalogLoads[1]->result = 7;
    ScriptedAssetCatalog::Finish(*catalog.catalogLoads[1], Status::Succeeded);
    tick(2);
    EXPECT_EQ(catalog.registered, std::vector<uint32_t>{7});
    EXPECT_FLOAT_EQ(progress->progress(), 0.2f);

    ASSERT_EQ(catalog.downloadLabels, std::vector<std::string>{"harbor"});
    catalog.downloads[0]->percentComplete = 0.5f;
    tick();
    // The download stage runs from 0.2 to 0.8, so half way is 0.2 + 0.5 * 0.6 = 0.5.
    EXPECT_FLOAT_EQ(progress->progress(), 0.5f);
    ScriptedAssetCatalog::Finish(*catalog.downloads[0], Status::Failed, "Pack `p`: HTTP 500");
    tick(3);
    ASSERT_EQ(catalog.downloads.size(), 2u);
    ScriptedAssetCatalog::Finish(*catalog.downloads[1], Status::Succeeded);
    tick(2);
    EXPECT_FLOAT_EQ(progress->progress(), 0.8f);
    EXPECT_EQ(catalog.releasedOperations, 2);
    // The list has a value already, though this test has finished no location query yet. A value
    // alone therefore doesn't mean the list is complete; its size is checked only after `isDone`.
    ASSERT_TRUE(loader.locations().has_value());

    for (int i = 0; i < 6 && !progress->isDone(); ++i) {
        for (auto& q : catalog.locationQueries) {
            ScriptedAssetCatalog::Finish(*q, Status::Succeeded);
        }
        tick();
    }
    EXPECT_TRUE(progress->isDone());
    EXPECT_FLOAT_EQ(progress->progress(), 1.0f);
    // Four locations from `harbor` and three from `common`; the two `bg1` entries are both kept,
    // and the choice between them is left to the lookup.
    ASSERT_EQ(loader.locations()->size(), 7u);
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GE(seen[i], seen[i - 1]) << "frame " << i;
    }
}

TEST_F(ResourceLoaderTest, KeysMatchWholeLastSegmentsAndTheNovelWins) {
    EXPECT_FALSE(loader.Contains("bg1"));  // nothing collected yet
    Download();
    EXPECT_TRUE(loader.Contains("bg1"));
    EXPECT_TRUE(loader.Contains("backgrounds/bg1"));
    // `g1` is only the tail of a segment, and `harbor` is a whole segment but not at the end of a
    // key, so neither matches.
    EXPECT_FALSE(loader.Contains("g1"));
    EXPECT_FALSE(loader.Contains("harbor"));
    EXPECT_EQ(loader.Find("bg1", false)->primaryKey, "harbor/backgrounds/bg1");
    EXPECT_EQ(loader.Find("storm", false)->primaryKey, "common/backgrounds/storm");
    // Instantiate looks for the first scene object of the key: the sprite "common/anna" comes
    // later and is of another type.
    EXPECT_EQ(loader.Find("anna", false)->primaryKey, "harbor/figures/anna");
    // With `true` a sprite doesn't count as a match, and `storm` exists only as a sprite.
    EXPECT_EQ(loader.Find("storm", true), nullptr);
}

TEST_F(ResourceLoaderTest, LoadsOnceKeepsByKeyAndReleasesBack) {
    Download();
    loader.StartRoutine(loader.Load<Engine::Sprite>("bg1"));
    // The second routine starts while the first load is still pending and must not ask the catalog
    // again. `StartRoutine` runs a routine up to its first wait at once, so the request can be
    // checked without a tick.
    loader.StartRoutine(loader.Load<Engine::Sprite>("bg1"));
    ASSERT_EQ(catalog.spriteLoads.size(), 1u);
    EXPECT_EQ(catalog.spriteLoads[0].key, "harbor/backgrounds/bg1");
    EXPECT_EQ(loader.Get<Engine::Sprite>("bg1"), nullptr);  // not finished yet
    ScriptedAssetCatalog::Finish(*catalog.spriteLoads[0].op, Status::Succeeded);
    // Finishing the operation only marks it; the waiting routine stores the sprite when the next
    // frame resumes it.
    Tick();
    const auto sprite = loader.Get<Engine::Sprite>("bg1");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite, catalog.spriteLoads[0].op->result);
    // Asking for a kept key with another type gives null, not the sprite.
    EXPECT_EQ(loader.Get<Engine::AudioClip>("bg1"), nullptr);
    loader.StartRoutine(loader.Load<Engine::Sprite>("bg1"));
    EXPECT_EQ(catalog.spriteLoads.size(), 1u);

    // A failed load keeps nothing.
    loader.StartRoutine(loader.Load<Engine::Sprite>("storm"));
    ScriptedAssetCatalog::Finish(*catalog.spriteLoads[1].op, Status::Failed);
    Tick();
    EXPECT_EQ(loader.Get<Engine::Sprite>("storm"), nullptr);

    loader.Unload("bg1");
    loader.Unload("never-loaded");
    // Exactly one release: the unknown key is ignored, and the failed `storm` load left nothing to
    // give back.
    EXPECT_EQ(catalog.released, std::vector<const void*>{sprite.get()});
    EXPECT_EQ(loader.Get<Engine::Sprite>("bg1"), nullptr);
}

TEST_F(ResourceLoaderTest, AnUnknownKeyEndsTheRoutineWithTheMessage) {
    Download();
    testing::LogCapture log;
    loader.StartRoutine(loader.Load<Engine::Sprite>("nowhere"));
    bool called = false;
    // `bg1` is in the list, but as a sprite, so instantiating it ends with the same message as a
    // key that doesn't exist.
    loader.StartRoutine(loader.Instantiate("bg1", [&](Engine::SceneObject&) { called = true; }));
    Tick();
    EXPECT_TRUE(log.Contains("Resource not found: `nowhere`. Possibly missing alias, or alias parameters."));
    EXPECT_TRUE(log.Contains("Resource not found: `bg1`. Possibly missing alias, or alias parameters."));
    EXPECT_FALSE(called);
    EXPECT_TRUE(catalog.spriteLoads.empty());
    EXPECT_TRUE(catalog.instantiations.empty());
}

TEST_F(ResourceLoaderTest, InstantiatesSceneObjectsAndHandsThemBack) {
    Download();
    Engine::SceneObject* made = nullptr;
    loader.StartRoutine(loader.Instantiate("anna", [&](Engine::SceneObject& o) { made = &o; }));
    ASSERT_EQ(catalog.instantiations.size(), 1u);
    EXPECT_EQ(made, nullptr);
    ScriptedAssetCatalog::Finish(*catalog.instantiations[0], Status::Succeeded);
    Tick();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), "harbor/figures/anna");
    loader.Unload(made);
    // `Unload` also takes a key, so the cast selects the version for objects. The null adds no
    // entry to `releasedInstances`.
    loader.Unload(static_cast<Engine::SceneObject*>(nullptr));
    EXPECT_EQ(catalog.releasedInstances, std::vector<Engine::SceneObject*>{made});
}

TEST_F(ResourceLoaderTest, UnloadingAllForgetsEverythingAndLateLoadsGoStraightBack) {
    Download();
    loader.StartRoutine(loader.Load<Engine::Sprite>("bg1"));
    loader.StartRoutine(loader.Load<Engine::AudioClip>("sea"));
    // Only the sprite is finished before `UnloadAll`; the clip stays pending so that it can arrive
    // too late.
    ScriptedAssetCatalog::Finish(*catalog.spriteLoads[0].op, Status::Succeeded);
    Tick();
    loader.UnloadAll();
    EXPECT_EQ(catalog.released.size(), 1u);
    EXPECT_EQ(catalog.catalogClears, 1);
    EXPECT_EQ(loader.locations(), std::nullopt);
    EXPECT_FALSE(loader.Contains("bg1"));
    // The clip arrives after the unload: it is handed back at once, not kept.
    ScriptedAssetCatalog::Finish(*catalog.clipLoads[0], Status::Succeeded);
    Tick();
    EXPECT_EQ(loader.Get<Engine::AudioClip>("sea"), nullptr);
    EXPECT_EQ(catalog.released.size(), 2u);

    testing::LogCapture log;
    loader.StartRoutine(loader.Load<Engine::Sprite>("bg1"));
    EXPECT_TRUE(log.Contains("Resource not found: `bg1`."));

    // Disabling the loader (its scene going) unloads everything too.
    Download();
    host.SetActive(false);
    // One clear came from `UnloadAll` above and the second from disabling the host.
    EXPECT_EQ(catalog.catalogClears, 2);
    EXPECT_EQ(loader.locations(), std::nullopt);
}

}  // namespace
}  // namespace folio::Loading

// The asset catalog service against a real loopback server serving packed labels.

#include "platform/assets/zip_asset_catalog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/frame_loop.h"
#include "engine/image.h"
#include "engine/prefab.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "platform/http/curl_http_client.h"
#include "reader_ui/chapter_prefabs.h"
#include "tests/support/asset_packs.h"
#include "tests/support/fake_decoders.h"

namespace folio::Platform {
namespace {

using testing::PackedLabel;
using testing::PackLabel;

// Parent and child name the same picture, so a test can check that both images end up sharing one
// sprite.
constexpr const char* FIGURE = R"({"name": "keeper", "components": [{"type": "Image", "picture": "images/keeper.png"}],
  "children": [{"name": "shade", "components": [{"type": "Image", "picture": "images/keeper.png", "color": "#00000080"}]}]})";

// Joins a real HTTP client and a loopback server with fake decoders, so downloads, the cache
// folder and unpacking are exercised while pictures and sounds are short texts. Tests create their
// catalogs as locals, which are therefore destroyed before the fixture's members that they were
// given.
class ZipAssetCatalogTest : public ::testing::Test {
protected:
    ZipAssetCatalogTest() {
        // Process id and test name keep tests that run in parallel out of each other's cache.
        cacheDir = std::filesystem::temp_directory_path() /
                   ("folio-assets-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can be reused, so leftovers of a run that never reached the destructor are
        // removed before starting.
        std::filesystem::remove_all(cacheDir);
        server.PutChapter("/novels/harbor/ch1/1/Android", {&novel, &common});
    }
    ~ZipAssetCatalogTest() override { std::filesystem::remove_all(cacheDir); }

    // Each call makes a new service over the same cacheDir. Making a second one therefore acts
    // like a restart of the program: only the files on disk carry over.
    std::unique_ptr<ZipAssetCatalog> MakeCatalog() {
        return std::make_unique<ZipAssetCatalog>(
            ZipAssetCatalog::Services{http, pictures, sounds, registry, cacheDir});
    }

    template <class Op>
    void Wait(ZipAssetCatalog& catalog, const std::shared_ptr<Op>& op) {
        // Nothing advances unless it is polled, the transfers by http and the operations by
        // catalog. The deadline turns an operation that never finishes into a failure after 30
        // seconds instead of a hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!op->isDone && std::chrono::steady_clock::now() < deadline) {
            http.Poll();
            catalog.Poll();
        }
        // A failed ASSERT returns from this helper only, not from the test, so callers still check
        // the operation's status themselves.
        ASSERT_TRUE(op->isDone);
    }

    // Loads and registers the chapter's catalog.
    void Register(ZipAssetCatalog& catalog, const std::string& dir = "/novels/harbor/ch1/1/Android") {
        auto op = catalog.LoadContentCatalog(server.Url(dir + "/catalog.json"));
        Wait(catalog, op);
        ASSERT_EQ(op->status, AsyncOperationStatus::Succeeded) << op->error;
        catalog.RegisterCatalog(op->result);
    }

    // Looks an asset up by its address within a label. If there is none it records a failure and
    // returns an empty location, and the calling test goes on.
    ResourceLocation Find(ZipAssetCatalog& catalog, const std::string& label, const std::string& address) {
        auto op = catalog.LoadResourceLocations(label);
        Wait(catalog, op);
        for (const ResourceLocation& l : op->result) {
            if (l.primaryKey == address) {
                return l;
            }
        }
        ADD_FAILURE() << "no location " << address;
        return {};
    }

    // The last entry has no type: it travels in the pack for the figure to draw, but is not listed
    // as an asset. Four files therefore give three locations. The fake decoder takes a picture's
    // size from its text, so "PIC 960 1280" becomes 960 by 1280.
    PackedLabel novel = PackLabel("harbor", {{"backgrounds/harbor.png", "sprite", "PIC 960 1280"},
                                             {"sounds/sea.ogg", "audio", "OggS-sea"},
                                             {"figures/keeper.prefab.json", "prefab", FIGURE},
                                             {"images/keeper.png", "", "PIC 300 600"}});
    PackedLabel common = PackLabel("common", {{"backgrounds/storm.png", "sprite", "PIC 960 1280"}});
    testing::AssetHttpServer server;
    CurlHttpClient http;
    testing::FakePictureDecoder pictures;
    testing::FakeSoundDecoder sounds;
    Engine::PrefabRegistry registry = Reader::UI::ChapterPrefabRegistry();
    std::filesystem::path cacheDir;
    Engine::FrameLoop loop;
    // Declared after loop, which it is built with, so it is also destroyed before it; scene in
    // turn comes from world.
    Engine::World world{loop};
    Engine::Scene& scene = world.CreateScene("Gameplay");
};

TEST_F(ZipAssetCatalogTest, DownloadsALabelAndLoadsItsAssetsSharedAndCountedByHolds) {
    auto catalog = MakeCatalog();
    Register(*catalog);
    auto download = catalog->DownloadDependencies("harbor");
    Wait(*catalog, download);
    ASSERT_EQ(download->status, AsyncOperationStatus::Succeeded) << download->error;
    EXPECT_FLOAT_EQ(download->percentComplete, 1);
    // Packs are requested from the directory that the catalog itself came from.
    EXPECT_EQ(server.Gets("/novels/harbor/ch1/1/Android/" + novel.file), 1);
    // Only the pack of the requested label is fetched, although the catalog lists both.
    EXPECT_EQ(server.Gets("/novels/harbor/ch1/1/Android/" + common.file), 0);
    EXPECT_TRUE(std::filesystem::exists(cacheDir / "packs" / novel.file));

    auto locations = catalog->LoadResourceLocations("harbor");
    Wait(*catalog, locations);
    ASSERT_EQ(locations->result.size(), 3u);
    EXPECT_EQ(locations->result[0].primaryKey, "harbor/backgrounds/harbor");
    EXPECT_EQ(locations->result[1].resourceType, AssetType::Audio);
    EXPECT_EQ(locations->result[2].primaryKey, "harbor/figures/keeper");

    // One decode however often it is loaded; each load is one hold.
    auto first = catalog->LoadSprite(locations->result[0]);
    auto second = catalog->LoadSprite(locations->result[0]);
    // There is no Wait before this check: the pack is already in the cache, so a load has finished
    // by the time it returns.
    ASSERT_EQ(first->status, AsyncOperationStatus::Succeeded) << first->error;
    EXPECT_EQ(first->result, second->result);
    EXPECT_EQ(first->result->size, (Engine::Vec2{960, 1280}));
    EXPECT_EQ(pictures.decodes, 1);
    // Holds count loads, not distinct sprites: two loads of one picture make 2, and each needs its
    // own Release.
    EXPECT_EQ(catalog->holdCount(), 2u);
    catalog->Release(first->result);
    catalog->Release(second->result);
    EXPECT_EQ(catalog->holdCount(), 0u);
    EXPECT_EQ(first->result->size.x, 960);  // still valid while we hold it

    auto clip = catalog->LoadAudioClip(locations->result[1]);
    ASSERT_EQ(clip->status, AsyncOperationStatus::Succeeded) << clip->error;
    EXPECT_EQ(sounds.lastType, SoundType::OggVorbis);
    // The location says sprite, so the mismatch is reported at once, without decoding anything as
    // sound.
    auto wrongType = catalog->LoadAudioClip(locations->result[0]);
    EXPECT_EQ(wrongType->status, AsyncOperationStatus::Failed);
    EXPECT_EQ(wrongType->error, "Asset `harbor/backgrounds/harbor`: a sprite, not a audio");

    // The figure draws its picture from the same pack, decoded once for both images.
    auto made = catalog->InstantiatePrefab(locations->result[2], scene);
    ASSERT_EQ(made->status, AsyncOperationStatus::Succeeded) << made->error;
    Engine::SceneObject& figure = *made->result;
    EXPECT_EQ(figure.name(), "keeper");
    EXPECT_EQ(figure.scene().name(), "Gameplay");
    ASSERT_NE(figure.GetComponent<Engine::Image>(), nullptr);
    // Compares the sprites themselves, not their contents: the child must share the parent's.
    EXPECT_EQ(figure.GetComponent<Engine::Image>()->sprite, figure.GetChild(0).GetComponent<Engine::Image>()->sprite);
    EXPECT_EQ(figure.GetComponent<Engine::Image>()->sprite->size, (Engine::Vec2{300, 600}));
    EXPECT_EQ(catalog->instanceCount(), 1u);
    EXPECT_TRUE(catalog->ReleaseInstance(figure));
    // The first call already gave the instance up, so a repeated release reports false instead of
    // counting twice.
    EXPECT_FALSE(catalog->ReleaseInstance(figure));
    // The scene is checked after a frame has run, not directly after the release.
    loop.Tick(0.016f);
    EXPECT_EQ(scene.rootCount(), 0u);

    // The shared label was not downloaded: its pack comes with the first load needing it.
    const ResourceLocation storm = Find(*catalog, "common", "common/backgrounds/storm");
    auto onDemand = catalog->LoadSprite(storm);
    // Unlike the loads above, this one has to fetch its pack first, so it must be polled to its
    // end.
    Wait(*catalog, onDemand);
    ASSERT_EQ(onDemand->status, AsyncOperationStatus::Succeeded) << onDemand->error;
    EXPECT_EQ(server.Gets("/novels/harbor/ch1/1/Android/" + common.file), 1);

    // A build whose pack arrives after its scene went fails instead of touching the scene.
    catalog->ClearCache();
    Engine::Scene& brief = world.CreateScene("Brief");
    // With the cache emptied the pack has to be fetched again, so the build is still pending after
    // this call. That gap allows the scene to be unloaded under it.
    auto late = catalog->InstantiatePrefab(locations->result[2], brief);
    EXPECT_FALSE(late->isDone);
    // Must come before the Wait below, because polling there is what brings the pack in and would
    // let the build finish.
    world.UnloadScene(brief);
    loop.Tick(0.016f);
    Wait(*catalog, late);
    EXPECT_EQ(late->status, AsyncOperationStatus::Failed);
    EXPECT_EQ(late->error, "Asset `harbor/figures/keeper`: its scene is no longer loaded");

    // Dropped catalogs no longer load.
    catalog->ClearCatalogs();
    // The location was obtained earlier and is still held by the test, but its catalog is gone, so
    // the load fails at once.
    auto gone = catalog->LoadSprite(locations->result[0]);
    EXPECT_EQ(gone->status, AsyncOperationStatus::Failed);
}

TEST_F(ZipAssetCatalogTest, ASecondRunUsesTheCacheAndFetchesADamagedPackAgain) {
    {
        // The catalog is destroyed at the end of this block, so the next one can only learn about
        // the pack from the cache folder.
        auto catalog = MakeCatalog();
        Register(*catalog);
        auto download = catalog->DownloadDependencies("harbor");
        Wait(*catalog, download);
        ASSERT_EQ(download->status, AsyncOperationStatus::Succeeded) << download->error;
    }
    // PackGets runs on through the whole test: 1 after the first download, still 1 for the second
    // chapter, 2 after the damage and 3 after clearing.
    EXPECT_EQ(server.PackGets(), 1);
    {
        // Another chapter of the same novel shares the pack: no fetch.
        server.PutChapter("/novels/harbor/ch2/1/Android", {&novel, &common});
        auto catalog = MakeCatalog();
        Register(*catalog, "/novels/harbor/ch2/1/Android");
        auto download = catalog->DownloadDependencies("harbor");
        Wait(*catalog, download);
        ASSERT_EQ(download->status, AsyncOperationStatus::Succeeded) << download->error;
        // A label that no asset carries leaves nothing to fetch, which counts as success and is
        // complete at once.
        auto none = catalog->DownloadDependencies("nothing-here");
        EXPECT_TRUE(none->isDone);
        EXPECT_EQ(none->status, AsyncOperationStatus::Succeeded);
    }
    EXPECT_EQ(server.PackGets(), 1);
    {
        // Opened for reading as well as writing, since writing alone would empty the file.
        // Overwriting 4 bytes in place keeps the length, so only a check of the contents can
        // notice the damage. The block's end closes the file before the next catalog reads it.
        std::fstream f(cacheDir / "packs" / novel.file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(40);
        f.write("XXXX", 4);
    }
    auto catalog = MakeCatalog();
    Register(*catalog);
    auto download = catalog->DownloadDependencies("harbor");
    Wait(*catalog, download);
    ASSERT_EQ(download->status, AsyncOperationStatus::Succeeded) << download->error;
    EXPECT_EQ(server.PackGets(), 2);
    std::ifstream in(cacheDir / "packs" / novel.file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(stored, novel.bytes);

    // Clearing the cache removes the packs: the next download fetches the pack again.
    auto cleared = catalog->ClearCache();
    EXPECT_EQ(cleared->status, AsyncOperationStatus::Succeeded) << cleared->error;
    // is_empty throws for a path that does not exist, so the packs folder itself has to remain.
    EXPECT_TRUE(std::filesystem::is_empty(cacheDir / "packs"));
    // Uses the same catalog object, which must notice that the pack it had on disk is gone.
    auto again = catalog->DownloadDependencies("harbor");
    Wait(*catalog, again);
    ASSERT_EQ(again->status, AsyncOperationStatus::Succeeded) << again->error;
    EXPECT_EQ(server.PackGets(), 3);
}

TEST_F(ZipAssetCatalogTest, RefusesPacksThatDoNotMatchTheirCatalog) {
    PackedLabel bad = PackLabel("bad", {{"backgrounds/a.png", "sprite", "PIC 1 1"}});
    const std::string dir = "/novels/bad/1/Android";
    struct Case {
        const char* name;
        std::string served;  // what the server sends for the pack; empty: nothing (404)
        const char* error;
    };
    // "shorter" lacks one byte, while "other bytes" keeps the length, so only the digest can tell
    // it apart. "missing" has to stay last, because after it the server answers 404 to everything.
    const std::vector<Case> cases = {
        {"longer", bad.bytes + std::string(4096, 'x'), "larger than the"},
        {"shorter", bad.bytes.substr(0, bad.bytes.size() - 1), "bytes, the catalog says"},
        {"other bytes", testing::Patch(bad.bytes, "PIC 1 1", "PIC 2 2"), "SHA-256 differs from the catalog"},
        {"missing", "", "HTTP 404"},
    };
    for (const Case& c : cases) {
        server.Put(dir + "/catalog.json", testing::CatalogJson({&bad}));
        server.Put(dir + "/" + bad.file, c.served);
        if (c.served.empty()) {
            server.Put(dir + "/" + bad.file, "");
            server.server.Handle([](const httplib::Request&, httplib::Response& r) { r.status = 404; });
        }
        auto catalog = MakeCatalog();
        auto load = catalog->LoadContentCatalog(server.Url(dir + "/catalog.json"));
        Wait(*catalog, load);
        if (c.served.empty()) {
            // Nothing is served at all now, the catalog included.
            EXPECT_EQ(load->status, AsyncOperationStatus::Failed) << c.name;
            EXPECT_NE(load->error.find("Catalog `"), std::string::npos) << load->error;
            EXPECT_NE(load->error.find("HTTP 404"), std::string::npos) << load->error;
            continue;
        }
        ASSERT_EQ(load->status, AsyncOperationStatus::Succeeded) << load->error;
        catalog->RegisterCatalog(load->result);
        auto download = catalog->DownloadDependencies("bad");
        Wait(*catalog, download);
        EXPECT_EQ(download->status, AsyncOperationStatus::Failed) << c.name;
        // The prefix must name the pack; the reason is then looked for anywhere in the message.
        EXPECT_EQ(download->error.rfind("Pack `" + bad.file + "`: ", 0), 0u) << download->error;
        EXPECT_NE(download->error.find(c.error), std::string::npos) << c.name << ": " << download->error;
        // The cases share one cacheDir and one pack name, so a refused pack must not stay behind
        // under that name for the next case.
        EXPECT_FALSE(std::filesystem::exists(cacheDir / "packs" / bad.file)) << c.name;
    }
}

TEST_F(ZipAssetCatalogTest, ATransferRunningPastTheDeclaredSizeIsBrokenOff) {
    // The pack streams on and on; the catalog declares its real size.
    const std::string dir = "/novels/big/1/Android";
    PackedLabel big = PackLabel("big", {{"backgrounds/a.png", "sprite", "PIC 1 1"}});
    server.Put(dir + "/catalog.json", testing::CatalogJson({&big}));
    // Atomic because the server's handler adds to it on another thread while the test reads it.
    std::atomic<size_t> sent{0};
    const std::string catalogJson = testing::CatalogJson({&big});
    server.server.Handle([&](const httplib::Request& request, httplib::Response& response) {
        if (request.path.ends_with("catalog.json")) {
            response.set_content(catalogJson, "application/json");
            return;
        }
        // Chunked responses announce no total length, so the client can only notice the excess by
        // counting what arrives. The stream would end by itself at 64 MiB, or 4096 chunks of 16
        // KiB; the check below demands that fewer than 2048 were sent.
        response.set_chunked_content_provider("application/octet-stream", [&](size_t, httplib::DataSink& sink) {
            const std::string chunk(16 * 1024, 'x');
            // A failed write means the client has hung up; this also ends the sending.
            if (sent >= (size_t{64} << 20) || !sink.write(chunk.data(), chunk.size())) {
                sink.done();
                return sent < (size_t{64} << 20);
            }
            sent += chunk.size();
            // Slows the sender down, so that little more is sent between the client's decision to
            // stop and the closed connection.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return true;
        });
    });
    auto catalog = MakeCatalog();
    auto load = catalog->LoadContentCatalog(server.Url(dir + "/catalog.json"));
    Wait(*catalog, load);
    ASSERT_EQ(load->status, AsyncOperationStatus::Succeeded) << load->error;
    catalog->RegisterCatalog(load->result);
    auto download = catalog->DownloadDependencies("big");
    Wait(*catalog, download);
    EXPECT_EQ(download->status, AsyncOperationStatus::Failed);
    EXPECT_EQ(download->error, "Pack `" + big.file + "`: larger than the " + std::to_string(big.bytes.size()) +
                                   " bytes the catalog declares");
    // Broken off long before the stream's end.
    EXPECT_LT(sent.load(), size_t{32} << 20);
    EXPECT_FALSE(std::filesystem::exists(cacheDir / "packs" / big.file));
}

TEST_F(ZipAssetCatalogTest, RefusesABadCatalogNamingIt) {
    // The pack has no size or digest either, but the file name is checked first, so the error is
    // about that.
    server.Put("/novels/x/1/Android/catalog.json", R"({"format": 1, "packs": [{"file": "../../etc.zip"}], "assets": []})");
    auto catalog = MakeCatalog();
    const std::string url = server.Url("/novels/x/1/Android/catalog.json");
    auto load = catalog->LoadContentCatalog(url);
    Wait(*catalog, load);
    EXPECT_EQ(load->status, AsyncOperationStatus::Failed);
    // Errors name a downloaded catalog by its full URL, where the parser's own tests pass a short
    // name.
    EXPECT_EQ(load->error, "Catalog `" + url + "`: pack 0: `file` is not a plain file name");
}

}  // namespace
}  // namespace folio::Platform

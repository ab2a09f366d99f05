// The screens' pictures and sounds on the content loader's cache, from a real loopback server:
// what arrives, what is shared, and that nothing arrives once a screen has let go.

#include "menu/net_media.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "engine/audio.h"
#include "engine/image.h"
#include "loading/net_cache.h"
#include "platform/http/curl_http_client.h"
#include "tests/platform/storage/temp_dir.h"
#include "tests/server/frame_driver.h"
#include "tests/support/fake_decoders.h"
#include "tests/support/loopback_http_server.h"

namespace folio::testing {
namespace {

// A real loopback server answers two paths, and the cache under test fetches from it through the
// curl client, with fake decoders turning the bodies into sprites and clips. The cache is built
// from the client, the decoders and the temp directory, so it is declared after them.
class NetMediaTest : public ::testing::Test {
protected:
    NetMediaTest() {
        server.Handle([this](const httplib::Request& request, httplib::Response& response) {
            // Counted before the path is looked at, so a 404 counts too. The counter is atomic
            // because httplib runs handlers away from the test's thread.
            ++gets;
            if (request.path == "/pictures/cover.png") {
                // The body carries the numbers the test expects back as the sprite's size, 480 by
                // 640.
                response.set_content("PIC 480 640", "image/png");
            } else if (request.path == "/sounds/menu.ogg") {
                response.set_content("OggS menu", "audio/ogg");
            } else {
                response.status = 404;
            }
        });
    }
    // Drops the cache while the client, the frame driver and the decoders still exist.
    ~NetMediaTest() override { cache.reset(); }

    TempDir dir{"folio-menu-media-"};
    LoopbackHttpServer server;
    std::atomic<int> gets{0};
    Platform::CurlHttpClient http;
    FrameDriver frames{http};
    FakePictureDecoder pictureDecoder;
    FakeSoundDecoder soundDecoder;
    std::unique_ptr<Loading::NetResourceCache> cache = std::make_unique<Loading::NetResourceCache>(
        http, pictureDecoder, soundDecoder, dir.path() / "data", dir.path() / "cache");
};

TEST_F(NetMediaTest, PicturesArriveSharedAndStopArrivingWhenLetGo) {
    const auto pictures = Menu::UI::NetPictures(*cache);
    auto first = pictures(server.Url("/pictures/cover.png"));
    auto second = pictures(server.Url("/pictures/cover.png"));
    std::shared_ptr<const Engine::Sprite> got1;
    std::shared_ptr<const Engine::Sprite> got2;
    // Both loads start before a frame is ticked, so the second asks while the first is still under
    // way.
    first->Load([&](std::shared_ptr<const Engine::Sprite> sprite) { got1 = std::move(sprite); });
    second->Load([&](std::shared_ptr<const Engine::Sprite> sprite) { got2 = std::move(sprite); });
    // An assert, not an expect, because the next check dereferences got1.
    ASSERT_TRUE(frames.TickUntil([&] { return got1 && got2; }));
    EXPECT_EQ(got1->size, (Engine::Vec2{480, 640}));
    // Read before other.png is asked for, since that request could raise the count as well.
    EXPECT_EQ(gets.load(), 1) << "one download for both";

    // Let go before it arrives: nothing comes, and the last user frees the download.
    auto late = pictures(server.Url("/pictures/other.png"));
    bool called = false;
    late->Load([&](std::shared_ptr<const Engine::Sprite>) { called = true; });
    late->Unload();
    frames.Tick(10);
    EXPECT_FALSE(called);
    // Entries are keyed by URL: this one is gone while cover.png is still held by first and
    // second.
    EXPECT_EQ(cache->cachedTextures.count(server.Url("/pictures/other.png")), 0u);
    first->Unload();
    second->Unload();
    // Two loads shared one entry, and it has left the cache once both have unloaded.
    EXPECT_TRUE(cache->cachedTextures.empty());
}

TEST_F(NetMediaTest, SoundsArriveAsClips) {
    auto sound = Menu::UI::NetSounds(*cache)(server.Url("/sounds/menu.ogg"));
    std::shared_ptr<const Engine::AudioClip> clip;
    sound->Load([&](std::shared_ptr<const Engine::AudioClip> arrived) { clip = std::move(arrived); });
    ASSERT_TRUE(frames.TickUntil([&] { return clip != nullptr; }));
    // The body opens with the Ogg marker and is served as audio/ogg, and the decoder must be told
    // the matching type.
    EXPECT_EQ(soundDecoder.lastType, Platform::SoundType::OggVorbis);
    sound->Unload();
    EXPECT_TRUE(cache->cachedClips.empty());
}

}  // namespace
}  // namespace folio::testing

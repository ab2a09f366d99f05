// Pictures and sounds by URL against a real loopback server that counts its GETs.

#include "loading/net_texture.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "core/json_utils.h"
#include "engine/image.h"
#include "loading/net_audio_clip.h"
#include "loading/net_cache.h"
#include "platform/http/curl_http_client.h"
#include "tests/server/frame_driver.h"
#include "tests/support/fake_decoders.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_http_server.h"

namespace folio::Loading {
namespace {

using namespace std::chrono_literals;

// Answers by path from a queue of (status, body); the last answer repeats.
class PictureServer {
public:
    PictureServer() {
        server.Handle([this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            // Counted before the lookup, so requests that end in a 404 count too. The path has no
            // query string, so "/a.png?x=1" is counted under "/a.png".
            ++gets_[request.path];
            auto it = answers_.find(request.path);
            if (it == answers_.end() || it->second.empty()) {
                response.status = 404;
                return;
            }
            auto [status, body] = it->second.front();
            // An answer is dropped only while another one follows. With 503, 503, 200 queued, the
            // first two requests get 503, and the third and later ones get 200.
            if (it->second.size() > 1) {
                it->second.pop_front();
            }
            response.status = status;
            response.set_content(body, "application/octet-stream");
        });
    }
    void Answer(const std::string& path, std::deque<std::pair<int, std::string>> answers) {
        // The handler runs on the server's own threads while the test calls these methods, hence
        // the lock in each of them.
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(answers);
    }
    int Gets(const std::string& path) {
        std::lock_guard lock(mutex_);
        return gets_[path];
    }
    int AllGets() {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (auto& [path, count] : gets_) {
            n += count;
        }
        return n;
    }
    std::string Url(const std::string& path) const { return server.Url(path); }
    testing::LoopbackHttpServer server;

private:
    std::mutex mutex_;
    std::map<std::string, std::deque<std::pair<int, std::string>>> answers_;
    std::map<std::string, int> gets_;
};

// Each test gets its own folder tree, server and cache. `cache` is declared last because it is
// built over the client and decoders above it.
class NetTextureTest : public ::testing::Test {
protected:
    NetTextureTest() {
        // The process id and the test name keep test programs running side by side apart; the
        // removal below clears what an earlier process with the same id may have left.
        root = std::filesystem::temp_directory_path() /
               ("folio-net-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        cache = MakeCache();
    }
    ~NetTextureTest() override {
        // The cache goes before the folders it works in.
        cache.reset();
        std::filesystem::remove_all(root);
    }
    // A second cache over the same folders stands for the next run of the application: what was in
    // memory is gone, what was written to disk is still there.
    std::unique_ptr<NetResourceCache> MakeCache() {
        return std::make_unique<NetResourceCache>(http, pictures, sounds, root / "data", root / "cache");
    }
    bool TickUntil(const std::function<bool()>& done) { return frames.TickUntil(done, 20s); }
    // Gives a null Json when the index cannot be loaded, which lets a test tell "not written yet"
    // from "written".
    Json Index() { return JSONUtils::TryLoadJSON((root / "data" / "img-cache.json").string(), false).value_or(Json()); }

    PictureServer server;
    Platform::CurlHttpClient http;
    testing::FrameDriver frames{http};
    testing::FakePictureDecoder pictures;
    testing::FakeSoundDecoder sounds;
    std::filesystem::path root;
    std::unique_ptr<NetResourceCache> cache;
};

TEST_F(NetTextureTest, TwoUsersShareOneDownloadAndTheCopyGoesWithTheLast) {
    server.Answer("/novels/img/covers/a.png", {{200, "PIC 64 32"}});
    // The query belongs to the key in `cachedTextures`, but not to the server's path or to the
    // file name checked below.
    const std::string url = server.Url("/novels/img/covers/a.png?v=3");
    NetTexture first(*cache, url);
    NetTexture second(*cache, url);
    TextureRef got1;
    TextureRef got2;
    first.Load([&](const TextureRef& t) { got1 = t; });
    second.Load([&](const TextureRef& t) { got2 = t; });
    ASSERT_TRUE(TickUntil([&] { return got1 && got2; }));
    // The same object, not two equal pictures.
    EXPECT_EQ(got1, got2);
    EXPECT_EQ(got1->size, (Engine::Vec2{64, 32}));
    EXPECT_EQ(server.AllGets(), 1);
    EXPECT_EQ(pictures.decodes, 1);
    EXPECT_EQ(cache->cachedTextures.at(url)->useCounter, 2);

    // Downloaded bytes are cached under the path's name and indexed once no download is left.
    std::ifstream in(root / "cache" / "pictures" / "novels_img_covers_a.png");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "PIC 64 32");
    EXPECT_EQ(Index(), (Json{{"novels_img_covers_a.png", url}}));

    // A third user is answered at once.
    NetTexture third(*cache, url);
    TextureRef got3;
    third.Load([&](const TextureRef& t) { got3 = t; });
    EXPECT_EQ(got3, got1);
    third.Unload();
    first.Unload();
    // Three users minus two leaves a count of one, so the entry stays.
    EXPECT_EQ(cache->cachedTextures.count(url), 1u);
    // With the test's own references dropped, only the cache can keep the picture alive, and the
    // weak pointer shows when it lets go.
    const std::weak_ptr<const Engine::Sprite> picture = got1;
    got3 = nullptr;
    got1 = nullptr;
    got2 = nullptr;
    EXPECT_FALSE(picture.expired());  // the cache still holds it for `second`
    second.Unload();
    EXPECT_EQ(cache->cachedTextures.count(url), 0u);
    EXPECT_TRUE(picture.expired());
    second.Unload();  // a second unload does not count down anyone else

    // A fresh cache over the same folders shows it without a request.
    cache = MakeCache();
    NetTexture again(*cache, url);
    TextureRef fromDisk;
    again.Load([&](const TextureRef& t) { fromDisk = t; });
    // No frame has been ticked since `Load`, so the callback must have run inside it.
    ASSERT_NE(fromDisk, nullptr);
    EXPECT_EQ(fromDisk->size, (Engine::Vec2{64, 32}));
    EXPECT_EQ(server.AllGets(), 1);
}

TEST_F(NetTextureTest, AnEarlyUnloadIsNeverCalledAndASecondLoadReplacesTheCallback) {
    server.Answer("/a.png", {{200, "PIC 1 1"}});
    const std::string url = server.Url("/a.png");
    NetTexture leaving(*cache, url);
    NetTexture staying(*cache, url);
    int leavingCalls = 0;
    int replacedCalls = 0;
    int stayingCalls = 0;
    leaving.Load([&](const TextureRef&) { ++leavingCalls; });
    staying.Load([&](const TextureRef&) { ++replacedCalls; });
    staying.Load([&](const TextureRef&) { ++stayingCalls; });
    // Three loads but two users: loading again through the same object swaps its callback without
    // raising the count.
    EXPECT_EQ(cache->cachedTextures.at(url)->useCounter, 2);
    leaving.Unload();
    ASSERT_TRUE(TickUntil([&] { return stayingCalls == 1; }));
    // A few more frames give a late or repeated callback the chance to show up.
    frames.Tick(3);
    EXPECT_EQ(leavingCalls, 0);
    EXPECT_EQ(replacedCalls, 0);
    EXPECT_EQ(stayingCalls, 1);
    EXPECT_EQ(cache->cachedTextures.at(url)->useCounter, 1);
}

TEST_F(NetTextureTest, FileNames) {
    struct Case {
        const char* url;
        const char* file;
    };
    // Host, query and fragment are dropped. The folder part loses its leading slashes, its inner
    // slashes and backslashes become underscores, and one more underscore joins it to the file
    // name: "/a/b/c.jpg" gives "a_b" + "_" + "c.jpg". With no folder the name starts with that
    // underscore, and percent escapes are not decoded, so "%2F" does not split the path.
    const Case cases[] = {
        {"http://h/novels/img/covers/a.png", "novels_img_covers_a.png"},
        {"https://h:8080/a/b/c.jpg?x=1&y=/z", "a_b_c.jpg"},
        {"http://h/a.png", "_a.png"},
        {"http://h//a//b/c.png", "a__b_c.png"},
        {"http://h/a%20b/c%2F.png#top", "a%20b_c%2F.png"},
        {"http://h/a\\b\\c.png", "a_b_c.png"},
        {"http://h", "_"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NetResourceCache::GetFileName(c.url), c.file) << c.url;
    }
}

TEST_F(NetTextureTest, ServerErrorsAreRetriedAndA404LeavesUsersWaiting) {
    server.Answer("/retry.png", {{503, ""}, {503, ""}, {200, "PIC 2 2"}});
    NetTexture retried(*cache, server.Url("/retry.png"));
    TextureRef got;
    retried.Load([&](const TextureRef& t) { got = t; });
    ASSERT_TRUE(TickUntil([&] { return got != nullptr; }));
    // Two failed tries and the one that succeeded.
    EXPECT_EQ(server.Gets("/retry.png"), 3);

    testing::LogCapture log;
    NetTexture missing(*cache, server.Url("/missing.png"));
    bool called = false;
    missing.Load([&](const TextureRef&) { called = true; });
    ASSERT_TRUE(TickUntil([&] { return log.Contains("Texture downloading failed: " + server.Url("/missing.png")); }));
    frames.Tick(3);
    // A 404 is final: one request, no callback and an entry that stays unloaded, but the download
    // no longer counts as running.
    EXPECT_FALSE(called);
    EXPECT_EQ(server.Gets("/missing.png"), 1);
    EXPECT_FALSE(cache->cachedTextures.at(server.Url("/missing.png"))->isLoaded);
    EXPECT_EQ(cache->loadCount, 0);
}

TEST_F(NetTextureTest, BadBytesGiveNoPictureButAreCachedAndAnUndecodableFileIsFetchedAgain) {
    server.Answer("/bad.png", {{200, "not a picture"}, {200, "PIC 5 5"}});
    const std::string url = server.Url("/bad.png");
    testing::LogCapture log;
    {
        NetTexture user(*cache, url);
        bool called = false;
        // Starts as a real sprite, so that the null checked below can only have come from the
        // callback.
        TextureRef got = std::make_shared<Engine::Sprite>();
        user.Load([&](const TextureRef& t) {
            called = true;
            got = t;
        });
        ASSERT_TRUE(TickUntil([&] { return called; }));
        EXPECT_EQ(got, nullptr);
        EXPECT_TRUE(log.Contains("Texture loading failed: " + url));
        // The bytes are written to disk although they do not decode, which sets up the second half
        // of the test.
        EXPECT_TRUE(std::filesystem::exists(root / "cache" / "pictures" / "_bad.png"));
    }
    // Next run: the cached file does not decode, so it is downloaded again, and the user
    // waits for that download instead of being handed no picture.
    cache = MakeCache();
    NetTexture user(*cache, url);
    TextureRef got;
    int calls = 0;
    user.Load([&](const TextureRef& t) {
        ++calls;
        got = t;
    });
    // A usable file on disk would have been answered inside `Load`; no call yet means that the
    // download is being waited for.
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(cache->cachedTextures.at(url)->isLoaded);
    ASSERT_TRUE(TickUntil([&] { return calls == 1; }));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->size.x, 5);
    // One request per run: the first got the bad bytes, the second the picture.
    EXPECT_EQ(server.Gets("/bad.png"), 2);
}

TEST_F(NetTextureTest, GivingUpADownloadOrARetryStillWritesTheIndex) {
    // The retry is pending when the only user leaves: the index is written all the same.
    server.Answer("/done.png", {{200, "PIC 1 1"}});
    // A lone answer repeats, so this download cannot succeed however often it is retried.
    server.Answer("/flaky.png", {{503, ""}});
    NetTexture done(*cache, server.Url("/done.png"));
    NetTexture flaky(*cache, server.Url("/flaky.png"));
    bool doneCalled = false;
    done.Load([&](const TextureRef&) { doneCalled = true; });
    flaky.Load([](const TextureRef&) {});
    // The second request proves that a retry has taken place.
    ASSERT_TRUE(TickUntil([&] { return doneCalled && server.Gets("/flaky.png") >= 2; }));
    // The waiting retry still counts as a load, and that is what holds back the index although the
    // other picture is done.
    EXPECT_EQ(cache->loadCount, 1);
    EXPECT_TRUE(Index().is_null());
    flaky.Unload();
    EXPECT_EQ(cache->loadCount, 0);
    // Written during `Unload` itself, as no frame has run since. Only the finished picture is
    // listed.
    EXPECT_EQ(Index(), (Json{{"_done.png", server.Url("/done.png")}}));
    const int flakyGets = server.Gets("/flaky.png");
    // Had the retry survived the unload, these frames would send it.
    frames.Tick(5);
    EXPECT_EQ(server.Gets("/flaky.png"), flakyGets);
}

TEST_F(NetTextureTest, TheIndexIgnoresWhatItCannotUse) {
    std::filesystem::create_directories(root / "data");
    std::filesystem::create_directories(root / "cache" / "pictures");
    std::ofstream(root / "cache" / "pictures" / "_a.png") << "PIC 3 3";
    // Four entries: one backed by a file, one whose value is not a string, one whose name leads
    // out of the folder, and one whose file does not exist. The fixture's cache was built before
    // this index was written, so the test depends on the index being read on use and not in the
    // constructor.
    std::ofstream(root / "data" / "img-cache.json")
        << R"({"_a.png": ")" << server.Url("/a.png") << R"(", "x.png": 5, "../evil.png": "http://h/evil.png", "gone.png": ")"
        << server.Url("/gone.png") << R"("})";
    server.Answer("/gone.png", {{200, "PIC 4 4"}});
    NetTexture a(*cache, server.Url("/a.png"));
    TextureRef got;
    a.Load([&](const TextureRef& t) { got = t; });
    // Answered without a tick, hence from the file put on disk above.
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(cache->file2Url.count("x.png"), 0u);
    EXPECT_EQ(cache->file2Url.count("../evil.png"), 0u);
    // A file that is missing is forgotten and downloaded again.
    NetTexture gone(*cache, server.Url("/gone.png"));
    TextureRef fetched;
    gone.Load([&](const TextureRef& t) { fetched = t; });
    ASSERT_TRUE(TickUntil([&] { return fetched != nullptr; }));
    EXPECT_EQ(server.Gets("/a.png"), 0);
    EXPECT_EQ(server.Gets("/gone.png"), 1);
}

TEST_F(NetTextureTest, AnUnwritablePictureIsServedButNotIndexed) {
    std::filesystem::create_directories(root / "cache");
    // A plain file where the folder belongs makes the write fail whatever rights the test runs
    // with, which a read-only folder would not do for root.
    std::ofstream(root / "cache" / "pictures") << "a file where the folder should be";
    server.Answer("/a.png", {{200, "PIC 1 1"}});
    testing::LogCapture log;
    NetTexture user(*cache, server.Url("/a.png"));
    TextureRef got;
    user.Load([&](const TextureRef& t) { got = t; });
    ASSERT_TRUE(TickUntil([&] { return got != nullptr; }));
    EXPECT_TRUE(log.Contains("Texture not cached: "));
    // Had the name been remembered, the index would point to a file that does not exist.
    EXPECT_TRUE(cache->file2Url.empty());
}

TEST_F(NetTextureTest, SoundsAreSharedAndTheirTypeComesFromTheUrl) {
    // Sounds go through the same retry as pictures: one 503, then the clip, so two requests for
    // both users together.
    server.Answer("/music/menu.ogg", {{503, ""}, {200, "OggS-menu"}});
    server.Answer("/music/theme", {{200, "ID3-theme"}});
    server.Answer("/music/fake.mp3", {{200, "OggS-not-mp3"}});
    NetAudioClip a(*cache, server.Url("/music/menu.ogg?x=1"));
    NetAudioClip b(*cache, server.Url("/music/menu.ogg?x=1"));
    ClipRef ga;
    ClipRef gb;
    a.Load([&](const ClipRef& c) { ga = c; });
    b.Load([&](const ClipRef& c) { gb = c; });
    ASSERT_TRUE(TickUntil([&] { return ga && gb; }));
    EXPECT_EQ(ga, gb);
    EXPECT_EQ(server.Gets("/music/menu.ogg"), 2);
    // The ".ogg" ending is recognised although a query follows it.
    EXPECT_EQ(sounds.lastType, Platform::SoundType::OggVorbis);

    NetAudioClip mpeg(*cache, server.Url("/music/theme"));
    ClipRef gm;
    mpeg.Load([&](const ClipRef& c) { gm = c; });
    ASSERT_TRUE(TickUntil([&] { return gm != nullptr; }));
    // An address without an extension is taken as MPEG.
    EXPECT_EQ(sounds.lastType, Platform::SoundType::Mpeg);

    testing::LogCapture log;
    NetAudioClip wrong(*cache, server.Url("/music/fake.mp3"));
    bool called = false;
    wrong.Load([&](const ClipRef&) { called = true; });
    // The address says MP3 while the bytes start like an Ogg file, and this is reported as a
    // failed download. Unlike a picture that does not decode, which calls back with null, the
    // sound's user is not called at all.
    ASSERT_TRUE(TickUntil([&] { return log.Contains("Audio downloading failed: " + server.Url("/music/fake.mp3")); }));
    EXPECT_FALSE(called);
    a.Unload();
    b.Unload();
    // The entry goes once both of its users have left.
    EXPECT_EQ(cache->cachedClips.count(server.Url("/music/menu.ogg?x=1")), 0u);
}

}  // namespace
}  // namespace folio::Loading

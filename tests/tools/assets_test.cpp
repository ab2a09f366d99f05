// folio-assets against the real game server packing a small content folder: the chapter's
// catalog found from its path, the novel's pack fetched once, the shared pack on demand, and
// nothing fetched again by a second chapter or run.

#include "tools/assets/assets_run.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

#include "core/json.h"
#include "gameserver/chapter_assets.h"
#include "gameserver/game_server.h"
#include "platform/http/curl_http_client.h"
#include "tests/support/fake_decoders.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/sample_game_content.h"

namespace folio::testing {
namespace {

// The picture path is written relative to the novel's own asset folder:
// `images/keeper/neutral.png` here is the file `assets/a/images/keeper/neutral.png` in the
// fixture. The single child is what the first test counts when it expects `children` to be 1.
constexpr const char* KEEPER = R"({"name": "keeper", "children": [
    {"name": "face_neutral", "components": [{"type": "Image", "picture": "images/keeper/neutral.png"}]}]})";

// A game server on a content folder, with a temporary folder for its database and caches.
class ContentServerTest : public ::testing::Test {
protected:
    // Has to run before a test asks for `serverUri()`, since `server` is null until then. The
    // content folder is a parameter because one fixture serves files it wrote under `dir` and
    // another serves the sample; the database goes under `dir` either way, so each test begins
    // with a new one.
    void StartServer(const std::filesystem::path& content) {
        GameServer::GameServerOptions options;
        options.contentDir = content;
        options.dbPath = (dir / "db.sqlite").string();
        server = std::make_unique<GameServer::GameServer>(options);
        server->Start();
    }
    void TearDown() override {
        // The server goes first because its database lies inside the folder that the next line
        // deletes.
        server.reset();
        std::filesystem::remove_all(dir);
    }
    // Made while the fixture is constructed, so the folder already exists when a derived `SetUp`
    // writes into it.
    std::filesystem::path dir = MakeTempDir();
    std::unique_ptr<GameServer::GameServer> server;
};

// Calls `RunAssets` inside the test process over real HTTP, but with fake decoders, so a picture
// or sound can be a few bytes of text.
class AssetsToolTest : public ContentServerTest {
protected:
    void SetUp() override {
        WriteFiles(dir / "content", SmallContent());
        // Each novel a file stands for a case. The text `PIC 960 1280` gives the fake decoder the
        // size that the test expects back. No test loads `storm.png`, yet it must appear among the
        // locations. `cover.png` lies outside `assets`, so it is asked for by its full address and
        // not by a key.
        WriteFiles(dir / "content", {
                                        {"assets/a/backgrounds/harbor.png", "PIC 960 1280"},
                                        {"assets/a/figures/keeper.prefab.json", KEEPER},
                                        {"assets/a/images/keeper/neutral.png", "PIC 300 600"},
                                        {"assets/common/sounds/wind.ogg", "OggS wind"},
                                        {"assets/common/backgrounds/storm.png", "PIC 4 4"},
                                        {"pictures/cover.png", "PIC 10 20"},
                                    });
        // Comes last, so the server starts on a complete folder.
        StartServer(dir / "content");
    }

    struct Run {
        int status;
        std::vector<Json> lines;
        // Keeps the printed order, which the tests rely on when they take the first, last or n-th
        // event. The lookup is on a const object, so it counts on every printed line having an
        // `event`.
        std::vector<Json> Of(const std::string& event) const {
            std::vector<Json> out;
            for (const Json& l : lines) {
                if (l["event"] == event) {
                    out.push_back(l);
                }
            }
            return out;
        }
    };
    // Takes the arguments by value, so filling in the defaults leaves the caller's copy alone.
    // Every run of a test shares one cache folder while the HTTP client is new each time; that is
    // how a later run can show that its packs came from disk.
    Run RunTool(Tools::AssetsArguments args) {
        args.cacheDir = dir / "cache";
        // Only fills in a limit that the test left unset; the unreachable server test brings its
        // own limit of 1 and keeps it.
        if (!args.timeout) {
            args.timeout = 60;
        }
        std::ostringstream out;
        Platform::CurlHttpClient http;
        const int status = Tools::RunAssets(args, http, pictures, sounds, out);
        Run run{status, {}};
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) {
            // Parsing throws on a line that is not JSON, so stray text in the output fails the
            // test instead of being skipped.
            run.lines.push_back(Json::parse(line));
        }
        return run;
    }
    // The number only changes the catalog path; the label stays `a`, so chapters 1 and 2 belong to
    // the same novel and can share its pack.
    Tools::AssetsArguments Chapter(int number, std::vector<std::string> loads) {
        Tools::AssetsArguments args;
        args.server = server->serverUri();
        args.path = GameServer::ChapterAssetPath("a", number);
        args.label = "a";
        args.loads = std::move(loads);
        return args;
    }

    FakePictureDecoder pictures;
    FakeSoundDecoder sounds;
};

TEST_F(AssetsToolTest, ReachesTheEndWithLocationsAndASecondRunFetchesNothing) {
    Tools::AssetsArguments args = Chapter(1, {"harbor", "keeper", "wind"});
    args.pictures = {server->serverUri() + "/pictures/cover.png"};
    const Run first = RunTool(args);
    // Stops here on failure, because the checks below read events that a failed run may not have
    // printed. The printed lines go into the message.
    ASSERT_EQ(first.status, Tools::ASSETS_EXIT_OK) << Json(first.lines).dump();
    std::vector<Json> progress = first.Of("progress");
    ASSERT_FALSE(progress.empty());
    // Compares each report with the one before it. Equal neighbours are allowed, a step back is
    // not.
    for (size_t i = 1; i < progress.size(); ++i) {
        EXPECT_GE(progress[i]["progress"].get<float>(), progress[i - 1]["progress"].get<float>());
    }
    EXPECT_FLOAT_EQ(progress.back()["progress"].get<float>(), 1.0f);

    // The novel's pack during the download, the shared pack when "wind" needs it.
    const std::vector<Json> downloads = first.Of("download");
    // Three keys and a picture give only two downloads: `harbor` and `keeper` share the novel's
    // pack, `wind` needs the common one, and the cover is not reported as a pack.
    ASSERT_EQ(downloads.size(), 2u) << Json(first.lines).dump();
    EXPECT_TRUE(downloads[0]["pack"].get<std::string>().starts_with("a-"));
    EXPECT_TRUE(downloads[1]["pack"].get<std::string>().starts_with("common-"));
    const Json locations = first.Of("locations").at(0);
    // An address is the path under `assets` without its extension, so `keeper.prefab.json` becomes
    // `a/figures/keeper`. The picture inside the prefab gets no address of its own. The comparison
    // includes the order.
    EXPECT_EQ(locations["addresses"], (Json{"a/backgrounds/harbor", "a/figures/keeper", "common/backgrounds/storm",
                                            "common/sounds/wind"}));

    std::map<std::string, Json> loaded;
    for (const Json& l : first.Of("loaded")) {
        // The line for a picture given by address has no `key`, so it is filed under `picture`.
        // That works for one such picture; a second would replace the first.
        loaded[l.contains("key") ? l["key"].get<std::string>() : "picture"] = l;
    }
    // A key that was never loaded yields a null value here, so the comparison fails with a message
    // and the test carries on.
    EXPECT_EQ(loaded["harbor"]["type"], "sprite");
    EXPECT_EQ(loaded["harbor"]["width"], 960);
    EXPECT_EQ(loaded["keeper"]["type"], "prefab");
    EXPECT_EQ(loaded["keeper"]["children"], 1);
    EXPECT_EQ(loaded["wind"]["type"], "audio");
    EXPECT_EQ(loaded["wind"]["address"], "common/sounds/wind");
    EXPECT_EQ(loaded["picture"]["height"], 20);

    // Another chapter of the novel, then the same again: everything comes from the cache.
    const Run second = RunTool(Chapter(2, {"harbor", "wind"}));
    EXPECT_EQ(second.status, Tools::ASSETS_EXIT_OK) << Json(second.lines).dump();
    EXPECT_TRUE(second.Of("download").empty()) << Json(second.lines).dump();
    // The assets are still reported as loaded, one line per key, although no pack was fetched.
    EXPECT_EQ(second.Of("loaded").size(), 2u);
    const Run third = RunTool(Chapter(1, {"harbor"}));
    EXPECT_TRUE(third.Of("download").empty());
}

TEST_F(AssetsToolTest, AnUnknownKeyIsAnErrorAndAnUnreachableServerATimeout) {
    const Run missing = RunTool(Chapter(1, {"nothing"}));
    EXPECT_EQ(missing.status, Tools::ASSETS_EXIT_ERRORS);
    ASSERT_FALSE(missing.Of("error").empty());
    // Looks at the last error, so other errors may come before it. The text must name the key that
    // was asked for.
    EXPECT_EQ(missing.Of("error").back()["message"],
              "Resource not found: `nothing`. Possibly missing alias, or alias parameters.");

    Tools::AssetsArguments args = Chapter(1, {});
    // Points the tool at a free local port instead of the running server.
    args.server = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::FreePort()) + "/novels";
    args.timeout = 1;
    const Run unreachable = RunTool(args);
    EXPECT_EQ(unreachable.status, Tools::ASSETS_EXIT_TIMEOUT);
    ASSERT_FALSE(unreachable.Of("error").empty());
    // The first failure is announced as one that will be tried again. The run therefore ends by
    // its time limit and returns the timeout status, not the errors status.
    EXPECT_EQ(unreachable.Of("error").front()["retrying"], true);
}

}  // namespace
}  // namespace folio::testing

namespace folio::testing {
namespace {

// The program itself, with real picture and sound decoding, on the sample content.
class SampleAssetsTest : public ContentServerTest {
protected:
    // The path is relative, so the test program must be started from the folder that holds
    // `content/sample`.
    void SetUp() override { StartServer("content/sample"); }
    // The JSON lines the program printed, and its exit status.
    std::pair<int, std::vector<Json>> Run(const std::string& arguments) {
        // The shell splits this string into words, which lets a test pass several options in
        // `arguments`. Standard error is dropped so that only the JSON lines reach the parser.
        const std::string command = std::string(FOLIO_ASSETS_PATH) + " --server " + server->serverUri() +
                                    " --cache-dir " + (dir / "cache").string() + " --timeout 120 " + arguments +
                                    " 2>/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string out;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            // Appends exactly the `n` bytes read, because the buffer is not terminated; a read of
            // 0 ends the loop.
            out.append(buffer, n);
        }
        // Called after the output is read to its end, so the program cannot be left blocked on a
        // full pipe. The result is a wait status and needs decoding below.
        const int status = ::pclose(pipe);
        std::vector<Json> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(Json::parse(line));
        }
        // A program ended by a signal gives -1, which no real exit status (0 to 255) can equal.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, lines};
    }
    static size_t Count(const std::vector<Json>& lines, const std::string& event) {
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const Json& l) { return l["event"] == event; }));
    }

};

TEST_F(SampleAssetsTest, TheSampleChapterLoadsAndASecondRunPrintsNoDownload) {
    const std::string chapter = "--path " + GameServer::ChapterAssetPath("harbor-light", 1) +
                                " --label harbor-light --load harbor --load keeper --load keeper_face_part"
                                " --load theme --load rain --load wind";
    auto [status, lines] = Run(chapter);
    ASSERT_EQ(status, 0) << Json(lines).dump();
    std::map<std::string, Json> loaded;
    float last = 0;
    for (const Json& l : lines) {
        if (l["event"] == "loaded") {
            // Every loaded line has a `key` here, because the command asks for no picture by
            // address.
            loaded[l["key"].get<std::string>()] = l;
        } else if (l["event"] == "progress") {
            // Overwritten by each report, so after the loop it holds the final one, which must be
            // 1.
            last = l["progress"].get<float>();
        }
    }
    EXPECT_FLOAT_EQ(last, 1.0f);
    EXPECT_EQ(Count(lines, "locations"), 1u);
    EXPECT_EQ(Count(lines, "download"), 2u);  // the novel's pack, then common's for "rain"
    EXPECT_EQ(loaded["harbor"]["width"], 960);
    EXPECT_EQ(loaded["harbor"]["height"], 1280);
    EXPECT_EQ(loaded["keeper"]["type"], "prefab");
    EXPECT_EQ(loaded["keeper_face_part"]["type"], "prefab");
    EXPECT_GT(loaded["theme"]["length"].get<float>(), 0.5f);
    EXPECT_EQ(loaded["rain"]["address"], "common/effects/rain");
    EXPECT_EQ(loaded["wind"]["type"], "audio");

    // The same command with the same cache folder: no pack is fetched, yet all six `--load` keys
    // are reported again.
    auto [again, second] = Run(chapter);
    EXPECT_EQ(again, 0);
    EXPECT_EQ(Count(second, "download"), 0u) << Json(second).dump();
    EXPECT_EQ(Count(second, "loaded"), 6u);
}

}  // namespace
}  // namespace folio::testing

// What reaches the server over HTTP: the envelope for every failure of the endpoint, the
// version and maintenance gates, and which files may be downloaded.

#include <unistd.h>

#include "tests/gameserver/game_server_fixture.h"

namespace folio::testing {
namespace {

using HttpSurfaceTest = GameServerTest;

// Raw targets go through Get, because Call builds well-formed URLs and could not send these. The
// HTTP status is 200 even for a failure; the envelope carries the code, 1 for an unknown request
// and 2 for the malformed ones.
TEST_F(HttpSurfaceTest, EndpointFailuresAreEnvelopesWithCodesTheClientCanShow) {
    const Json user = SignIn(1);
    const std::pair<std::string, int> targets[] = {
        {"/novels/request.php", 2},                                            // no request name
        {"/novels/request.php?request=nope&version=0.1.0", 1},                 // unknown request
        {"/novels/request.php?request=userinfo&request=auth&version=0.1.0", 2},  // twice
        {"/novels/request.php?request=%FF%FE&version=0.1.0", 2},               // not UTF-8
        {"/novels/request.php?request=error&version=0.1.0&type=a%00b&message=m&parameters=%7B%7D",
         2},                                                                    // a NUL
        {"/novels/request.php?request=userinfo&version=0.1.0&user=" + std::string(9000, 'x'), 2},
    };
    for (const auto& [target, code] : targets) {
        auto result = Get(target);
        // Stops the test if there was no answer, since the next line dereferences it. Names are
        // cut to 80 characters to keep the 9000-character target out of the output.
        ASSERT_TRUE(result) << target.substr(0, 80);
        EXPECT_EQ(result->status, 200) << target.substr(0, 80);
        const Json envelope = Json::parse(result->body);
        EXPECT_EQ(envelope["success"], false);
        EXPECT_EQ(envelope["error"]["code"], code) << target.substr(0, 80);
        EXPECT_FALSE(envelope["error"]["message"].get<std::string>().empty());
    }
}

TEST_F(HttpSurfaceTest, OldVersionsAreAskedToUpdate) {
    // A version that is not a number is treated like one that is too old: code 3 with the update
    // link.
    for (const char* version : {"0.0.9", "0", "x"}) {
        const Json envelope = Call("loadimg", Json::object(), version);
        EXPECT_EQ(envelope["error"]["code"], 3) << version;
        EXPECT_EQ(envelope["error"]["link"], "https://example.org/update");
    }
    // "0.1" passes like "0.1.0", so a missing last part does not make a version older.
    for (const char* version : {"0.1.0", "0.1", "0.10.0", "1.0.0"}) {
        EXPECT_EQ(Call("loadimg", Json::object(), version)["success"], true) << version;
    }
    // For this request the record is a plain string, the absolute address of the picture.
    EXPECT_EQ(Ok("loadimg"), server->serverUri() + "/pictures/load.png");
}

TEST_F(HttpSurfaceTest, MaintenanceAnswersCodeFiveWithItsEnd) {
    WriteFiles(dir / "content",
               {{"settings.json", R"({"maintenance_until": "2027-01-15 09:30:00"})"}});
    // A restart makes the server load the settings just written.
    StartServer();
    const Json error = Call("loadimg")["error"];
    EXPECT_EQ(error["code"], 5);
    EXPECT_EQ(error["end_time"], "2027-01-15 09:30:00");
    // From 08:00 to 10:00, past the end at 09:30. The same server answers normally again, with no
    // restart.
    clock.Advance(std::chrono::hours(2));
    EXPECT_EQ(Call("loadimg")["success"], true);
}

// Puts a file outside the content folder, a link to its folder inside novels, and a file in a
// hidden folder, then asks for them in several spellings. In the URLs the first "novels" is the
// server's base path and the second is the folder inside the content.
TEST_F(HttpSurfaceTest, OnlyPublicContentFilesCanBeDownloaded) {
    std::filesystem::create_directories(dir / "outside");
    std::ofstream(dir / "outside" / "secret.csv") << "secret";
    std::filesystem::create_symlink(dir / "outside", dir / "content" / "novels" / "link");
    WriteFiles(dir / "content", {{".hidden/x.csv", "hidden"}});

    EXPECT_EQ(Get("/novels/novels/a/1.csv")->status, 200);
    EXPECT_EQ(Get("/novels/pictures/load.png")->get_header_value("Content-Type"), "image/png");
    // Besides the planted files, the list has settings, promo codes and prices, which are not for
    // download, as well as a doubled slash, a missing file, a directory and a path outside the
    // base.
    const char* refused[] = {
        "/novels/settings.json",        "/novels/promo.json",
        "/novels/novels/a/prices.json", "/novels/../outside/secret.csv",
        "/novels/novels/%2e%2e/%2e%2e/../outside/secret.csv",
        "/novels/novels/link/secret.csv", "/novels/.hidden/x.csv",
        "/novels/novels//a/1.csv",      "/novels/novels/a/missing.csv",
        "/novels/novels/a",             "/outside/secret.csv",
    };
    for (const char* path : refused) {
        auto result = Get(path);
        ASSERT_TRUE(result) << path;
        // Withheld and missing files both give 404, so the answer does not tell which of them
        // exist.
        EXPECT_EQ(result->status, 404) << path;
        // The planted file's text is "secret", so finding that word in a body would mean its
        // contents got out.
        EXPECT_EQ(result->body.find("secret"), std::string::npos) << path;
    }
}

// Content files come back with the server's own address in front, while the store link, already a
// full address, is passed on as it is.
TEST_F(HttpSurfaceTest, CommonRecordsUseAbsoluteUrlsForContentFiles) {
    const Json user = SignIn(1);
    const Json info = Ok("common_info", With(user));
    EXPECT_EQ(info["store_link"], "https://store.example/x");
    EXPECT_EQ(info["menu_audio"], server->serverUri() + "/sounds/menu.ogg");
    EXPECT_EQ(Ok("footer_list", With(user))[0]["image"], server->serverUri() + "/pictures/load.png");
}

TEST_F(HttpSurfaceTest, ErrorReportsAreStoredWithoutAUserAndBounded) {
    // Carries no user record, so a client can report an error before it has signed in.
    const Json report{{"type", "Exception"}, {"message", "boom"}, {"trace", "at x"},
                      {"parameters", Json{{"uid", 1}}}};
    EXPECT_EQ(Call("error", report)["success"], true);
    // A copy that differs only in its 5000-character message, so the length is what gets it
    // refused.
    Json huge = report;
    huge["message"] = std::string(5000, 'm');
    EXPECT_EQ(Call("error", huge)["error"]["code"], 2);
}

// StartServer drops the running server and starts another on the same database. The identity from
// before the restart still works without a new sign-in, the spent key stays spent and the opened
// novel is remembered.
TEST_F(HttpSurfaceTest, TheDatabaseKeepsStateAcrossRestarts) {
    const Json user = SignIn(1);
    Ok("chapter", With(user, {{"novel", "b"}}));
    StartServer();
    // The clock has not moved, so no key could have been restored in between.
    EXPECT_EQ(Keys(user), 0);
    EXPECT_EQ(Ok("novels", With(user))["start_novel"], "b");
    // The rest looks at the SQLite file, which a PostgreSQL run does not have.
    if (TestsUsePostgres()) {
        return;
    }
    const auto mode = std::filesystem::status(dir / "server.db").permissions();
    // None of the group or other bits may be set: the file is open to its owner alone.
    EXPECT_EQ(mode & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

}  // namespace
}  // namespace folio::testing

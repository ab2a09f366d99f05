#pragma once
// A folio-server on 127.0.0.1 (port 0) over a small content folder and a real database (an
// SQLite file in a temporary folder, or a PostgreSQL database: see test_database.h), with a
// clock the test moves. Requests are built with the client's own
// URL builder and sent over HTTP; answers are the parsed envelopes.

#include <httplib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "core/json.h"
#include "gameserver/game_server.h"
#include "server/request_url.h"
#include "tests/gameserver/test_database.h"
#include "tests/support/fake_clock.h"
#include "tests/support/sample_game_content.h"

namespace folio::testing {

class GameServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempDir();
        WriteFiles(dir / "content", SmallContent());
        const TestDatabase database = NewTestDatabase(dir);
        if (!database.skipReason.empty()) {
            GTEST_SKIP() << database.skipReason;
        }
        dbLocation = database.location;
        StartServer();
    }
    void TearDown() override {
        server.reset();
        std::filesystem::remove_all(dir);
    }

    void StartServer(std::optional<std::string> secret = std::string(TEST_SECRET)) {
        server.reset();
        GameServer::GameServerOptions options;
        options.contentDir = dir / "content";
        options.dbPath = dbLocation;
        options.serviceSecret = std::move(secret);
        options.clock = &clock;
        if (configure) {
            configure(options);
        }
        server = std::make_unique<GameServer::GameServer>(options);
        server->Start();
        http = std::make_unique<httplib::Client>("127.0.0.1", server->port());
    }

    // The raw HTTP answer to `path` (with its query) on this server.
    httplib::Result Get(const std::string& path) { return http->Get(path.c_str()); }

    Json Call(const std::string& name, const Json& parameters = Json::object(),
              const std::string& version = "0.1.0") {
        const std::string url = Server::BuildRequestUrl(
            std::string(GameServer::GameServer::BASE_PATH) + "/request.php", version, name,
            parameters);
        auto result = Get(url);
        if (!result) {
            ADD_FAILURE() << name << ": no answer";
            return nullptr;
        }
        EXPECT_EQ(result->status, 200) << name;
        return Json::parse(result->body);
    }

    // The request's own record of a successful answer (with the pushed records in `pushed`).
    Json Ok(const std::string& name, const Json& parameters = Json::object()) {
        const Json envelope = Call(name, parameters);
        EXPECT_EQ(envelope.value("success", false), true) << name << ": " << envelope.dump();
        pushed = envelope.value("result", Json::object());
        return pushed.contains(name) ? pushed[name] : Json();
    }

    // The "error" object of a refusal.
    Json Refused(const std::string& name, const Json& parameters = Json::object()) {
        const Json envelope = Call(name, parameters);
        EXPECT_EQ(envelope.value("success", true), false) << name << ": " << envelope.dump();
        return envelope.value("error", Json::object());
    }

    // Signs a new device in; returns its identity, as the client sends it in "user".
    Json SignIn(int device) {
        const Json auth = Ok("auth", {{"token", Guid(device)}, {"uid", 0}, {"info", Json::object()}});
        return Json{{"platform", "custom"},
                    {"uid", std::to_string(auth["uid"].get<int64_t>())},
                    {"token", Guid(device)},
                    {"lang", "en"}};
    }

    Json With(const Json& user, Json parameters = Json::object()) {
        Json all{{"user", user}};
        for (auto& [key, value] : parameters.items()) {
            all[key] = value;
        }
        return all;
    }

    int64_t Gems(const Json& user) { return Ok("userinfo", With(user))["gems"].get<int64_t>(); }
    int64_t Keys(const Json& user) { return Ok("userinfo", With(user))["keys"].get<int64_t>(); }

    std::filesystem::path dir;
    std::string dbLocation;
    // Changes the options of the servers StartServer() starts next.
    std::function<void(GameServer::GameServerOptions&)> configure;
    FakeClock clock;  // 2027-01-15 08:00:00 UTC
    std::unique_ptr<GameServer::GameServer> server;
    std::unique_ptr<httplib::Client> http;
    Json pushed;
};

}  // namespace folio::testing

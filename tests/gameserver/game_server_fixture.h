#pragma once
// A folio-server on 127.0.0.1 (port 0) over a small content folder and a real SQLite file in
// a temporary folder, with a clock the test moves. Requests are built with the client's own
// URL builder and sent over HTTP; answers are the parsed envelopes.

#include <httplib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "core/json.h"
#include "gameserver/game_server.h"
#include "server/request_url.h"
#include "tests/support/fake_clock.h"

namespace folio::testing {

inline constexpr const char* TEST_SECRET = "test-secret-for-identity-tokens";
inline constexpr const char* TABLE =
    "id,label,type,conditions,then,else,price,bg_img,bg_anim,bg_sound,bg_effect,view,image,"
    "emotion,title,text,prompt\n1,,T,,,,,,,,,,,,,Hello,";

// The fixture's content: two novels (the first with a free chapter and a chapter that takes
// a key, then the second novel), economy, rewards, promo codes, promotions and ads.
inline std::map<std::string, std::string> SmallContent() {
    return {
        {"settings.json", R"({
          "common_info": {"store_link": "https://store.example/x", "menu_audio": "sounds/menu.ogg"},
          "loading_image": "pictures/load.png",
          "economy": {"start_gems": 10, "start_keys": 1, "key_max": 2, "key_restore_seconds": 100},
          "min_version": "0.1.0", "update_link": "https://example.org/update",
          "testers": [1]})"},
        {"catalog.json", R"({"novels": ["novels/a", "novels/b"]})"},
        {"novels/a/novel.json", R"({"id": 1, "key": "a", "name": "A", "group": "G",
          "cover": "pictures/load.png", "next_novel": "b", "chapters": [
            {"table": "novels/a/1.csv", "prices": "novels/a/prices.json", "aliases": "novels/a/1.txt",
             "complete_reward": 5, "info": "first"},
            {"table": "novels/a/2.csv", "key_required": true, "complete_reward": 7}]})"},
        {"novels/a/1.csv", TABLE},
        {"novels/a/2.csv", TABLE},
        {"novels/a/1.txt", "title:who={name};"},
        {"novels/a/prices.json", R"({"hat": 3, "cape": 30})"},
        {"novels/b/novel.json", R"({"id": 2, "key": "b", "name": "B", "chapters": [
            {"table": "novels/b/1.csv", "key_required": true}]})"},
        {"novels/b/1.csv", TABLE},
        {"pictures/load.png", "PNG"},
        {"sounds/menu.ogg", "OGG"},
        {"texts/en.json", R"({"Hello": "Hello", "Bye": "Bye"})"},
        {"texts/ru.json", R"({"Hello": "Привет"})"},
        {"footer.json", R"([{"type": "img-link", "image": "pictures/load.png", "link": "https://x.example"}])"},
        {"daily_rewards.json", R"({"rewards": [{"gems": 1}, {"gems": 2}, {"gems": 3, "keys": 1}]})"},
        {"promo.json", R"({"exclusive_types": ["welcome"], "codes": [
            {"code": "GIFT", "items": {"gems": 4}},
            {"code": "W1", "type": "welcome", "items": {"gems": 1}},
            {"code": "W2", "type": "welcome", "items": {"gems": 1}},
            {"code": "OLD", "items": {"gems": 1}, "end": "2000-01-01 00:00:00"},
            {"code": "INF", "items": {"infinite_keys": 600}}],
          "tasks": [{"name": "Follow", "link": "https://x.example/f", "code": "GIFT"}]})"},
        {"promotions.json", R"({"promotions": [
            {"start": "2027-01-01 00:00:00", "end": "2027-02-01 00:00:00"},
            {"start": "2027-03-01 00:00:00", "end": "2027-03-02 00:00:00"}]})"},
        {"ads.json", R"({"placements": {"Rewarded_Gems":
            {"items": {"gem": 5}, "max_attempts": 2, "cooldown_seconds": 30, "renew_seconds": 3600}}})"},
    };
}

inline std::filesystem::path MakeTempDir() {
    std::random_device random;
    auto dir = std::filesystem::temp_directory_path() /
               ("folio-gs-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(dir);
    return dir;
}

inline void WriteFiles(const std::filesystem::path& root,
                       const std::map<std::string, std::string>& files) {
    for (const auto& [path, text] : files) {
        std::filesystem::create_directories((root / path).parent_path());
        std::ofstream(root / path, std::ios::binary) << text;
    }
}

inline std::string Guid(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", n, n);
    return text;
}

class GameServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempDir();
        WriteFiles(dir / "content", SmallContent());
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
        options.dbPath = (dir / "server.db").string();
        options.serviceSecret = std::move(secret);
        options.clock = &clock;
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
    FakeClock clock;  // 2027-01-15 08:00:00 UTC
    std::unique_ptr<GameServer::GameServer> server;
    std::unique_ptr<httplib::Client> http;
    Json pushed;
};

}  // namespace folio::testing

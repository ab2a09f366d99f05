#pragma once
// The user storage on a real request channel talking to an in-process folio-server over the
// sample content and a fresh SQLite file, with in-memory settings and the service doubles.
// The device's settings survive `Restart()`, as they survive a restart of the application.

#include <openssl/hmac.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gameserver/game_server.h"
#include "platform/http/curl_http_client.h"
#include "server/server_requests.h"
#include "tests/platform/device/fake_services.h"
#include "tests/platform/storage/memory_key_value_store.h"
#include "tests/platform/storage/temp_dir.h"
#include "tests/server/frame_driver.h"
#include "tests/support/source_tree.h"
#include "user/local.h"
#include "user/user_storage.h"

namespace folio::testing {

inline constexpr const char* SERVICE_SECRET = "user-tests-service-secret";

// An identity token as the sign-in provider's back end issues it for the game server.
inline std::string PlatformToken(const std::string& sid) {
    const auto expiry = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count() +
                        3600;
    const std::string expiryText = std::to_string(expiry);
    const std::string data = "google\n" + sid + "\n" + expiryText;
    unsigned char digest[32];
    unsigned int length = 0;
    HMAC(EVP_sha256(), SERVICE_SECRET, static_cast<int>(std::strlen(SERVICE_SECRET)),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest, &length);
    std::string hex;
    constexpr const char* DIGITS = "0123456789abcdef";
    for (unsigned int i = 0; i < length; ++i) {
        hex += DIGITS[digest[i] >> 4];
        hex += DIGITS[digest[i] & 15];
    }
    return expiryText + "." + hex;
}

// What a suite may change about the game server: its clock, its content folder, the issuer it
// trusts.
struct UserServerSetup {
    const Clock* clock = nullptr;
    std::filesystem::path contentDir;
    // An issuer whose identity tokens the server trusts.
    std::optional<GameServer::OidcSettings> oidc = std::nullopt;
};

class UserTest : public ::testing::Test {
protected:
    using ServerSetup = UserServerSetup;

    UserTest() : UserTest(UserServerSetup{}) {}
    explicit UserTest(UserServerSetup setup) {
        GameServer::GameServerOptions options;
        options.contentDir = !setup.contentDir.empty() ? setup.contentDir : SampleContentDir();
        options.clock = setup.clock;
        options.dbPath = (dir.path() / "server.db").string();
        options.serviceSecret = SERVICE_SECRET;
        options.oidc = setup.oidc;
        server = std::make_unique<GameServer::GameServer>(options);
        server->Start();
        Restart();
    }
    ~UserTest() override {
        user.reset();
        requests.reset();
        // The server's stop waits for open keep-alive connections: close them first.
        curl.reset();
        server->Stop();
    }

    // A new run of the application on the same device.
    void Restart() {
        user.reset();
        requests = std::make_unique<Server::ServerRequests>(
            *curl, Server::ServerRequests::DefaultSettings(server->serverUri()));
        requests->onError.Add([this](Server::ErrorType type, const Server::ErrorData& data) {
            const auto* text = std::get_if<std::string>(&data);
            errors.push_back(std::string(Server::ErrorTypeName(type)) + ": " +
                             (text != nullptr ? *text : ""));
        });
        user = std::make_unique<User::UserStorage>(User::UserStorage::Services{
            *requests, store, device, &servicesAuth, &scheduler, &analytics,
            [this](int32_t uid) { reportedIds.push_back(uid); }, nullptr});
    }

    struct InitResult {
        bool called = false;
        bool success = false;
        bool isNew = false;
    };

    InitResult InitAndWait() {
        InitResult result;
        user->Init([&result](bool success, bool isNew) { result = {true, success, isNew}; });
        EXPECT_TRUE(Until([&result] { return result.called; })) << Errors();
        return result;
    }

    bool Until(const std::function<bool()>& done) {
        return frames.TickUntil([&] { return done() || !errors.empty(); }) && errors.empty();
    }
    // Ticks until the channel has nothing queued or in flight.
    void Settle() {
        frames.TickUntil([this] { return !requests->hasActiveRequest(); });
        frames.Tick(3);
        frames.TickUntil([this] { return !requests->hasActiveRequest(); });
    }

    std::string Errors() const {
        std::string all;
        for (const auto& error : errors) {
            all += error + "\n";
        }
        return all;
    }

    TempDir dir{"folio-user-"};
    std::unique_ptr<GameServer::GameServer> server;
    std::unique_ptr<Platform::CurlHttpClient> curl = std::make_unique<Platform::CurlHttpClient>();
    FrameDriver frames{*curl};
    MemoryKeyValueStore store;
    FakeDeviceInfo device;
    FakeServicesAuth servicesAuth;
    FakeAnalytics analytics;
    FakeNotificationScheduler scheduler;
    std::unique_ptr<Server::ServerRequests> requests;
    std::unique_ptr<User::UserStorage> user;
    std::vector<std::string> errors;
    std::vector<int32_t> reportedIds;
};

}  // namespace folio::testing

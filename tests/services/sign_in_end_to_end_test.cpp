// Signing in with an account end to end: the user storage links the account through the sign-in
// manager and the real OpenID Connect provider (a browser double round-trips the fake issuer's
// page to the provider's loopback listener), and the game server trusts the same issuer and
// checks the identity token against its keys. The next run signs in silently with the kept
// refresh token, to the same account.

#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <string>

#include "platform/services/signin/oidc_loopback_provider.h"
#include "services/services_auth_manager.h"
#include "tests/support/fake_issuer.h"
#include "tests/support/log_capture.h"
#include "tests/user/user_fixture.h"

namespace folio::testing {
namespace {

using namespace std::chrono_literals;

// Loads the issuer's page and follows its redirect to the reader's listener.
bool FollowSignIn(const std::string& url) {
    const auto split = [](const std::string& address) {
        const size_t slash = address.find('/', address.find("://") + 3);
        return std::pair{address.substr(0, slash), address.substr(slash)};
    };
    const auto [origin, path] = split(url);
    auto page = httplib::Client(origin).Get(path.c_str());
    if (!page || page->status != 302) {
        return true;
    }
    const auto [listener, back] = split(page->get_header_value("Location"));
    httplib::Client(listener).Get(back.c_str());
    return true;
}

inline constexpr const char* CLIENT_ID = "folio-reader";

// Comes up before the game server, which is told to trust it.
struct IssuerFirst {
    IssuerFirst() { issuer.Publish({issuer.signingKey.Jwk()}); }
    FakeIssuer issuer{CLIENT_ID};
};

class SignInEndToEnd : public IssuerFirst, public UserTest {
protected:
    SignInEndToEnd() : UserTest(ServerSetup{nullptr, {}, GameServer::OidcSettings{issuer.issuer(), CLIENT_ID}}) {
        StartRun();
    }
    // A run of the application: a provider, a manager and a user storage over the same
    // settings, as the app makes them.
    void StartRun() {
        user.reset();
        auth.reset();
        provider = std::make_unique<Platform::OidcLoopbackProvider>(
            Platform::OidcLoopbackProvider::Settings{issuer.issuer(), CLIENT_ID, 30s}, FollowSignIn);
        auth = std::make_unique<Common::ServicesAuthManager>(provider.get(), store, CLIENT_ID);
        Restart();
        user = std::make_unique<User::UserStorage>(User::UserStorage::Services{
            *requests, store, device, auth.get(), &scheduler, &analytics, nullptr, nullptr});
    }
    ~SignInEndToEnd() override {
        user.reset();
        auth.reset();
        provider.reset();
    }

    std::unique_ptr<Platform::OidcLoopbackProvider> provider;
    std::unique_ptr<Common::ServicesAuthManager> auth;
};

TEST_F(SignInEndToEnd, LinkedAccountSignsInSilentlyOnTheNextRun) {
    LogCapture log;
    ASSERT_TRUE(InitAndWait().success) << Errors();
    const int32_t deviceUid = user->id();
    std::optional<bool> linked;
    user->Login("google", [&linked](bool success) { linked = success; });
    ASSERT_TRUE(Until([&linked] { return linked.has_value(); })) << Errors();
    ASSERT_TRUE(*linked) << Errors();
    EXPECT_EQ(user->authMethod(), "google");
    EXPECT_EQ(user->id(), deviceUid) << "the device's account is the one linked";
    ASSERT_TRUE(store.HasKey("signin_refresh_token"));
    EXPECT_EQ(issuer.authorizations.size(), 1u);

    StartRun();
    const InitResult next = InitAndWait();
    ASSERT_TRUE(next.success) << Errors();
    EXPECT_FALSE(next.isNew);
    EXPECT_EQ(user->authMethod(), "google");
    EXPECT_EQ(user->id(), deviceUid);
    EXPECT_EQ(issuer.authorizations.size(), 1u) << "no browser the second time";

    const std::string token = store.GetString("signin_refresh_token", "");
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.message.find(token), std::string::npos) << line.message;
    }
}

TEST_F(SignInEndToEnd, AForgedIdentityTokenIsRefusedByTheServer) {
    ASSERT_TRUE(InitAndWait().success) << Errors();
    RsaKey stranger("issuer-key", 2048);
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const std::string forged = stranger.Token(Json{{"iss", issuer.issuer()}, {"aud", CLIENT_ID}, {"sub", "g-99"},
                                                   {"iat", now}, {"exp", now + 600}});
    std::optional<bool> answer;
    Server::UserRequest::ServiceLogin(*requests, "google", "g-99", forged, Json::object(),
                                      [&answer](bool success, const Server::UserRequest::AuthResult& result) {
                                          answer = success && result.success;
                                      });
    ASSERT_TRUE(Until([&answer] { return answer.has_value(); })) << Errors();
    EXPECT_FALSE(*answer);
}

}  // namespace
}  // namespace folio::testing

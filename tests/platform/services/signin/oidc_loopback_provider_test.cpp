/*
 * Drives the OpenID Connect sign-in end to end against a fake issuer, with a scripted browser in
 * place of the system one. The provider hands the browser a URL, the browser fetches it from the
 * issuer and follows the redirect to the provider's loopback listener, and the fixture waits for
 * the callback with the result. The tests then compare that result with what the issuer received,
 * what the listener answered and what was logged.
 */
#include <gtest/gtest.h>

#include <future>

#include "platform/services/signin/oidc_loopback_provider.h"
#include "tests/support/fake_issuer.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

namespace folio::testing {
namespace {

using namespace std::chrono_literals;

// The system browser as the tests play it: it loads the issuer's page and follows the
// redirect to the reader's loopback listener, optionally after a stray visit.
struct Browser {
    enum class Mode { Follow, WrongStateFirst, Ignore };
    Mode mode = Mode::Follow;
    std::vector<std::string> opened;
    std::vector<int> listenerStatuses;

    static std::pair<std::string, std::string> Split(const std::string& url) {
        const size_t slash = url.find('/', url.find("://") + 3);
        return {url.substr(0, slash), url.substr(slash)};
    }

    // Returns true in every mode, as if the browser had opened, so the provider learns of a visit
    // that never comes only by waiting.
    bool Open(const std::string& url) {
        opened.push_back(url);
        if (mode == Mode::Ignore) {
            return true;
        }
        const auto [origin, path] = Split(url);
        auto page = httplib::Client(origin).Get(path.c_str());
        // The client does not follow redirects on its own, which lets the test read the Location
        // and make other visits before the real one.
        if (!page || page->status != 302) {
            return true;
        }
        const std::string target = page->get_header_value("Location");
        const auto [listener, back] = Split(target);
        httplib::Client client(listener);
        // The stray visits come first on purpose: the listener has to turn both away and still be
        // there for the real redirect.
        if (mode == Mode::WrongStateFirst) {
            auto wrong = client.Get("/callback?code=stolen&state=guess");
            // A status of -1 means there was no HTTP response at all.
            listenerStatuses.push_back(wrong ? wrong->status : -1);
            auto other = client.Get("/elsewhere");
            listenerStatuses.push_back(other ? other->status : -1);
        }
        auto right = client.Get(back.c_str());
        listenerStatuses.push_back(right ? right->status : -1);
        return true;
    }
};

class OidcProviderTest : public ::testing::Test {
protected:
    // Turns the callback into a blocking call. The promise lives on this stack frame, so the
    // provider has to answer exactly once: a second set_value would throw, and no answer would
    // block here.
    Platform::AccountSignIn Interactive() {
        std::promise<Platform::AccountSignIn> answer;
        provider.SignInInteractive([&](Platform::AccountSignIn result) { answer.set_value(std::move(result)); });
        return answer.get_future().get();
    }
    Platform::AccountSignIn Silent(std::optional<std::string> token) {
        std::promise<Platform::AccountSignIn> answer;
        provider.SignInSilently(std::move(token), [&](Platform::AccountSignIn result) { answer.set_value(std::move(result)); });
        return answer.get_future().get();
    }

    // The provider is declared last, so it is built after the issuer whose address it takes and
    // destroyed before the browser its callback uses. The short 2s limit keeps the timeout case
    // quick.
    FakeIssuer issuer;
    Browser browser;
    LogCapture log;
    Platform::OidcLoopbackProvider provider{{issuer.issuer(), "folio-reader", 2s},
                                            [this](const std::string& url) { return browser.Open(url); }};
};

TEST_F(OidcProviderTest, TheBrowserRoundTripGivesTheAccountAndARefreshToken) {
    const auto result = Interactive();
    ASSERT_TRUE(result.success) << result.error;
    EXPECT_EQ(result.userId, "g-42");
    EXPECT_EQ(result.displayName, "Ann Reader");
    EXPECT_EQ(result.email, "ann@example.org");
    // Two dots separate the three parts of a signed JWT.
    EXPECT_EQ(std::count(result.idToken.begin(), result.idToken.end(), '.'), 2);
    ASSERT_TRUE(result.refreshToken);
    EXPECT_TRUE(issuer.refreshTokens.count(*result.refreshToken));

    ASSERT_EQ(issuer.authorizations.size(), 1u);
    const auto& query = issuer.authorizations[0];
    // A missing parameter reads as an empty string, so it shows up as a failed comparison instead
    // of a dereferenced end iterator.
    const auto value = [&](const char* name) { return query.count(name) ? query.find(name)->second : std::string(); };
    EXPECT_EQ(value("response_type"), "code");
    EXPECT_EQ(value("client_id"), "folio-reader");
    EXPECT_EQ(value("scope"), "openid email profile offline_access");
    EXPECT_EQ(value("code_challenge_method"), "S256");
    EXPECT_EQ(value("prompt"), "select_account");
    // rfind from position 0 is a prefix test; the port is left open.
    EXPECT_EQ(value("redirect_uri").rfind("http://127.0.0.1:", 0), 0u);
    EXPECT_GE(value("state").size(), 32u);
    EXPECT_GE(value("nonce").size(), 32u);
    EXPECT_NE(value("state"), value("nonce"));
    EXPECT_EQ(browser.listenerStatuses, std::vector<int>{200});
}

// Each row sets what the issuer's page does, how the ID token is spoiled and how the browser
// behaves. The rows share one provider, so a failed sign-in must also leave it able to run the
// next.
TEST_F(OidcProviderTest, FailuresOfTheInteractiveFlow) {
    struct Case {
        const char* name;
        FakeIssuer::Page page;
        FakeIssuer::Spoil spoil;
        Browser::Mode mode;
        bool success;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"wrong state, then the right one", FakeIssuer::Page::Approve, FakeIssuer::Spoil::None,
         Browser::Mode::WrongStateFirst, true, ""},
        {"denied", FakeIssuer::Page::Deny, FakeIssuer::Spoil::None, Browser::Mode::Follow, false, "access_denied"},
        {"never comes back", FakeIssuer::Page::Approve, FakeIssuer::Spoil::None, Browser::Mode::Ignore, false,
         "timeout"},
        {"bad nonce", FakeIssuer::Page::Approve, FakeIssuer::Spoil::Nonce, Browser::Mode::Follow, false,
         "invalid_id_token"},
        {"bad audience", FakeIssuer::Page::Approve, FakeIssuer::Spoil::Audience, Browser::Mode::Follow, false,
         "invalid_id_token"},
        {"bad issuer", FakeIssuer::Page::Approve, FakeIssuer::Spoil::Issuer, Browser::Mode::Follow, false,
         "invalid_id_token"},
        {"expired", FakeIssuer::Page::Approve, FakeIssuer::Spoil::Expired, Browser::Mode::Follow, false,
         "invalid_id_token"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        issuer.page = test.page;
        issuer.spoil = test.spoil;
        browser.mode = test.mode;
        // The browser is shared by the rows, so statuses from earlier ones would spoil the exact
        // list compared below.
        browser.listenerStatuses.clear();
        const auto result = Interactive();
        EXPECT_EQ(result.success, test.success) << result.error;
        EXPECT_EQ(result.error, test.error);
        if (test.mode == Browser::Mode::WrongStateFirst) {
            // 400 for the wrong state, 404 for the unknown path, then 200 for the real redirect.
            EXPECT_EQ(browser.listenerStatuses, (std::vector<int>{400, 404, 200}));
        }
    }
}

TEST_F(OidcProviderTest, SilentSignInRotatesTheRefreshTokenAndARefusedOneIsDropped) {
    const auto first = Interactive();
    ASSERT_TRUE(first.refreshToken);
    const auto silent = Silent(first.refreshToken);
    ASSERT_TRUE(silent.success) << silent.error;
    EXPECT_EQ(silent.userId, "g-42");
    ASSERT_TRUE(silent.refreshToken);
    // The issuer hands out a new refresh token with each use, so a caller has to store the
    // returned one in place of the old.
    EXPECT_NE(*silent.refreshToken, *first.refreshToken);

    // The first token was used up by the silent sign-in above. refreshTokenRefused tells the
    // caller that this token is dead, beyond the sign-in having failed.
    const auto reused = Silent(first.refreshToken);
    EXPECT_FALSE(reused.success);
    EXPECT_TRUE(reused.refreshTokenRefused);
    EXPECT_FALSE(Silent(std::nullopt).success);

    provider.SignOut(silent.refreshToken);
    // The revocation runs on a worker: wait for the issuer to have it.
    ASSERT_TRUE(WaitUntil([&] { return !issuer.Revoked().empty(); }));
    EXPECT_EQ(issuer.Revoked(), std::vector<std::string>{*silent.refreshToken});

    // Kept last so that the search covers the log lines of the interactive, silent, refused and
    // sign-out steps together.
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.message.find("refresh-"), std::string::npos) << line.message;
        EXPECT_EQ(line.message.find("code-"), std::string::npos) << line.message;
    }
}

}  // namespace
}  // namespace folio::testing

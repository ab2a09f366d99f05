/*
 * Checks identity tokens at two levels: the verifier by itself, and the sign-in requests of a
 * running server set up to accept such tokens. Both use a loopback issuer whose keys the test
 * makes and publishes, and both take the token times from the fake clock, so expiry and the limit
 * on key fetches can be crossed without waiting. A key has to be published before the first fetch,
 * as a key missing from that fetch is not looked up again for a minute. A separate table covers
 * which issuer URLs are allowed.
 */
#include <gtest/gtest.h>

#include "gameserver/accounts.h"
#include "gameserver/id_token_verifier.h"
#include "tests/support/fake_issuer.h"
#include "tests/gameserver/game_server_fixture.h"
#include "tests/support/fake_clock.h"

namespace folio::testing {
namespace {

using namespace std::chrono_literals;

// The audience on both sides: it is given to the verifier and the server, and written into the
// tokens as "aud".
constexpr const char* CLIENT = "folio-reader";

// Token times are whole seconds, so fractions are dropped.
int64_t Seconds(Clock::TimePoint time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

class IdTokenTest : public ::testing::Test {
protected:
    IdTokenTest() { issuer.Publish({key.Jwk()}); }

    // A correct set of claims, issued now and valid for an hour. Tests change one thing at a time
    // from here.
    Json Claims(const std::string& sub = "g-1") const {
        const int64_t now = Seconds(clock.Now());
        return Json{{"iss", issuer.issuer()}, {"aud", CLIENT}, {"sub", sub}, {"iat", now}, {"exp", now + 3600}};
    }

    // The order matters: the verifier is built from the issuer's address and the clock, so both
    // have to be declared before it.
    FakeIssuer issuer;
    FakeClock clock;
    RsaKey key{"key-1", 2048};
    GameServer::IdTokenVerifier verifier{{issuer.issuer(), CLIENT}, clock};
};

TEST_F(IdTokenTest, OnlyTheIssuersRs256TokensForThisClientAndAccountPass) {
    const int64_t now = Seconds(clock.Now());
    const std::string valid = key.Token(Claims());
    std::string tampered = valid;
    {
        Json claims = Claims("g-2");
        const size_t first = valid.find('.');
        const size_t second = valid.find('.', first + 1);
        // The claims sit between the two dots. The last substr starts at the second dot, so only
        // the first one is added by hand.
        tampered = valid.substr(0, first) + "." + Base64Url(claims.dump()) + valid.substr(second);
    }
    // Shares its kid with the published key, so the verifier finds a key under that name and the
    // signature check has to tell them apart.
    RsaKey stranger("key-1", 2048);
    // Changes one claim and signs afterwards, so the signature is good and the changed claim alone
    // decides the outcome.
    const auto with = [&](const char* member, Json value) {
        Json claims = Claims();
        claims[member] = std::move(value);
        return key.Token(claims);
    };
    struct Case {
        const char* name;
        std::string token;
        bool passes;
    };
    // Expiry has some leeway: 30 seconds late still passes and 61 does not. An issue time 120
    // seconds ahead is refused, and so is a token with no expiry.
    const std::vector<Case> cases = {
        {"valid", valid, true},
        {"audience list holding the client", with("aud", Json::array({"other", CLIENT})), true},
        {"expired within the leeway", with("exp", now - 30), true},
        {"tampered claims", tampered, false},
        {"unsigned", key.Token(Claims(), "none"), false},
        {"HS256 keyed with the public key", key.Token(Claims(), "HS256"), false},
        {"signed by another key with the same kid", stranger.Token(Claims()), false},
        {"another audience", with("aud", "someone-else"), false},
        {"another issuer", with("iss", issuer.issuer() + "/evil"), false},
        {"expired", with("exp", now - 61), false},
        {"issued in the future", with("iat", now + 120), false},
        {"no expiry", [&] { Json c = Claims(); c.erase("exp"); return key.Token(c); }(), false},
        {"another account", key.Token(Claims("g-2")), false},
        {"two parts", valid.substr(0, valid.rfind('.')), false},
        {"oversized", valid + std::string(9000, 'A'), false},
    };
    for (const auto& test : cases) {
        // The account is fixed at "g-1", so a well-signed token for "g-2" fails here.
        EXPECT_EQ(verifier.Verify(test.token, "g-1"), test.passes) << test.name;
    }
}

// The first check fetches the keys at 0 seconds. key-2 is unknown and refused at 0, then found by
// the second fetch at 61; key-3 is refused at 61 and found at 122. Tokens are made anew for each
// check, so they have not expired when the clock moves.
TEST_F(IdTokenTest, RotatedKeysAreFetchedOnceAMinuteAtMostAndWeakKeysAreRefused) {
    ASSERT_TRUE(verifier.Verify(key.Token(Claims()), "g-1"));
    EXPECT_EQ(issuer.jwksFetches.load(), 1);

    RsaKey rotated("key-2", 2048);
    // The old key is listed again because Publish replaces the whole set.
    issuer.Publish({key.Jwk(), rotated.Jwk()});
    EXPECT_FALSE(verifier.Verify(rotated.Token(Claims()), "g-1")) << "the keys were fetched under a minute ago";
    clock.Advance(61s);
    EXPECT_TRUE(verifier.Verify(rotated.Token(Claims()), "g-1")) << "an unknown kid fetches the keys again";
    EXPECT_EQ(issuer.jwksFetches.load(), 2);

    RsaKey later("key-3", 2048);
    issuer.Publish({later.Jwk()});
    EXPECT_FALSE(verifier.Verify(later.Token(Claims()), "g-1")) << "not again within the minute";
    EXPECT_EQ(issuer.jwksFetches.load(), 2);
    clock.Advance(61s);
    EXPECT_TRUE(verifier.Verify(later.Token(Claims()), "g-1"));

    // Published, correctly signed and checked after another 61 seconds, so neither the fetch limit
    // nor the signature explains the refusal; the 1024-bit size does.
    RsaKey weak("key-weak", 1024);
    issuer.Publish({weak.Jwk()});
    clock.Advance(61s);
    EXPECT_FALSE(verifier.Verify(weak.Token(Claims()), "g-1"));
}

TEST(IdTokenUrlTest, IssuersMustBeHttpsExceptOnLoopback) {
    for (const auto& [url, allowed] : std::vector<std::pair<std::string, bool>>{
             {"https://accounts.example.org", true},
             {"http://127.0.0.1:8080", true},
             {"http://127.0.0.1", true},
             {"http://127.0.0.1.evil.example", false},
             {"http://accounts.example.org", false},
             {"ftp://127.0.0.1", false},
             {"https://", false}}) {
        EXPECT_EQ(GameServer::IdTokenVerifier::AllowedUrl(url), allowed) << url;
    }
}

// Runs the sign-in requests against a whole server that trusts the loopback issuer.
class OidcSignInTest : public GameServerTest {
protected:
    void SetUp() override {
        issuer.Publish({key.Jwk()});
        // Has to be set before the base SetUp, which starts the server and applies these options.
        configure = [this](GameServer::GameServerOptions& options) {
            options.oidc = GameServer::OidcSettings{issuer.issuer(), CLIENT};
        };
        GameServerTest::SetUp();
    }

    // The service id is fixed at "g-9"; tests vary the token alone.
    Json Service(const std::string& token) const {
        return {{"platform", "google"}, {"sid", "g-9"}, {"token", token}, {"info", Json::object()}};
    }
    // Takes the subject as a parameter so that a test can make it differ from the service id.
    std::string Token(const std::string& sub) const {
        const int64_t now = Seconds(clock.Now());
        return key.Token(
            Json{{"iss", issuer.issuer()}, {"aud", CLIENT}, {"sub", sub}, {"iat", now}, {"exp", now + 600}});
    }

    FakeIssuer issuer;
    RsaKey key{"key-1", 2048};
};

TEST_F(OidcSignInTest, AnIdentityTokenLinksAndSignsInWhileAForgedOneGetsFalse) {
    const Json user = SignIn(1);
    // A signed-in user links the service account first; the next request carries no user and
    // reaches the same uid through the token.
    EXPECT_EQ(Ok("service_login", With(user, Service(Token("g-9"))))["uid"], 1);
    EXPECT_EQ(Ok("service_auth", Service(Token("g-9")))["uid"], 1);

    RsaKey forger("key-1", 2048);
    const int64_t now = Seconds(clock.Now());
    // The same claims and kid as a good token, so the signing key is the one difference.
    const std::string forged =
        forger.Token(Json{{"iss", issuer.issuer()}, {"aud", CLIENT}, {"sub", "g-9"}, {"iat", now}, {"exp", now + 600}});
    // A rejected token is a successful envelope whose record is false, not an error, which is why
    // Ok is used here.
    EXPECT_EQ(Ok("service_auth", Service(forged)), false);
    EXPECT_EQ(Ok("service_auth", Service(Token("g-other"))), false) << "sub must be the sid";
    // The HMAC tokens of the service secret still work beside it.
    const std::string hmac = GameServer::MakePlatformToken(TEST_SECRET, "google", "g-9", now + 600);
    EXPECT_EQ(Ok("service_auth", Service(hmac))["uid"], 1);
}

}  // namespace
}  // namespace folio::testing

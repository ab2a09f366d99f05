// Device and platform accounts, and the identity check of every request that carries "user".

#include "gameserver/accounts.h"
#include "gameserver/server_time.h"
#include "tests/gameserver/game_server_fixture.h"

namespace folio::testing {
namespace {

using AccountTest = GameServerTest;

// A device account is found by its GUID, so repeating the request is harmless: uid 0 asks for an
// account and gets the existing one if the GUID is known. Only a new GUID moves on to uid 2.
TEST_F(AccountTest, DeviceAccountIsCreatedOnceAndResumedWithItsGuid) {
    const Json first = Ok("auth", {{"token", Guid(1)}, {"uid", 0}, {"info", Json::object()}});
    EXPECT_EQ(first, (Json{{"reauth", false}, {"uid", 1}}));
    EXPECT_EQ(pushed["userinfo"]["gems"], 10) << "the starting gems come with the answer";

    // The first answer was lost: the same GUID with uid 0 again finds the same account.
    EXPECT_EQ(Ok("auth", {{"token", Guid(1)}, {"uid", 0}, {"info", Json::object()}})["uid"], 1);
    EXPECT_EQ(Ok("auth", {{"token", Guid(1)}, {"uid", 1}, {"info", Json::object()}})["uid"], 1);
    EXPECT_EQ(Ok("auth", {{"token", Guid(2)}, {"uid", 0}, {"info", Json::object()}})["uid"], 2);
}

TEST_F(AccountTest, UnknownOrMismatchedDeviceAccountAsksForReauth) {
    SignIn(1);
    // The first pair has a real uid with an unknown GUID, the second a real GUID with another uid.
    // Both get a normal answer with reauth set and uid -1, not a refusal, and no account is made
    // for the unknown GUID.
    for (const auto& [guid, uid] : {std::pair{Guid(9), 1}, {Guid(1), 7}}) {
        EXPECT_EQ(Ok("auth", {{"token", guid}, {"uid", uid}, {"info", Json::object()}}),
                  (Json{{"reauth", true}, {"uid", -1}}));
    }
}

TEST_F(AccountTest, MalformedAuthCreatesNothing) {
    // Each entry breaks one parameter and leaves the others valid: the form of the GUID, its upper
    // case letters, the type or sign of uid, and info that is an array's text, too long or absent.
    const Json cases[] = {
        {{"token", "not-a-guid"}, {"uid", 0}, {"info", Json::object()}},
        {{"token", "12345678-1234-1234-1234-123456789ABC"}, {"uid", 0}, {"info", Json::object()}},
        {{"token", Guid(5)}, {"uid", "x"}, {"info", Json::object()}},
        {{"token", Guid(5)}, {"uid", -1}, {"info", Json::object()}},
        {{"token", Guid(5)}, {"uid", 0}, {"info", "[1,2]"}},
        {{"token", Guid(5)}, {"uid", 0}, {"info", Json{{"x", std::string(5000, 'a')}}}},
        {{"token", Guid(5)}, {"uid", 0}},
    };
    for (const Json& parameters : cases) {
        EXPECT_EQ(Refused("auth", parameters)["code"], 2) << parameters.dump();
    }
    // The next account made is the first one: none of the refusals created one.
    EXPECT_EQ(Ok("auth", {{"token", Guid(6)}, {"uid", 0}, {"info", Json::object()}})["uid"], 1);
}

TEST_F(AccountTest, EveryRequestWithUserChecksItsToken) {
    const Json user = SignIn(1);
    // The second account makes Guid(2) and uid 2 real, so the first two cases below fail because
    // token and uid do not belong together, not because one of them is unknown.
    SignIn(2);
    Json wrongToken = user;
    wrongToken["token"] = Guid(2);
    Json otherUid = user;
    otherUid["uid"] = "2";
    Json unknownUid = user;
    unknownUid["uid"] = "99";
    Json wrongPlatform = user;
    wrongPlatform["platform"] = "google";
    // The uid inside "user" is text, unlike the numeric uid of the auth request. The right value
    // as a number is still refused.
    Json numericUid = user;
    numericUid["uid"] = 1;
    const std::pair<const char*, Json> cases[] = {
        {"wrong token", With(wrongToken)},
        {"another user's uid", With(otherUid)},
        {"unknown uid", With(unknownUid)},
        {"unlinked platform account", With(wrongPlatform)},
        {"uid as a number", With(numericUid)},
        {"not JSON", {{"user", "{platform"}}},
        {"missing", Json::object()},
    };
    for (const auto& [what, parameters] : cases) {
        // The mix of reading and changing requests shows that the check does not depend on the
        // kind of request.
        for (const char* request : {"userinfo", "novels", "dailyreward_apply", "buy_variant"}) {
            const Json error = Refused(request, parameters);
            EXPECT_EQ(error["code"], 2) << what << " " << request;
        }
    }
    // The unaltered identity still works, so the refusals came from the altered field. The gems
    // are still 10, so no refused reward or purchase touched the balance.
    EXPECT_EQ(Ok("userinfo", With(user))["gems"], 10);
}

// Follows one platform account through its life: service_auth answers false until service_login
// ties it to the signed-in device account, after which service_auth alone leads to uid 1. Both
// calls hand out a token of the server's own, which later requests carry in place of the
// platform's identity token.
TEST_F(AccountTest, PlatformAccountIsLinkedThenSignsInWithItsOwnToken) {
    const Json user = SignIn(1);
    const int64_t expiry = GameServer::UnixSeconds(clock.Now()) + 600;
    const std::string identity = GameServer::MakePlatformToken(TEST_SECRET, "google", "g-77", expiry);
    const Json service = {{"platform", "google"}, {"sid", "g-77"}, {"token", identity},
                          {"info", Json::object()}};

    EXPECT_EQ(Ok("service_auth", service), false) << "not linked yet";
    const Json linked = Ok("service_login", With(user, service));
    EXPECT_EQ(linked["uid"], 1);
    const Json signedIn = Ok("service_auth", service);
    EXPECT_EQ(signedIn["uid"], 1);

    // The uid here is the platform's own id, "g-77", not the account's number 1. The platform
    // field decides how it is looked up.
    const Json platformUser{{"platform", "google"}, {"uid", "g-77"},
                            {"token", signedIn["token"]}, {"lang", "en"}};
    EXPECT_EQ(Ok("userinfo", With(platformUser))["gems"], 10);
    Json firstDevice = platformUser;
    firstDevice["token"] = linked["token"];
    EXPECT_EQ(Ok("userinfo", With(firstDevice))["gems"], 10) << "each device keeps its token";

    // The link gave the first token and the sign-in above the second, so five more make seven.
    // Keeping the latest five drops the first two, and firstDevice holds the very first.
    for (int device = 0; device < 5; ++device) {
        Ok("service_auth", service);
    }
    EXPECT_EQ(Refused("userinfo", With(firstDevice))["code"], 2) << "only the latest five stay";
    Json guessed = platformUser;
    guessed["token"] = std::string(64, '0');
    EXPECT_EQ(Refused("userinfo", With(guessed))["code"], 2);
}

TEST_F(AccountTest, PlatformIdentityTokensAreVerified) {
    const Json user = SignIn(1);
    const int64_t now = GameServer::UnixSeconds(clock.Now());
    // Each token has one fault when offered for "g-1": it ran out a second ago, was signed with
    // another secret, names "g-2", or is not a token at all. The expiry is measured on the
    // fixture's clock.
    const std::pair<const char*, std::string> cases[] = {
        {"expired", GameServer::MakePlatformToken(TEST_SECRET, "google", "g-1", now - 1)},
        {"other secret", GameServer::MakePlatformToken("guess", "google", "g-1", now + 60)},
        {"other account", GameServer::MakePlatformToken(TEST_SECRET, "google", "g-2", now + 60)},
        {"garbage", "abc"},
    };
    for (const auto& [what, token] : cases) {
        const Json service = {{"platform", "google"}, {"sid", "g-1"}, {"token", token},
                              {"info", Json::object()}};
        // A token that fails the check is answered with false, the same answer as for an account
        // not yet linked, and not with an error code.
        EXPECT_EQ(Ok("service_login", With(user, service)), false) << what;
    }
    // An unsupported platform is a bad request and gives code 2, unlike a bad token for a
    // supported one.
    const Json other = {{"platform", "apple"}, {"sid", "g-1"}, {"token", "x"}, {"info", Json::object()}};
    EXPECT_EQ(Refused("service_auth", other)["code"], 2);
}

TEST_F(AccountTest, WithoutASecretPlatformSignInIsRefused) {
    // The account must be made after this start, so that it belongs to the server that has no
    // platform secret.
    StartServer(std::nullopt);
    const Json user = SignIn(1);
    const int64_t expiry = GameServer::UnixSeconds(clock.Now()) + 600;
    // A token signed with an empty key must not pass for one signed with no key configured.
    const std::string token = GameServer::MakePlatformToken("", "google", "g-1", expiry);
    const Json service = {{"platform", "google"}, {"sid", "g-1"}, {"token", token},
                          {"info", Json::object()}};
    EXPECT_EQ(Ok("service_login", With(user, service)), false);
}

TEST_F(AccountTest, LanguageIsStoredAndSelectsTheTexts) {
    Json user = SignIn(1);
    Ok("userinfo", With(user));
    // The field is left out altogether until a language is chosen, so readers of the record must
    // expect it to be missing.
    EXPECT_FALSE(pushed["userinfo"].contains("lang")) << "a new account has chosen no language";
    EXPECT_EQ(Refused("set_language", With(user, {{"lang", "english"}}))["code"], 2);
    Ok("set_language", With(user, {{"lang", "ru"}}));
    // The earlier record had no "lang", so this value shows that set_language pushes a fresh
    // userinfo record.
    EXPECT_EQ(pushed["userinfo"]["lang"], "ru");
}

TEST_F(AccountTest, TheTextsAreTheIdentitysLanguageOrTheDefaultsNeverAMix) {
    Json user = SignIn(1);
    struct Case {
        const char* lang;
        Json texts;
    };
    for (const Case& c : {Case{"ru", Json{{"Hello", "Привет"}}}, Case{"en", Json{{"Hello", "Hello"}, {"Bye", "Bye"}}},
                          Case{"de", Json{{"Hello", "Hello"}, {"Bye", "Bye"}}}}) {
        // The language is taken from the identity sent with the request; set_language is not
        // called here. Russian has no "Bye" and the answer leaves it out instead of filling it in
        // from English, while German has no texts and gets the whole default set.
        user["lang"] = c.lang;
        EXPECT_EQ(Ok("local", With(user)), c.texts) << c.lang;
    }
}

}  // namespace
}  // namespace folio::testing

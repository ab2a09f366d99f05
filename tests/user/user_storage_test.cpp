/*
 * Runs the user storage through sign-in, account linking, logout, refreshes and rewards against
 * the in-process server. Most calls only start a request; the test then ticks frames with `Until`
 * until a callback has left its mark, and `Until` also fails once the channel reports an error.
 * Where a platform sign-in is involved, the test itself must hand the provider's answer to the
 * double. `Restart` replaces the storage and the channel but keeps the store and the doubles, so
 * saved accounts and recorded calls carry over while listeners must be added again.
 */
#include <gtest/gtest.h>

#include "server/promocode_request.h"
#include "tests/user/user_fixture.h"
#include "user/daily_rewards.h"
#include "user/device_guid.h"

namespace folio::testing {
namespace {

using User::DeviceGuid;

// The settings hold the secret as Base64, whereas requests carry its text form, so comparing the
// two needs this conversion. An unreadable secret gives an empty string.
std::string GuidTextOf(MemoryKeyValueStore& store) {
    const auto guid = DeviceGuid::FromBase64(store.GetString("token", ""));
    return guid ? guid->ToText() : std::string();
}

TEST_F(UserTest, FirstStartMakesADeviceAccountStoredBeforeTheServerAnswers) {
    std::vector<bool> statuses;
    // Subscribing before `Init` records the state at that moment first, which is why the list
    // checked below begins with false.
    user->SubscribeLoginStatus([&statuses](bool loggedIn) { statuses.push_back(loggedIn); });
    bool completed = false;
    user->Init([&completed](bool, bool) { completed = true; });
    // Before any answer: a secret and uid 0 are already in the settings.
    EXPECT_EQ(store.GetInt("uid", -1), 0);
    // A GUID has 16 bytes, and Base64 turns each started group of 3 bytes into 4 characters: 6
    // groups make 24. No frame has been ticked yet, so the secret cannot have come from an answer.
    EXPECT_EQ(store.GetString("token", "").size(), 24u);
    EXPECT_FALSE(completed);

    ASSERT_TRUE(Until([&completed] { return completed; })) << Errors();
    const int32_t uid = store.GetInt("uid", 0);
    EXPECT_GT(uid, 0);
    EXPECT_EQ(user->id(), uid);
    EXPECT_TRUE(user->isLoggedIn());
    EXPECT_EQ(user->authMethod(), "custom");
    EXPECT_EQ(analytics.registered, std::vector<int32_t>{uid});
    ASSERT_EQ(analytics.authenticated.size(), 1u);
    EXPECT_EQ(analytics.authenticated[0], std::make_pair(uid, std::string("custom")));
    EXPECT_EQ(reportedIds, std::vector<int32_t>{uid});
    // One false from subscribing and one true from the sign-in; a repeated notification would
    // lengthen the list.
    EXPECT_EQ(statuses, (std::vector<bool>{false, true}));
    // The pushed record of the answer arrived before the completion.
    EXPECT_EQ(user->gems().count(), 20);
    EXPECT_EQ(user->keys().count(), 2);
    EXPECT_TRUE(user->keys().isInited());

    const Json& identity = requests->user();
    EXPECT_EQ(identity["platform"], "custom");
    EXPECT_EQ(identity["uid"], std::to_string(uid));
    EXPECT_EQ(identity["token"], GuidTextOf(store));
    // While the record names no language, the identity is expected to carry "de".
    EXPECT_EQ(identity["lang"], user->lang().value_or("de"));
    // The scheduler must know the keys object exactly once. The count compares addresses, so a
    // second registration of the same object would show as 2.
    EXPECT_EQ(std::count(scheduler.performers.begin(), scheduler.performers.end(), &user->keys()),
              1);
}

TEST_F(UserTest, TheCompletionReportsWhetherTheAccountIsNew) {
    const InitResult first = InitAndWait();
    EXPECT_TRUE(first.success);
    EXPECT_TRUE(first.isNew);
    const int32_t uid = user->id();
    const std::string token = store.GetString("token", "");

    // The store survives, so the second start finds the uid and secret of the first and must sign
    // in to the same account.
    Restart();
    const InitResult second = InitAndWait();
    EXPECT_TRUE(second.success);
    EXPECT_FALSE(second.isNew);
    EXPECT_EQ(user->id(), uid);
    EXPECT_EQ(store.GetString("token", ""), token);
    // The analytics double also outlives the restart, so a size of 1 means the second start
    // registered nobody.
    EXPECT_EQ(analytics.registered.size(), 1u);
    EXPECT_EQ(requests->user()["token"], GuidTextOf(store));
}

TEST_F(UserTest, AReauthAnswerReplacesTheDeviceAccount) {
    InitAndWait();
    const int32_t uid = user->id();
    const std::string token = store.GetString("token", "");
    // The server no longer knows this uid with this secret.
    store.SetInt("uid", uid + 1000);
    // The altered uid stays in the store and goes out with the next `Init`. The server's answer
    // must then lead to a new secret and a new uid, both saved over the old ones.
    Restart();
    const InitResult result = InitAndWait();
    EXPECT_TRUE(result.isNew);
    EXPECT_NE(store.GetString("token", ""), token);
    EXPECT_NE(user->id(), uid);
    EXPECT_EQ(store.GetInt("uid", 0), user->id());
    // One registration comes from the first start and one from the replacement account.
    EXPECT_EQ(analytics.registered.size(), 2u);
}

// Damaged settings must not block the start: the unreadable secret is replaced by a readable one,
// and the unknown method ends as "custom".
TEST_F(UserTest, AnUnreadableStoredSecretOrMethodStillSignsTheDeviceIn) {
    store.SetString("token", "garbage that is no base64");
    store.SetString("auth", "carrier pigeon");
    const InitResult result = InitAndWait();
    EXPECT_TRUE(result.success);
    EXPECT_TRUE(result.isNew);
    EXPECT_TRUE(DeviceGuid::FromBase64(store.GetString("token", "")));
    EXPECT_EQ(user->authMethod(), "custom");
}

// Unlike a wrong positive uid, which leads to a new account, a negative one keeps the old account:
// the stored secret is enough to find it, and the right uid is written back over -4.
TEST_F(UserTest, ADamagedNegativeUidFindsTheAccountByItsSecret) {
    InitAndWait();
    const int32_t uid = user->id();
    store.SetInt("uid", -4);
    Restart();
    const InitResult result = InitAndWait();
    EXPECT_TRUE(result.success);
    EXPECT_EQ(user->id(), uid);
    EXPECT_EQ(store.GetInt("uid", 0), uid);
}

TEST_F(UserTest, LaterRequestsCarryTheIdentityAndPushedRecordsLandBeforeTheirCallbacks) {
    InitAndWait();
    bool loaded = false;
    user->LoadUserInfo([&loaded](bool success) { loaded = success; });
    ASSERT_TRUE(Until([&loaded] { return loaded; })) << Errors();

    // An optional tells "callback not run yet" apart from any gem count, so the wait below cannot
    // end too early.
    std::optional<int32_t> gemsInCallback;
    Server::PromocodeRequest::RequestActivation(
        *requests, "HARBOR",
        [this, &gemsInCallback](bool, const Server::PromocodeRequest::ActivationInfo& info) {
            EXPECT_EQ(info.result, Server::PromocodeRequest::ActivationInfo::ResultType::Success);
            gemsInCallback = user->gems().count();
        });
    ASSERT_TRUE(Until([&] { return gemsInCallback.has_value(); })) << Errors();
    // The count was read inside the callback, so 45 instead of the starting 20 shows that the
    // pushed record was applied first.
    EXPECT_EQ(*gemsInCallback, 45);
}

TEST_F(UserTest, ADailyRewardAnswerUpdatesGemsAndTheRewardStateBeforeItsCallback) {
    InitAndWait();
    User::DailyRewards rewards(*requests);
    bool inited = false;
    rewards.Init([&inited](bool success) { inited = success; });
    // No frame is ticked between `Init` and this check, so the completion has to come during the
    // call itself.
    EXPECT_TRUE(inited);
    bool loaded = false;
    rewards.LoadRewards([&](bool) {
        loaded = true;
        EXPECT_TRUE(rewards.hasReward());
        EXPECT_EQ(rewards.commonRewards().size(), 7u);
    });
    ASSERT_TRUE(Until([&loaded] { return loaded; })) << Errors();

    bool applied = false;
    rewards.ActivateReward([&](bool success) {
        applied = success;
        // The reward adds 5 to the starting 20. Checking inside the callback pins the order: gems
        // and reward state are updated before the caller hears of success.
        EXPECT_EQ(user->gems().count(), 25);
        EXPECT_FALSE(rewards.hasReward());
    });
    ASSERT_TRUE(Until([&applied] { return applied; })) << Errors();
}

TEST_F(UserTest, ALocalSpendTheServerDidNotMakeIsUndoneByTheRefresh) {
    InitAndWait();
    std::vector<int32_t> changes;
    user->gems().onCountChanged().Add([&changes](int32_t count) { changes.push_back(count); });
    // Spending lowers the count at once on the device and also asks the server for the record,
    // which the next check sees as a pending request.
    ASSERT_TRUE(user->gems().Consume(5));
    EXPECT_TRUE(user->infoRequested());
    // Spending again while the refresh is in flight asks for nothing more.
    ASSERT_TRUE(user->gems().Consume(1));
    ASSERT_TRUE(Until([this] { return !user->infoRequested(); })) << Errors();
    // 20 - 5 gives 15, another 1 gives 14, and then the server's record, which knows of neither
    // spend, brings back 20. Listeners hear each step.
    EXPECT_EQ(changes, (std::vector<int32_t>{15, 14, 20}));
}

TEST_F(UserTest, ComingBackFromTheBackgroundRefreshesTheRecordOnlyWhenSignedIn) {
    // Nobody is signed in yet, so coming back must leave the channel without a request.
    user->OnApplicationPause(false);
    EXPECT_FALSE(requests->hasActiveRequest());
    InitAndWait();
    // Zeroing the count on the device makes the refresh visible: the 20 awaited below can then
    // only come from the server's record.
    user->gems().Update(0, {});
    user->OnApplicationPause(true);
    user->OnApplicationPause(false);
    ASSERT_TRUE(Until([this] { return user->gems().count() == 20; })) << Errors();
}

// Follows one account through linking, a silent sign-in after a restart and a logout. The order
// matters, because the restart relies on the saved link and the later counts build on the earlier
// ones.
TEST_F(UserTest, APlatformAccountIsLinkedUsedAtTheNextStartAndDroppedAgain) {
    InitAndWait();
    const int32_t deviceUid = user->id();
    int userChanges = 0;
    user->onUserChanged.Add([&userChanges] { ++userChanges; });

    std::optional<bool> linked;
    user->Login("google", [&linked](bool success) { linked = success; });
    ASSERT_EQ(servicesAuth.interactiveCalls, 1);
    // The interactive sign-in stays open until the test supplies its result here, with a token
    // signed by the secret the server was started with.
    servicesAuth.Complete(FakeServicesAuth::Success("g-123", PlatformToken("g-123")));
    ASSERT_TRUE(Until([&linked] { return linked.has_value(); })) << Errors();
    EXPECT_TRUE(*linked);
    // Lets requests that follow the link finish, so the change count below covers them too.
    Settle();
    EXPECT_EQ(userChanges, 1);
    EXPECT_EQ(user->authMethod(), "google");
    // Linking attaches the provider to the existing account, so the uid stays. Only the identity
    // sent with requests changes, to the provider's own id "g-123".
    EXPECT_EQ(user->id(), deviceUid);
    const Json identity = requests->user();
    EXPECT_EQ(identity["platform"], "google");
    EXPECT_EQ(identity["uid"], "g-123");
    ASSERT_TRUE(identity["token"].is_string());
    EXPECT_FALSE(identity["token"].get<std::string>().empty());
    // Later requests carry a different token from the one the provider issued. The load below
    // shows that the server accepts it.
    EXPECT_NE(identity["token"], PlatformToken("g-123"));
    bool loaded = false;
    user->LoadUserInfo([&loaded](bool success) { loaded = success; });
    ASSERT_TRUE(Until([&loaded] { return loaded; })) << Errors();

    Restart();
    InitResult result;
    user->Init([&result](bool success, bool isNew) { result = {true, success, isNew}; });
    // After the restart `Init` takes the silent route, without an interactive sign-in, because the
    // method was saved as "google".
    ASSERT_EQ(servicesAuth.silentCalls, 1);
    servicesAuth.Complete(FakeServicesAuth::Success("g-123", PlatformToken("g-123")));
    ASSERT_TRUE(Until([&result] { return result.called; })) << Errors();
    EXPECT_FALSE(result.isNew);
    EXPECT_EQ(user->id(), deviceUid);
    EXPECT_EQ(requests->user()["platform"], "google");

    // The restart destroyed the storage that held the first listener. The counter itself goes on:
    // 1 from linking plus 1 from the logout gives the 2 checked below.
    user->onUserChanged.Add([&userChanges] { ++userChanges; });
    std::vector<bool> statuses;
    user->SubscribeLoginStatus([&statuses](bool loggedIn) { statuses.push_back(loggedIn); });
    std::optional<bool> dropped;
    user->Logout([&dropped](bool success) { dropped = success; });
    // The logged-out state holds as soon as `Logout` returns; signing in to the device account
    // again takes server answers, awaited below.
    EXPECT_FALSE(user->isLoggedIn());
    EXPECT_EQ(servicesAuth.signOuts, 1) << "the provider forgets its session";
    ASSERT_TRUE(Until([&dropped] { return dropped.has_value(); })) << Errors();
    EXPECT_TRUE(*dropped);
    EXPECT_EQ(userChanges, 2);
    // True on subscribing, false at the logout, and true again once the device account is signed
    // in.
    EXPECT_EQ(statuses, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(user->authMethod(), "custom");
    EXPECT_EQ(requests->user()["platform"], "custom");
    // This storage has signed in twice, with the platform account and then with the device
    // account, yet its keys are registered once.
    EXPECT_EQ(std::count(scheduler.performers.begin(), scheduler.performers.end(), &user->keys()),
              1);
}

TEST_F(UserTest, AFailedPlatformSignInAtStartFallsBackToTheDeviceAccount) {
    InitAndWait();
    const int32_t deviceUid = user->id();
    struct Case {
        const char* name;
        Platform::SignInResult result;
    };
    // The rows fail at different stages: at the provider, at the server's token check, and, with a
    // properly signed token, because no account is linked to "g-new". None of them may create a
    // new account.
    const Case cases[] = {
        {"provider failed", FakeServicesAuth::Failure()},
        {"server refused the token", FakeServicesAuth::Success("g-9", "1.forged")},
        {"account never linked", FakeServicesAuth::Success("g-new", PlatformToken("g-new"))},
    };
    for (const Case& c : cases) {
        // The round before ended on the device account, so the method is set again to make the
        // next `Init` try the platform first.
        store.SetString("auth", "google");
        Restart();
        InitResult result;
        user->Init([&result](bool success, bool isNew) { result = {true, success, isNew}; });
        servicesAuth.Complete(c.result);
        ASSERT_TRUE(Until([&result] { return result.called; })) << c.name << Errors();
        EXPECT_FALSE(result.isNew) << c.name;
        EXPECT_EQ(user->id(), deviceUid) << c.name;
        EXPECT_EQ(user->authMethod(), "custom") << c.name;
        EXPECT_EQ(requests->user()["platform"], "custom") << c.name;
    }
}

TEST_F(UserTest, LinkingThatFailsOrIsNotSupportedKeepsTheUser) {
    InitAndWait();
    // A copy, not a reference, so the comparison at the end is with the identity from before the
    // attempts.
    const Json identity = requests->user();
    std::vector<bool> results;
    user->Login("facebook", [&results](bool success) { results.push_back(success); });
    // An unsupported method must not open the provider's sign-in at all.
    EXPECT_EQ(servicesAuth.interactiveCalls, 0);
    user->Login("google", [&results](bool success) { results.push_back(success); });
    servicesAuth.Complete(FakeServicesAuth::Failure());
    user->Login("google", [&results](bool success) { results.push_back(success); });
    servicesAuth.Complete(FakeServicesAuth::Success("g-1", "1.forged"));
    ASSERT_TRUE(Until([&results] { return results.size() == 2; })) << Errors();
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
    EXPECT_EQ(requests->user(), identity);
    EXPECT_EQ(user->authMethod(), "custom");
}

TEST_F(UserTest, ALanguageChangeIsReportedOnceAndTravelsWithLaterRequests) {
    InitAndWait();
    int userChanges = 0;
    user->onUserChanged.Add([&userChanges] { ++userChanges; });
    std::vector<bool> results;
    user->SetLanguage("ru", [&results](bool changed) { results.push_back(changed); });
    ASSERT_TRUE(Until([&results] { return results.size() == 1; })) << Errors();
    // Asking for the language already in use still completes, but reports false and raises no
    // second user change.
    user->SetLanguage("ru", [&results](bool changed) { results.push_back(changed); });
    ASSERT_TRUE(Until([&results] { return results.size() == 2; })) << Errors();
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    EXPECT_EQ(userChanges, 1);
    EXPECT_EQ(user->lang(), "ru");
}

TEST_F(UserTest, ANewLoginStatusListenerHearsTheCurrentStateAtOnce) {
    std::vector<bool> before;
    // The handle is kept because unsubscribing needs it later.
    const EventHandle handle =
        user->SubscribeLoginStatus([&before](bool loggedIn) { before.push_back(loggedIn); });
    InitAndWait();
    std::vector<bool> after;
    user->SubscribeLoginStatus([&after](bool loggedIn) { after.push_back(loggedIn); });
    // Read straight after subscribing with no frame in between, so the current state is delivered
    // during the subscribe call.
    EXPECT_EQ(after, std::vector<bool>{true});
    // Removed before the logout, so this listener's list stays at false, true while the remaining
    // one also hears the false.
    user->UnsubscribeLoginStatus(handle);
    // The completion may be null. No frame is ticked afterwards, so the lists end with the logout
    // and do not yet show the device account signing in again.
    user->Logout(nullptr);
    EXPECT_EQ(before, (std::vector<bool>{false, true}));
    EXPECT_EQ(after, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace folio::testing

/*
 * Checks the two player resources, gems as a plain count and keys that come back over time and can
 * be unlimited for a while. A server record sets the state through Update, and Consume takes from
 * it. Keys have no timer of their own here: reading the count, spending or asking for the
 * unlimited state compares the clock with the stored times and may change the state and raise
 * events. The tests therefore move a fake clock, make one call and then look at the events it
 * caused.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "tests/platform/device/fake_services.h"
#include "tests/support/fake_clock.h"
#include "user/gems_resource.h"
#include "user/keys_resource.h"
#include "user/resource.h"

namespace folio::testing {
namespace {

using namespace std::chrono_literals;
using Modifiers = std::vector<std::shared_ptr<Server::ResourceModifier>>;
using User::GemsResource;
using User::KeysResource;
using User::ResourceUtil;

Modifiers Infinite(int32_t seconds) {
    return {std::make_shared<Server::InfiniteModifier>(seconds)};
}

TEST(GemsResourceTest, SpendingNeedsAPositiveAmountThatIsHeld) {
    struct Case {
        int32_t held;
        int32_t spend;
        bool spent;
        int32_t left;
    };
    // Spending 5 of 4, 0 or a negative amount is refused and leaves the count alone. Spending
    // exactly what is held is allowed and leaves 0.
    const Case cases[] = {
        {4, 5, false, 4}, {4, 0, false, 4}, {4, -1, false, 4}, {4, 4, true, 0}, {10, 3, true, 7}};
    for (const Case& c : cases) {
        GemsResource gems;
        // The record comes before the listeners are added, so only the events of Consume are
        // counted.
        gems.Update(c.held, {});
        std::vector<int32_t> changes;
        int refreshes = 0;
        gems.onCountChanged().Add([&changes](int32_t count) { changes.push_back(count); });
        gems.updateResources.Add([&refreshes] { ++refreshes; });
        EXPECT_EQ(gems.Consume(c.spend), c.spent) << c.held << " - " << c.spend;
        EXPECT_EQ(gems.count(), c.left);
        EXPECT_EQ(changes, c.spent ? std::vector<int32_t>{c.left} : std::vector<int32_t>{});
        EXPECT_EQ(refreshes, c.spent ? 1 : 0);
    }
}

TEST(GemsResourceTest, ARecordRaisesTheEventOnlyWhenTheCountChanges) {
    GemsResource gems;
    std::vector<int32_t> changes;
    gems.onCountChanged().Add([&changes](int32_t count) { changes.push_back(count); });
    gems.Update(20, Infinite(60));
    gems.Update(20, {});
    gems.Update(15, {});
    // The second record repeats 20 and stays silent, even though its modifiers differ from those
    // of the first.
    EXPECT_EQ(changes, (std::vector<int32_t>{20, 15}));
    EXPECT_FALSE(ResourceUtil::HasCount(gems, 16));
    EXPECT_TRUE(ResourceUtil::HasCount(gems, 15));
}

class KeysResourceTest : public ::testing::Test {
protected:
    KeysResourceTest() {
        keys.onCountChanged().Add([this](int32_t count) { changes.push_back(count); });
        keys.onInfinityChanged().Add([this] { ++infinityChanges; });
        keys.updateResources.Add([this] { ++refreshes; });
    }
    // A record of `count` of 2 keys restoring every 100 s, the next in `timeLeft`.
    void Record(int32_t count, int32_t timeLeft, const Modifiers& modifiers = {}) {
        keys.Update(count, timeLeft, 100, 2, modifiers);
        // Update raises events itself, so the counters are reset to leave only those of the calls
        // that follow.
        changes.clear();
        infinityChanges = 0;
        refreshes = 0;
    }

    FakeClock clock;
    // Declared after the clock because it is constructed from it, and members are initialised in
    // order of declaration.
    KeysResource keys{clock};
    std::vector<int32_t> changes;
    int infinityChanges = 0;
    int refreshes = 0;
};

TEST_F(KeysResourceTest, BeforeAnyRecordTheDefaultsHoldAndTheFirstCheckAddsAKey) {
    EXPECT_EQ(keys.maxCount(), 2);
    EXPECT_EQ(keys.recoverTime(), 1700);
    // Reading the count is what runs the check. No recovery time has been set yet, so the check
    // adds a key at once and starts a full period of 1700 s.
    EXPECT_EQ(keys.count(), 1);
    EXPECT_EQ(changes, std::vector<int32_t>{1});
    EXPECT_EQ(keys.recoverTimeLeft(), std::chrono::seconds(1700));
    FakeNotificationPlatform platform;
    keys.Execute(platform);
    // One of two keys is missing, yet nothing is scheduled before a record has arrived.
    EXPECT_TRUE(platform.sent.empty());
}

TEST_F(KeysResourceTest, AKeyIsRestoredOnceItsRemainingWholeSecondsReachZero) {
    struct Case {
        std::chrono::milliseconds sinceRecord;
        int32_t count;
    };
    // The record says the next key comes in 10 s.
    const Case cases[] = {{8'000ms, 1}, {9'000ms, 1}, {9'100ms, 2}, {10'500ms, 2}};
    for (const Case& c : cases) {
        Record(1, 10);
        clock.Advance(c.sinceRecord);
        EXPECT_EQ(keys.count(), c.count) << c.sinceRecord.count();
        // A new FakeClock stands at the starting time, so each case begins at the same moment.
        clock.Set(FakeClock().Now());
    }
}

TEST_F(KeysResourceTest, ARestoreRaisesTheCountAndStartsTheNextPeriodFromTheCheck) {
    // The remaining time is cut to whole seconds. In the cases above, 0.9 s left after 9.1 s
    // already counts as 0 and restores the key, while exactly 1 s left does not.
    Record(0, 1);
    clock.Advance(1'500ms);
    EXPECT_EQ(keys.count(), 1);
    EXPECT_EQ(changes, std::vector<int32_t>{1});
    // The key was due 0.5 s before the check, but the new period is counted from the check and has
    // its full 100 s.
    EXPECT_EQ(keys.recoverTimeLeft(), std::chrono::seconds(100));
    // A long absence restores one key per check, not all of them.
    clock.Advance(1000s);
    EXPECT_EQ(keys.count(), 2);
    EXPECT_EQ(keys.count(), 2);
    EXPECT_EQ(changes, (std::vector<int32_t>{1, 2}));
}

TEST_F(KeysResourceTest, FullKeysDoNotRestoreAndScheduleNothing) {
    Record(2, 100);
    Record(2, -30);
    EXPECT_EQ(keys.count(), 2);
    // With full keys the check leaves the expired timer as it is, so the time left stays negative.
    EXPECT_LT(keys.recoverTimeLeft(), std::chrono::seconds(0));
    FakeNotificationPlatform platform;
    keys.Execute(platform);
    EXPECT_TRUE(platform.sent.empty());
    EXPECT_TRUE(changes.empty());
}

TEST_F(KeysResourceTest, TheNotificationAnnouncesTheNextKeyWhenKeysAreMissing) {
    Record(1, 50);
    FakeNotificationPlatform platform;
    keys.Execute(platform);
    ASSERT_EQ(platform.sent.size(), 1u);
    EXPECT_EQ(platform.sent[0].data, "key_timer");
    EXPECT_EQ(platform.sent[0].title, "Notifications header");
    EXPECT_EQ(platform.sent[0].text, "Notification key restored");
    EXPECT_EQ(platform.sent[0].fireTime, clock.Now() + 50s);
    Record(1, 50, Infinite(3600));
    keys.Execute(platform);
    // Still the one notification from the first run: unlimited keys add none, although one key is
    // missing.
    EXPECT_EQ(platform.sent.size(), 1u);
}

TEST_F(KeysResourceTest, UnlimitedKeysAreSpentWithoutTakingAny) {
    Record(0, 100, Infinite(3600));
    EXPECT_TRUE(keys.isInfinite());
    EXPECT_EQ(keys.infinityTimeLeft(), std::chrono::seconds(3600));
    EXPECT_TRUE(keys.Consume(1));
    EXPECT_EQ(keys.count(), 0);
    EXPECT_TRUE(ResourceUtil::HasCount(keys, 5));
    EXPECT_EQ(infinityChanges, 0);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(KeysResourceTest, TheEndOfTheUnlimitedPeriodAsksForARecordOnEveryCheckUntilOneArrives) {
    // The next key is 500 s away, so no restore mixes with the end of the unlimited period 61 s
    // later.
    Record(0, 500, Infinite(60));
    clock.Advance(61s);
    EXPECT_FALSE(keys.isInfinite());
    EXPECT_EQ(infinityChanges, 1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(ResourceUtil::HasCount(keys, 1));
    // HasCount makes a check of its own, and as no new record has come, it asks for one again.
    EXPECT_EQ(refreshes, 2);
    Record(0, 500);
    EXPECT_FALSE(keys.isInfinite());
    EXPECT_EQ(refreshes, 0);
}

TEST_F(KeysResourceTest, ARecordAnnouncesEachInfiniteModifierAndTheLastOneWins) {
    Modifiers modifiers = Infinite(10);
    // A null entry is skipped. The two real modifiers give two events, and the later one sets the
    // time to 300 s.
    modifiers.push_back(nullptr);
    modifiers.push_back(std::make_shared<Server::InfiniteModifier>(300));
    keys.Update(0, 100, 100, 2, modifiers);
    EXPECT_EQ(infinityChanges, 2);
    EXPECT_EQ(keys.infinityTimeLeft(), std::chrono::seconds(300));
    // The server lists active modifiers in every record, so one without ends the period.
    infinityChanges = 0;
    refreshes = 0;
    keys.Update(0, 100, 100, 2, {});
    EXPECT_FALSE(keys.isInfinite());
    EXPECT_FALSE(keys.Consume(1));
    // Ending the period through a record raises no event and asks for no refresh, unlike its
    // running out by the clock.
    EXPECT_EQ(infinityChanges, 0);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(KeysResourceTest, SpendingChecksTheRestoreFirstAndRefusesWhatIsNotHeld) {
    Record(1, 5);
    EXPECT_FALSE(keys.Consume(2));
    EXPECT_FALSE(keys.Consume(0));
    EXPECT_EQ(refreshes, 0);
    clock.Advance(5s);
    // Only one key was held. The check inside Consume first restores the second, which is why the
    // changes read 2 and then 0, with a single refresh for the spending.
    EXPECT_TRUE(keys.Consume(2));
    EXPECT_EQ(keys.count(), 0);
    EXPECT_EQ(changes, (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(refreshes, 1);
}

TEST_F(KeysResourceTest, ARecordReplacesTheCountAndTheTimers) {
    Record(1, 100);
    keys.Update(2, 40, 900, 5, {});
    EXPECT_EQ(changes, std::vector<int32_t>{2});
    EXPECT_EQ(keys.maxCount(), 5);
    EXPECT_EQ(keys.recoverTime(), 900);
    // The time to the next key comes from the record's 40 s, not from the new period of 900 s.
    EXPECT_EQ(keys.recoverTimeLeft(), std::chrono::seconds(40));
    EXPECT_TRUE(keys.isInited());
}

}  // namespace
}  // namespace folio::testing

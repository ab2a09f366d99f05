/*
 * Checks when notifications are scheduled, shown and withdrawn, using a hand-driven clock so that
 * hours pass at once. A pause or quit makes the service run its performers, and each sends an
 * entry with a due time to the desktop side. desktop.Update() hands due entries to the notifier,
 * and a resume drops the pending ones and closes the open ones. Tests call Init() first, since the
 * service schedules nothing before it, and then move the clock and call Update() themselves.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "services/desktop_notifications.h"
#include "services/notification.h"
#include "tests/platform/storage/memory_key_value_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "user/settings.h"

namespace folio {
namespace {

using namespace std::chrono_literals;

// `shown` is a history that is never trimmed, while `open` holds only what is still on screen.
// Comparing them tells a closed notification from one that never appeared.
class FakeNotifier final : public Platform::IDesktopNotifier {
public:
    bool Start() override {
        ++starts;
        return available;
    }
    std::optional<Id> Show(std::string_view title, std::string_view text, std::string_view data) override {
        if (!available) {
            return std::nullopt;
        }
        // Both lists take the id before the return advances it, so the first notification is 1
        // here and for the caller.
        shown.push_back({nextId, std::string(title), std::string(text), std::string(data)});
        open.push_back(nextId);
        return nextId++;
    }
    void Close(Id id) override { std::erase(open, id); }
    void CloseAll() override {
        ++closeAlls;
        open.clear();
    }

    struct Shown {
        Id id;
        std::string title, text, data;
    };
    bool available = true;
    int starts = 0;
    int closeAlls = 0;
    Id nextId = 1;
    std::vector<Shown> shown;
    std::vector<Id> open;
};

// Schedules one notification `delay` after the clock's now, like the keys, promotion and ads
// reminders do.
class Reminder final : public Platform::INotificationPerformer {
public:
    Reminder(std::string data, const Clock& clock, std::chrono::seconds delay, std::vector<std::string>& order)
        : data_(std::move(data)), clock_(clock), delay_(delay), order_(order) {}
    void Execute(Platform::IPlatformNotification& platform) override {
        // Recorded before the throw, so `order` also names a performer that failed.
        order_.push_back(data_);
        if (throws) {
            throw std::runtime_error("reminder broke");
        }
        // The due time is absolute and worked out on each run, so a later pause counts its delay
        // from that later moment.
        platform.Send("Folio", "text of " + data_, data_, clock_.Now() + delay_);
    }
    bool throws = false;

private:
    std::string data_;
    const Clock& clock_;
    std::chrono::seconds delay_;
    std::vector<std::string>& order_;
};

class NotificationTest : public ::testing::Test {
protected:
    // Members are built in this order: the desktop side takes the settings, clock and notifier,
    // and the service takes the desktop side, so each must follow what it uses.
    testing::MemoryKeyValueStore store;
    User::Settings settings{store, nullptr, nullptr};
    testing::FakeClock clock;
    FakeNotifier notifier;
    NNotification::DesktopNotifications desktop{notifier, clock, &settings};
    NNotification::Notification service{&desktop, &settings};
    std::vector<std::string> order;
    Reminder keys{"key_timer", clock, 600s, order};
    Reminder promotion{"promotion", clock, 3600s, order};
    Reminder ads{"Rewarded_Gems_ads_timer", clock, 60s, order};

    void SetUp() override {
        // The delays are 600, 3600 and 60 seconds, so the order of registration differs from the
        // order in which the entries fall due.
        service.AddPerformer(keys);
        service.AddPerformer(promotion);
        service.AddPerformer(ads);
    }
};

TEST_F(NotificationTest, PauseSchedulesEveryPerformerInOrderAndShowsEachAtItsTime) {
    service.Init();
    service.OnPause();
    EXPECT_EQ(order, (std::vector<std::string>{"key_timer", "promotion", "Rewarded_Gems_ads_timer"}));
    EXPECT_EQ(desktop.pendingCount(), 3u);

    desktop.Update();
    EXPECT_TRUE(notifier.shown.empty()) << "nothing is due yet";
    clock.Advance(59s);
    desktop.Update();
    EXPECT_TRUE(notifier.shown.empty()) << "one second early";
    // 59 + 1 reaches the 60 second delay exactly: an entry is due at its time, not only after it.
    clock.Advance(1s);
    desktop.Update();
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0].data, "Rewarded_Gems_ads_timer");
    // The clock stands at 3660 s, past both 600 and 3600, so the first Update() shows two entries
    // and the second must add none.
    clock.Advance(3600s);
    desktop.Update();
    desktop.Update();
    ASSERT_EQ(notifier.shown.size(), 3u) << "each shows once";
    EXPECT_EQ(notifier.shown[1].data, "key_timer");
    EXPECT_EQ(notifier.shown[2].data, "promotion");
}

TEST_F(NotificationTest, TwoPausesLeaveOneSetAndResumingClosesEverything) {
    service.Init();
    service.OnPause();
    // The performers run again, yet the count stays at three because the new set replaces the old
    // one.
    service.OnPause();
    EXPECT_EQ(desktop.pendingCount(), 3u);

    // At 600 s the 60 s and 600 s entries are open, while the 3600 s one is still pending for
    // OnResume() to drop.
    clock.Advance(600s);
    desktop.Update();
    EXPECT_EQ(notifier.open.size(), 2u);
    service.OnResume();
    EXPECT_TRUE(notifier.open.empty());
    EXPECT_EQ(desktop.pendingCount(), 0u);
    clock.Advance(7200s);
    desktop.Update();
    EXPECT_EQ(notifier.shown.size(), 2u) << "a cancelled entry never shows";
}

TEST_F(NotificationTest, NothingIsScheduledBeforeStartOrWithTheSwitchOff) {
    service.OnPause();
    service.OnQuit();
    EXPECT_TRUE(order.empty()) << "not started yet";

    service.Init();
    settings.SetNotify(false);
    service.OnPause();
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(desktop.pendingCount(), 0u);

    // A performer that sends anyway (for example from its own timer) gets no id either.
    EXPECT_FALSE(desktop.Send("t", "x", "d", clock.Now()).has_value());
    // Turning the switch back on needs no second Init(), and quitting schedules the same three
    // entries as pausing.
    settings.SetNotify(true);
    service.OnQuit();
    EXPECT_EQ(desktop.pendingCount(), 3u);
}

TEST_F(NotificationTest, StartsTheDesktopServiceOnceAndClearsWhatWasLeft) {
    service.Init();
    service.Init();
    EXPECT_EQ(notifier.starts, 1);
    EXPECT_EQ(notifier.closeAlls, 1);
    EXPECT_TRUE(service.isInited());
}

TEST_F(NotificationTest, AThrowingPerformerIsLoggedAndTheOthersStillRun) {
    testing::LogCapture log;
    service.Init();
    promotion.throws = true;
    service.OnPause();
    EXPECT_EQ(order.size(), 3u);
    // Three performers ran, but the one that threw never reached Send(), so two entries remain.
    EXPECT_EQ(desktop.pendingCount(), 2u);
    bool logged = false;
    for (const auto& line : log.Lines()) {
        logged = logged || line.message.find("reminder broke") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

TEST_F(NotificationTest, CancelDropsOneEntryAndClosesItWhenShown) {
    service.Init();
    auto early = desktop.Send("t", "early", "a", clock.Now());
    auto late = desktop.Send("t", "late", "b", clock.Now() + 10s);
    ASSERT_TRUE(early && late);
    desktop.Update();
    ASSERT_EQ(notifier.open.size(), 1u);
    // `early` is already on screen and has to be closed, while `late` is only pending and has to
    // leave the queue. An id that is not a number is ignored.
    desktop.Cancel(*early);
    desktop.Cancel(*late);
    desktop.Cancel("not a number");
    EXPECT_TRUE(notifier.open.empty());
    clock.Advance(20s);
    desktop.Update();
    EXPECT_EQ(notifier.shown.size(), 1u);
}

TEST_F(NotificationTest, AClickedNotificationGivesItsDataAndWithoutAServiceNothingShows) {
    service.Init();
    EXPECT_FALSE(desktop.GetLastData().has_value());
    desktop.Send("t", "x", "key_timer", clock.Now());
    desktop.Update();
    // Stands in for the user's click; the data given to Send() comes back through GetLastData().
    notifier.onActivated.Invoke(std::string("key_timer"));
    EXPECT_EQ(desktop.GetLastData(), "key_timer");

    // From here Show() returns no id. The entry is dropped after one attempt, so nothing stays
    // pending.
    notifier.available = false;
    desktop.Send("t", "x", "promotion", clock.Now());
    desktop.Update();
    desktop.Update();
    EXPECT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(desktop.pendingCount(), 0u) << "asked once, not every frame";
}

}  // namespace
}  // namespace folio

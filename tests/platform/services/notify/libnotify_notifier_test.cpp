/*
 * Runs the desktop notifier against a private session bus, with a fake notification server on it
 * that records what arrives and can send clicks back. Work posted for the main thread waits in a
 * queue until a test drains it, as a frame loop would. The tests therefore call the notifier, then
 * keep draining until the server or the activation list shows the expected result. The bus is
 * shared by the whole suite, while the queue is new for each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/services/notify/libnotify_notifier.h"
#include "tests/platform/services/notify/private_session_bus.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

namespace folio {
namespace {

using namespace std::chrono_literals;

// The main thread's queue as the app has it: workers post, the test's "frames" drain.
class MainQueue {
public:
    // The returned function keeps a pointer to this queue, so the queue must outlive the notifier
    // that posts to it. It does here, since the fixture owns the queue and the notifiers are local
    // to the test bodies.
    Platform::LibnotifyNotifier::PostToMain Poster() {
        return [this](std::function<void()> action) {
            std::lock_guard lock(mutex_);
            actions_.push_back(std::move(action));
        };
    }
    void Drain() {
        std::deque<std::function<void()>> batch;
        {
            // The lock covers just the swap. Actions run without it, so one that posts again does
            // not deadlock on the mutex; its new action waits for the next drain.
            std::lock_guard lock(mutex_);
            batch.swap(actions_);
        }
        for (auto& action : batch) {
            action();
        }
    }
    // Drains until `condition` holds; false after a generous deadline.
    bool RunUntil(const std::function<bool()>& condition) {
        return testing::StepUntil(condition, [this] {
            Drain();
            testing::BriefPause();
        });
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> actions_;
};

class LibnotifyNotifierTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { bus = std::make_unique<testing::PrivateSessionBus>(); }
    static void TearDownTestSuite() { bus.reset(); }

    static std::unique_ptr<testing::PrivateSessionBus> bus;
    MainQueue main;
};
std::unique_ptr<testing::PrivateSessionBus> LibnotifyNotifierTest::bus;

TEST_F(LibnotifyNotifierTest, WithoutANotificationServiceStartFailsOnceAndShowsNothing) {
    testing::LogCapture log;
    // The bus is running but no server has been created on it, so there is nobody to answer for
    // notifications.
    Platform::LibnotifyNotifier notifier("Folio", main.Poster());
    EXPECT_FALSE(notifier.Start());
    EXPECT_FALSE(notifier.Start());
    EXPECT_FALSE(notifier.Show("Folio", "text", "key_timer").has_value());
    int warnings = 0;
    for (const auto& line : log.Lines()) {
        warnings += line.level == LogLevel::Warning ? 1 : 0;
    }
    // Two failed starts and a refused Show must together log a single warning, so a desktop
    // without the service does not fill the log.
    EXPECT_EQ(warnings, 1);
}

TEST_F(LibnotifyNotifierTest, ShowsClosesAndReportsAClickOnTheRealProtocol) {
    testing::FakeNotificationServer server(bus->address());
    Platform::LibnotifyNotifier notifier("Folio", main.Poster());
    std::vector<std::string> activated;
    // The third argument of Show comes back here on a click, telling the app which notification
    // was chosen.
    notifier.onActivated.Add([&](const std::string& data) { activated.push_back(data); });
    ASSERT_TRUE(notifier.Start());

    auto first = notifier.Show("A key is back", "Your key has been restored", "key_timer");
    auto second = notifier.Show("Promotion", "It starts now", "promotion");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    ASSERT_TRUE(main.RunUntil([&] { return server.notifies().size() == 2; }));
    const auto sent = server.notifies();
    EXPECT_EQ(sent[0].appName, "Folio");
    EXPECT_EQ(sent[0].summary, "A key is back");
    EXPECT_EQ(sent[0].body, "Your key has been restored");
    EXPECT_EQ(sent[0].urgency, 1) << "normal urgency";
    ASSERT_GE(sent[0].actions.size(), 2u);
    // In the notification protocol, actions are listed as pairs of key and label, and the key
    // "default" stands for a click on the notification itself.
    EXPECT_EQ(sent[0].actions[0], "default");

    notifier.Close(*second);
    ASSERT_TRUE(main.RunUntil([&] { return server.closes().size() == 1; }));
    // Close takes the handle that Show returned, while the server knows its own id; comparing with
    // sent[1].id checks that the notifier matched the two.
    EXPECT_EQ(server.closes()[0], sent[1].id);

    server.Click(sent[0].id);
    ASSERT_TRUE(main.RunUntil([&] { return !activated.empty(); }));
    EXPECT_EQ(activated, std::vector<std::string>{"key_timer"});
    ASSERT_TRUE(main.RunUntil([&] { return server.closes().size() == 2; })) << "a click closes it";
    EXPECT_EQ(server.closes()[1], sent[0].id);
}

TEST_F(LibnotifyNotifierTest, CloseAllClosesEveryShownNotification) {
    testing::FakeNotificationServer server(bus->address());
    Platform::LibnotifyNotifier notifier("Folio", main.Poster());
    ASSERT_TRUE(notifier.Start());
    notifier.Show("one", "1", "a");
    notifier.Show("two", "2", "b");
    // Called without waiting for the server to receive the two notifications, so closing has to
    // work for ones that were shown a moment ago.
    notifier.CloseAll();
    ASSERT_TRUE(main.RunUntil([&] { return server.closes().size() == 2; }));
}

// Last: the worker left stuck in its call keeps libnotify's connection of this process.
TEST_F(LibnotifyNotifierTest, AServerThatNeverAnswersBlocksNeitherShowNorShutdown) {
    testing::FakeNotificationServer server(bus->address(), /*answers=*/false);
    auto notifier = std::make_unique<Platform::LibnotifyNotifier>("Folio", main.Poster());
    ASSERT_TRUE(notifier->Start());
    const auto started = std::chrono::steady_clock::now();
    // Show must hand back its handle without waiting for the server's reply, which does not come
    // in this test.
    EXPECT_TRUE(notifier->Show("stuck", "never answered", "x").has_value());
    // Once the server has recorded the request, the call is under way and unanswered, so the next
    // Show has to queue behind it.
    ASSERT_TRUE(main.RunUntil([&] { return server.notifies().size() == 1; }));
    notifier->Show("second", "queued behind it", "y");
    // Destroying the notifier must not wait for the stuck call or for the queued one. The ten
    // seconds are measured from before the first Show and so cover the shutdown too.
    notifier.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

}  // namespace
}  // namespace folio

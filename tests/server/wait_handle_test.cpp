// Timing and progress of the channel's handles, with a scripted HTTP client and a fake clock.

#include <gtest/gtest.h>

#include <chrono>

#include "server/server_requests.h"
#include "tests/server/frame_driver.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_http_client.h"

namespace folio::testing {
namespace {

using namespace std::chrono_literals;
using Server::ServerRequests;

// An empty result is enough here, since these tests look at the handles and not at the data.
constexpr const char* OK = R"({"success":true,"result":{}})";

// Keeps the default pacing, under which the first resend after a failure still goes out at once.
class WaitHandleTest : public ::testing::Test {
protected:
    FakeHttpClient http;
    FrameDriver frames{http};
    FakeClock clock;
    ServerRequests requests{http, {"http://server.test/novels", "1.0", {}}, clock};
    Server::IWaitHandle& wait = requests.GetWaitHandle();
};

TEST_F(WaitHandleTest, TheChannelAsksToWaitOnlyAfterHalfASecondBusy) {
    EXPECT_FALSE(wait.NeedToWait());
    requests.SendRequest("slow", nullptr, nullptr);
    // No frame is ticked in between: NeedToWait compares the clock with the start of the busy
    // period when it is asked.
    clock.Advance(400ms);
    EXPECT_FALSE(wait.NeedToWait());
    clock.Advance(100ms);
    EXPECT_FALSE(wait.NeedToWait()) << "exactly 0.5 s is not more than 0.5 s";
    clock.Advance(100ms);
    EXPECT_TRUE(wait.NeedToWait());
    EXPECT_EQ(wait.text(), std::nullopt);
    http.Answer(OK);
    frames.Tick();
    EXPECT_FALSE(requests.hasActiveRequest());
    EXPECT_FALSE(wait.NeedToWait());
}

// The answer is remembered between calls. Otherwise the indicator would go off and on again
// whenever one queued request followed another.
TEST_F(WaitHandleTest, OnceWaitingItStaysWaitingUntilItSeesTheChannelIdle) {
    requests.SendRequest("first", nullptr, nullptr);
    requests.SendRequest("second", nullptr, nullptr);
    clock.Advance(600ms);
    // This call is what puts the handle into its waiting state, which the rest of the test relies
    // on.
    EXPECT_TRUE(wait.NeedToWait());
    http.Answer(OK);
    frames.Tick(2);
    ASSERT_EQ(http.requests().size(), 2u);
    // The second request started a fresh busy spell, but the indicator does not blink.
    requests.SetSendStartTime(clock.Now());
    EXPECT_TRUE(wait.NeedToWait());
    http.Answer(OK);
    frames.Tick();
    // Asking while the channel is idle clears the state; the next request therefore has to pass
    // the half second anew.
    EXPECT_FALSE(wait.NeedToWait());
    requests.SendRequest("third", nullptr, nullptr);
    EXPECT_FALSE(wait.NeedToWait());
}

TEST_F(WaitHandleTest, TheBusyPeriodStartsWhenARequestEntersAnEmptyQueue) {
    const auto start = clock.Now();
    requests.SendRequest("first", nullptr, nullptr);
    clock.Advance(300ms);
    requests.SendRequest("second", nullptr, nullptr);
    // The second request joined a queue that was not empty, so the 300 ms already spent still
    // count.
    EXPECT_EQ(requests.sendStartTime(), start);
    http.Answer(OK);
    frames.Tick(2);
    http.Answer(OK);
    frames.Tick();
    clock.Advance(1s);
    requests.SendRequest("third", nullptr, nullptr);
    // The queue had drained, so the third request begins a new period; the idle second is not
    // counted as busy.
    EXPECT_EQ(requests.sendStartTime(), clock.Now());
}

TEST_F(WaitHandleTest, ANetworkFailureMakesBothHandlesWaitAtOnceWithTheWaitingText) {
    auto handle = requests.SendRequest("userinfo", nullptr, nullptr);
    // SendRequest returns the progress interface only; the waiting state and text are read from
    // the handler behind it.
    auto& handler = static_cast<Server::RequestHandler&>(*handle);
    http.FailConnection();
    frames.Tick();
    ASSERT_EQ(http.requests().size(), 2u) << "sent again within the same frame";
    EXPECT_TRUE(handler.NeedToWait());
    EXPECT_EQ(handler.text(), "Waiting for connection");
    // The clock has not moved since the request was sent, so this comes from the network failure
    // and not from the half-second rule.
    EXPECT_TRUE(wait.NeedToWait());
    EXPECT_EQ(wait.text(), "Waiting for connection");
    http.Answer(OK);
    frames.Tick();
    EXPECT_FALSE(handler.NeedToWait());
    EXPECT_EQ(handler.text(), std::nullopt);
    EXPECT_FALSE(wait.NeedToWait());
}

TEST_F(WaitHandleTest, ProgressFollowsTheTransferAndIsOneWhenDone) {
    auto handle = requests.SendRequest("userinfo", nullptr, nullptr);
    EXPECT_EQ(handle->progress(), 0.0f);
    http.last().SetProgress(1.0f, 0.5f);
    // The two parts of the transfer count equally: (1.0 + 0.5) / 2 = 0.75.
    EXPECT_FLOAT_EQ(handle->progress(), 0.75f);
    EXPECT_FALSE(handle->isDone());
    http.Answer(OK);
    frames.Tick();
    EXPECT_TRUE(handle->isDone());
    EXPECT_EQ(handle->progress(), 1.0f);
}

// An ended request is not the same as a done one: after an error isDone stays false and progress
// falls back to 0, so callers cannot poll isDone to learn that it is over.
TEST_F(WaitHandleTest, AnErrorEndsTheRequestNotDoneAndWithoutItsTransfer) {
    bool called = false;
    auto handle =
        requests.SendRequest("userinfo", nullptr, [&](bool, const Json&) { called = true; });
    http.Answer(R"({"success":false,"error":{"code":2,"message":"m"}})");
    frames.Tick();
    EXPECT_FALSE(called);
    EXPECT_FALSE(handle->isDone());
    EXPECT_EQ(handle->progress(), 0.0f);
    EXPECT_FALSE(requests.hasActiveRequest());
}

TEST(ServerRequestsLifetime, DestroyingTheChannelAbortsTheRequestInFlight) {
    FakeHttpClient http;
    FrameDriver frames(http);
    bool called = false;
    // Declared outside the block so that it outlives the channel; reading its progress afterwards
    // must still work.
    std::shared_ptr<Server::IProgressHandle> handle;
    {
        ServerRequests requests(http, {"http://server.test/novels", "1.0", {}});
        handle = requests.SendRequest("a", nullptr, [&](bool, const Json&) { called = true; });
        // Waits behind "a" and goes away with the channel, which is why only one request is
        // counted at the end.
        requests.SendRequest("b", nullptr, nullptr);
    }
    EXPECT_TRUE(http.last().aborted());
    // A late answer to the aborted request must not run a callback that belonged to the destroyed
    // channel.
    http.Answer(OK);
    frames.Tick(3);
    EXPECT_FALSE(called);
    EXPECT_EQ(http.requests().size(), 1u);
    EXPECT_EQ(handle->progress(), 0.0f);
}

}  // namespace
}  // namespace folio::testing

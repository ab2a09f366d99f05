// Pacing of resends after network failures and "send again" answers, on a fake clock with a
// scripted HTTP client: the first resend goes at once, later ones wait 0.5 s doubling up to
// 8 s, and the series starts again once a request gets its answer.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "server/retry_pacing.h"
#include "server/server_requests.h"
#include "tests/server/frame_driver.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_http_client.h"

namespace folio::testing {
namespace {

using namespace std::chrono_literals;
using Platform::HttpResult;
using Server::ErrorData;
using Server::ErrorType;
using Server::RetryPacing;
using Server::RetryPacingSettings;
using Server::ServerRequests;

// The ping callback receives the object under "ping", so a test reads n from it directly. Requests
// of other types are ended with this answer too.
constexpr const char* OK = R"({"success":true,"result":{"ping":{"n":1}}})";
// Code 4 makes the channel send the same request again without raising onError; compare code 2
// below, which ends the request and is reported.
constexpr const char* SEND_AGAIN = R"({"success":false,"error":{"code":4,"message":"busy"}})";

// Only the pacing differs between callers; the address and version stay fixed, so a test can look
// for the request's type in the URL.
ServerRequests::Settings Paced(RetryPacingSettings retry) {
    return {"http://server.test/novels", "1.0", {}, retry};
}

// Drives one channel through scripted answers, frame by frame, with time moving only when a test
// advances the clock. That makes the measured waits exact.
class RetryPacingTest : public ::testing::Test {
protected:
    RetryPacingTest() {
        // Collects what the channel reports, so that tests can tell a silent resend (nothing
        // added) from a request that ended in an error.
        requests.onError.Add([this](ErrorType type, const ErrorData& data) {
            errors.push_back({type, data});
        });
    }

    // Fails the request in flight in the way `fail` names and returns how long the channel
    // waited before it sent the request again (checked to the millisecond).
    std::chrono::milliseconds FailAndMeasureWait(const std::function<void()>& fail) {
        // Counted before the failure, because the resend may already go out in the very next
        // frame.
        const size_t sent = http.requests().size();
        fail();
        // This frame delivers the failure without moving the clock. If the resend is due at once
        // it goes out here, the loop is skipped and the result is 0 ms.
        frames.Tick();
        std::chrono::milliseconds waited{0};
        while (http.requests().size() == sent) {
            EXPECT_TRUE(requests.hasActiveRequest()) << "the channel stays busy while it waits";
            // A network failure shows the waiting indicator at once; a "send again" answer
            // only once the channel has been busy for half a second.
            if (requests.activeRequest()->waitForNetwork()) {
                EXPECT_TRUE(wait.NeedToWait());
            }
            // Ends the loop when no resend comes. ADD_FAILURE only records the failure, so the
            // break is needed to leave.
            if (waited > 60s) {
                ADD_FAILURE() << "never sent again";
                break;
            }
            // One frame per millisecond: a 500 ms pause takes 500 rounds, and a resend even 1 ms
            // early or late changes the returned value.
            clock.Advance(1ms);
            waited += 1ms;
            frames.Tick();
        }
        EXPECT_EQ(http.requests().size(), sent + 1) << "one resend per wait";
        return waited;
    }

    void FailConnection() { http.FailConnection(); }
    void AnswerSendAgain() { http.Answer(SEND_AGAIN); }

    FakeHttpClient http;
    // Member order matters here: the driver and the channel are built on http, the channel also on
    // clock, and wait is taken from the channel, so each must come after what it uses.
    FrameDriver frames{http};
    FakeClock clock;
    // First pause 500 ms, cap 8 s, no jitter and seed 1. With the jitter share at 0 the waits can
    // be compared for equality.
    ServerRequests requests{http, Paced({500ms, 8s, 0.0, 1}), clock};
    Server::IWaitHandle& wait = requests.GetWaitHandle();
    struct Raised {
        ErrorType type;
        ErrorData data;
    };
    std::vector<Raised> errors;
};

TEST_F(RetryPacingTest, NetworkFailuresAreResentAtOnceThenAfterDoublingWaitsUpToEightSeconds) {
    std::vector<Json> answers;
    requests.SendRequest("ping", nullptr, [&](bool, const Json& node) { answers.push_back(node); });
    std::vector<std::chrono::milliseconds> waits;
    // Seven failures are enough to pass the cap: the sixth wait reaches 8 s by doubling, and the
    // seventh shows that it does not grow to 16 s.
    for (int i = 0; i < 7; ++i) {
        waits.push_back(FailAndMeasureWait([this] { FailConnection(); }));
        EXPECT_EQ(wait.text(), "Waiting for connection");
    }
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{0ms, 500ms, 1s, 2s, 4s, 8s, 8s}));
    EXPECT_TRUE(answers.empty());

    http.Answer(OK);
    frames.Tick();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["n"], 1);
    EXPECT_FALSE(wait.NeedToWait());

    // The success started the series again.
    requests.SendRequest("ping", nullptr, [&](bool, const Json& node) { answers.push_back(node); });
    // Had the series gone on, this wait would be 8 s; 0 ms and then 500 ms show that it began
    // anew.
    EXPECT_EQ(FailAndMeasureWait([this] { FailConnection(); }), 0ms);
    EXPECT_EQ(FailAndMeasureWait([this] { FailConnection(); }), 500ms);
    http.Answer(OK);
    frames.Tick();
    EXPECT_EQ(answers.size(), 2u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(RetryPacingTest, SendAgainAnswersArePacedLikeNetworkFailuresWithoutTheWaitingText) {
    requests.SendRequest("ping", nullptr, nullptr);
    std::vector<std::chrono::milliseconds> waits;
    for (int i = 0; i < 4; ++i) {
        waits.push_back(FailAndMeasureWait([this] { AnswerSendAgain(); }));
    }
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{0ms, 500ms, 1s, 2s}));
    const auto& handler = *requests.activeRequest();
    // The failures so far were answers from a reachable server, so the handler is not waiting for
    // the network although it was resent four times.
    EXPECT_FALSE(handler.waitForNetwork());
    // A network failure after them goes on with the same series.
    EXPECT_EQ(FailAndMeasureWait([this] { FailConnection(); }), 4s);
    EXPECT_TRUE(errors.empty());
}

// The series belongs to the channel and not to one request: an error answer to "first" decides how
// long "second" waits after its own failure.
TEST_F(RetryPacingTest, AnErrorAnswerAlsoStartsTheSeriesAgain) {
    requests.SendRequest("first", nullptr, nullptr);
    requests.SendRequest("second", nullptr, nullptr);
    EXPECT_EQ(FailAndMeasureWait([this] { FailConnection(); }), 0ms);
    EXPECT_EQ(FailAndMeasureWait([this] { FailConnection(); }), 500ms);
    // Code 2 is final for "first": it is reported once, and the channel moves on to "second"
    // instead of resending.
    http.Answer(R"({"success":false,"error":{"code":2,"message":"no"}})");
    frames.Tick(2);
    ASSERT_EQ(errors.size(), 1u);
    ASSERT_NE(requests.activeRequest(), nullptr);
    EXPECT_EQ(requests.activeRequest()->type(), "second");
    // Without the restart this third failure in a row would wait 1 s.
    EXPECT_EQ(FailAndMeasureWait([this] { FailConnection(); }), 0ms);
}

TEST_F(RetryPacingTest, LaterRequestsWaitInOrderBehindAPausedOne) {
    std::vector<std::string> done;
    requests.SendRequest("first", nullptr, [&](bool, const Json&) { done.push_back("first"); });
    requests.SendRequest("second", nullptr, [&](bool, const Json&) { done.push_back("second"); });
    // Uses up the resend that goes out at once, so that the next failure starts a real pause of
    // 500 ms.
    FailAndMeasureWait([this] { FailConnection(); });
    FailConnection();
    frames.Tick();
    clock.Advance(300ms);
    // Many frames at an unchanged clock: the pause is measured in time, not in frames, so neither
    // a resend nor the queued request may slip out.
    frames.Tick(30);
    for (const auto& request : http.requests()) {
        EXPECT_NE(request->url().find("request=first"), std::string::npos) << request->url();
    }
    // 300 ms and 200 ms make up the full 500 ms, so "first" is sent again in the next frame.
    clock.Advance(200ms);
    frames.Tick();
    http.Answer(OK);
    frames.Tick(2);
    ASSERT_NE(http.last().url().find("request=second"), std::string::npos);
    http.Answer(OK);
    frames.Tick();
    EXPECT_EQ(done, (std::vector<std::string>{"first", "second"}));
}

TEST_F(RetryPacingTest, AnAnswerOverTheSizeLimitIsReportedOnceAsAClientError) {
    std::vector<std::string> done;
    requests.SendRequest("huge", nullptr, [&](bool, const Json&) { done.push_back("huge"); });
    requests.SendRequest("next", nullptr, [&](bool, const Json&) { done.push_back("next"); });
    // The status is 200, but the transfer ended in a processing error. The channel must not treat
    // this as a network failure, since asking again would bring the same oversized answer.
    http.Finish(HttpResult::DataProcessingError, 200, "", "The answer is larger than the client accepts");
    frames.Tick(2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].type, ErrorType::FatalClient);
    EXPECT_EQ(errors[0].data, ErrorData(std::string("The answer is larger than the client accepts")));
    // One request for "huge" and one for "next"; a resend would make it three or put "huge" last.
    ASSERT_EQ(http.requests().size(), 2u) << "not sent again";
    EXPECT_NE(http.last().url().find("request=next"), std::string::npos);
    http.Answer(OK);
    frames.Tick();
    // The callback of "huge" is not run: its caller learns of the failure only through onError.
    EXPECT_EQ(done, std::vector<std::string>{"next"});
}

TEST_F(RetryPacingTest, DestroyingTheChannelDuringAPauseSendsNothingMore) {
    // A channel of its own, which can be destroyed in the middle of the test while the HTTP client
    // and the frames live on.
    auto channel = std::make_unique<ServerRequests>(http, Paced({500ms, 8s, 0.0, 1}), clock);
    channel->SendRequest("ping", nullptr, nullptr);
    http.FailConnection();
    frames.Tick();
    // The first failure was resent at once, so it takes a second one to bring the channel into a
    // timed pause.
    http.FailConnection();
    frames.Tick();
    ASSERT_TRUE(channel->isPausedForResend());
    const size_t sent = http.requests().size();
    channel.reset();
    // Twice the 500 ms pause, so a resend that outlived the channel would show up in the request
    // count.
    clock.Advance(1s);
    frames.Tick(3);
    EXPECT_EQ(http.requests().size(), sent);
}

// With a share of 0.25 a nominal wait of 8 s may come out anywhere from 6 s to 8 s. Jitter only
// shortens, so the cap still holds.
TEST(RetryPacingJitter, JitterShortensEachWaitBySomeShareAndASeedRepeatsIt) {
    const RetryPacingSettings settings{500ms, 8s, 0.25, 42};
    RetryPacing pacing(settings);
    // Same settings and seed as the first, so both must give the same waits when asked in step.
    RetryPacing again(settings);
    const std::chrono::milliseconds nominal[] = {0ms, 500ms, 1s, 2s, 4s, 8s, 8s, 8s, 8s, 8s};
    std::set<int64_t> cuts;
    for (const auto full : nominal) {
        const auto wait = pacing.NextWait();
        EXPECT_EQ(wait, again.NextWait());
        EXPECT_LE(wait, full);
        EXPECT_GE(wait.count(), full.count() * 3 / 4);
        // A set keeps distinct cuts only. The nominal 0 ms always adds a cut of 0, so more than
        // five values means that the longer waits really differ.
        cuts.insert((full - wait).count());
    }
    EXPECT_GT(cuts.size(), 5u) << "the waits vary";
    pacing.Reset();
    EXPECT_EQ(pacing.NextWait(), 0ms);
    EXPECT_LE(pacing.NextWait(), 500ms);
}

// Uncapped doubling from 500 ms would leave the range of a 64-bit count of milliseconds after some
// 55 steps; 200 calls go far beyond that and must still give 8 s.
TEST(RetryPacingJitter, ALongOutageStaysAtTheCap) {
    RetryPacing pacing({500ms, 8s, 0.0, 1});
    for (int i = 0; i < 200; ++i) {
        pacing.NextWait();
    }
    EXPECT_EQ(pacing.NextWait(), 8s);
}

}  // namespace
}  // namespace folio::testing

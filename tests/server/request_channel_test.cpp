/*
 * Runs requests through the queue against a loopback HTTP server and checks both ends: the URL
 * that arrived and what came back to listeners, callbacks and error subscribers. A typical test
 * scripts the server's answers, queues requests and ticks frames until the expected callbacks are
 * in. An answer passes to the listeners of its records first and then to the request's callback; a
 * failure goes to onError instead, and the queue goes on. Connection trouble is met by resending,
 * which the caller sees at most as a wait state.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/app_version.h"
#include "tests/server/channel_fixture.h"
#include "tests/support/log_capture.h"

namespace folio::testing {
namespace {

using namespace std::chrono_literals;
using Server::ErrorData;
using Server::ErrorType;
using Server::ServerRequests;

TEST_F(ChannelTest, TheUrlCarriesTheFixedParametersThenTheRequestsOwnInOrder) {
    const std::string fixed = "version=1.2.3&devplatform=android&apptarget=googleplay";
    const struct {
        std::string type;
        Json parameters;
        std::string target;
    } cases[] = {
        {"userinfo", nullptr, "/novels/request.php?request=userinfo&" + fixed},
        {"odd name&x", Json::object(), "/novels/request.php?request=odd%20name%26x&" + fixed},
        {"save",
         Json{{"user", {{"platform", "android"}, {"uid", "7"}}},
              {"text", "a b&c=d"},
              {"n", 5},
              {"yes", true},
              {"no", false},
              {"list", {1, "x"}},
              {"accent", "\xC3\xA9"}},
         "/novels/request.php?request=save&" + fixed +
             "&user=%7B%22platform%22%3A%22android%22%2C%22uid%22%3A%227%22%7D"
             "&text=a%20b%26c%3Dd&n=5&yes=true&no=false&list=%5B1%2C%22x%22%5D&accent=%C3%A9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<RecordedCall> calls;
        requests.SendRequest(c.type, c.parameters, RecordInto(calls));
        ASSERT_TRUE(frames.TickUntil([&] { return calls.size() == 1; }));
        // Compares the raw target, not a decoded one. A space becomes %20, a string goes without
        // quotes, true and false as words, an object or array as its JSON text, and the accented
        // letter as its two UTF-8 bytes, %C3%A9. Null and an empty object both add no parameters.
        EXPECT_EQ(server.targets().back(), c.target);
    }
    EXPECT_TRUE(errors.empty());
}

TEST(ServerRequestsSettings, TheServerUrlIsADeploymentSettingAndTheVersionTheBuilds) {
    Platform::CurlHttpClient http;
    // The trailing slash must not survive into SERVER_URI, nor double the one before request.php
    // in REQUEST_URI.
    const auto settings = ServerRequests::DefaultSettings("https://games.example/novels/");
    EXPECT_EQ(settings.version, FOLIO_EXPECTED_VERSION);
    EXPECT_EQ(Server::ApplicationVersion(), FOLIO_EXPECTED_VERSION);
    ServerRequests requests(http, settings);
    EXPECT_EQ(requests.SERVER_URI(), "https://games.example/novels");
    EXPECT_EQ(requests.REQUEST_URI(), "https://games.example/novels/request.php");
    // In turn: empty, no scheme, a scheme other than HTTP, and no host. Each must be refused by
    // the constructor, not at the first request.
    for (const char* bad : {"", "games.example/novels", "ftp://games.example", "https://"}) {
        EXPECT_THROW(ServerRequests(http, ServerRequests::DefaultSettings(bad)),
                     std::invalid_argument)
            << bad;
    }
}

TEST_F(ChannelTest, TheRequestKeyIsReservedAndNothingIsQueued) {
    const struct {
        Json parameters;
        std::string message;
    } cases[] = {
        {Json{{"a", 1}, {"request", "x"}}, "The key 'request' is reserved"},
        {Json::array({"request", "x"}), "Request parameters must be a JSON object"},
        {Json("a=1"), "Request parameters must be a JSON object"},
    };
    for (const auto& c : cases) {
        try {
            requests.SendRequest("userinfo", c.parameters, nullptr);
            ADD_FAILURE() << "no failure for " << c.parameters.dump();
        } catch (const Server::InvalidOperationError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
    // One reserved key refuses the whole call, even next to a valid parameter like a. The ticks
    // give a wrongly queued request time to reach the server.
    EXPECT_FALSE(requests.hasActiveRequest());
    frames.Tick(5);
    EXPECT_EQ(server.hits(), 0u);
}

TEST_F(ChannelTest, RequestsGoOneAtATimeAndTheNextStartsOnTheFrameAfter) {
    // With slow answers an early second request would overlap the first and show up in
    // maxInFlight.
    DelayAnswers(15ms);
    std::vector<RecordedCall> calls;
    for (const char* name : {"first", "second", "third"}) {
        requests.SendRequest(name, nullptr, RecordInto(calls));
    }
    bool idleAfterAnswer = false;
    ASSERT_TRUE(frames.TickUntil([&] {
        // Catches the frame in which the first answer is in but the second GET has not started; on
        // that frame the channel must report itself idle.
        if (calls.size() == 1 && http.getFrames.size() == 1) {
            idleAfterAnswer = !requests.hasActiveRequest();
        }
        return calls.size() == 3;
    }));
    EXPECT_TRUE(idleAfterAnswer);
    ASSERT_EQ(http.getFrames.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].node["name"], std::vector<std::string>({"first", "second", "third"})[i]);
    }
    // If the first callback runs on frame 10, the second GET has to start on frame 11, neither in
    // the same frame nor later.
    EXPECT_EQ(http.getFrames[1], calls[0].frame + 1);
    EXPECT_EQ(http.getFrames[2], calls[1].frame + 1);
    EXPECT_EQ(server.maxInFlight(), 1);
}

TEST_F(ChannelTest, PushedRecordsReachTheirListenersBeforeTheCallback) {
    Script("novels", {{200, R"({"success":true,"result":{"userinfo":{"uid":1},)"
                            R"("novels":{"novels":[]},"novel_info":{"key":"k"}}})"}});
    std::vector<std::string> order;
    // Listeners are keyed by the record's name under result. The answer also holds novel_info, for
    // which nobody listens and which is passed over.
    requests.AddResponseListener("userinfo",
                                 [&](const Json& r) { order.push_back("userinfo " + r.dump()); });
    requests.AddResponseListener("novels", [&](const Json&) { order.push_back("novels"); });
    requests.AddResponseListener("novels", [&](const Json&) { order.push_back("novels 2"); });
    requests.SendRequest("novels", nullptr, [&](bool success, const Json& node) {
        order.push_back("callback " + std::to_string(success) + " " + node.dump());
    });
    ASSERT_TRUE(frames.TickUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<std::string>{"userinfo {\"uid\":1}", "novels", "novels 2",
                                               "callback 1 {\"novels\":[]}"}));
}

TEST_F(ChannelTest, AnAnswerWithoutTheOwnRecordGivesTheCallbackNull) {
    // Two ways to lack the own record: a result with other keys, and no result at all. Both still
    // count as success.
    Script("novels",
           {{200, R"({"success":true,"result":{"userinfo":{}}})"}, {200, R"({"success":true})"}});
    std::vector<RecordedCall> calls;
    requests.SendRequest("novels", nullptr, RecordInto(calls));
    requests.SendRequest("novels", nullptr, RecordInto(calls));
    ASSERT_TRUE(frames.TickUntil([&] { return calls.size() == 2; }));
    for (const auto& call : calls) {
        EXPECT_TRUE(call.success);
        EXPECT_TRUE(call.node.is_null());
    }
}

TEST_F(ChannelTest, RemovingOneListenerLeavesTheOthersOfItsKey) {
    std::vector<std::string> heard;
    const auto gone =
        requests.AddResponseListener("ping", [&](const Json&) { heard.push_back("a"); });
    requests.AddResponseListener("ping", [&](const Json&) { heard.push_back("b"); });
    requests.RemoveResponseListener("ping", gone);
    // Removing the same handle twice, or a handle under an unknown key, is ignored.
    requests.RemoveResponseListener("ping", gone);
    requests.RemoveResponseListener("unknown", 42);
    std::vector<RecordedCall> calls;
    requests.SendRequest("ping", nullptr, RecordInto(calls));
    ASSERT_TRUE(frames.TickUntil([&] { return calls.size() == 1; }));
    EXPECT_EQ(heard, std::vector<std::string>{"b"});
}

TEST_F(ChannelTest, AListenerMayRemoveItselfWhileRecordsAreDispatched) {
    int calls = 0;
    // Declared ahead of the listener, which captures it by reference: the handle is known when
    // AddResponseListener returns, before a request is sent that could run the lambda.
    Server::ResponseListenerHandle self = 0;
    self = requests.AddResponseListener("ping", [&](const Json&) {
        ++calls;
        // Changes the listener list while the channel is dispatching from it, so dispatch has to
        // cope with the entry going away. The second request then finds it gone, which keeps calls
        // at 1.
        requests.RemoveResponseListener("ping", self);
    });
    std::vector<RecordedCall> answers;
    requests.SendRequest("ping", nullptr, RecordInto(answers));
    requests.SendRequest("ping", nullptr, RecordInto(answers));
    ASSERT_TRUE(frames.TickUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(calls, 1);
}

// One bad answer and what it must raise. Without data the test asks just for a non-empty message,
// so the exact wording of such an error is left open.
struct ErrorCase {
    std::string label;
    std::string body;
    ErrorType type;
    // The data, when the case knows it exactly.
    std::optional<ErrorData> data;
    // The warning logged for a server's own error envelope.
    std::optional<std::string> warning;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ErrorCase; failures then show the label instead of raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << c.label;
}

class ChannelErrorTest : public ChannelTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ChannelErrorTest, IsRaisedOnceWithoutTheCallbackAndTheQueueMovesOn) {
    const ErrorCase& c = GetParam();
    LogCapture log;
    Script("broken", {{200, c.body}});
    std::vector<RecordedCall> brokenCalls;
    std::vector<RecordedCall> nextCalls;
    requests.SendRequest("broken", nullptr, RecordInto(brokenCalls));
    requests.SendRequest("next", nullptr, RecordInto(nextCalls));
    ASSERT_TRUE(frames.TickUntil([&] { return nextCalls.size() == 1; }));
    // Extra frames in which a second error or a late callback would appear.
    frames.Tick(3);

    EXPECT_TRUE(brokenCalls.empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].type, c.type);
    if (c.data) {
        EXPECT_EQ(errors[0].data, *c.data);
    } else {
        ASSERT_TRUE(std::holds_alternative<std::string>(errors[0].data));
        EXPECT_FALSE(std::get<std::string>(errors[0].data).empty());
    }
    std::vector<std::string> warnings;
    for (const auto& line : log.Lines()) {
        if (line.level == LogLevel::Warning) {
            warnings.push_back(line.message);
        }
    }
    // A warning is due when the server sent an envelope whose success is not true; answers broken
    // in other ways log none.
    EXPECT_EQ(warnings,
              c.warning ? std::vector<std::string>{*c.warning} : std::vector<std::string>{});
    // One hit for each request, so none of these failures is resent.
    EXPECT_EQ(server.hits(), 2u);
}

// sys_days counts in UTC, so this is midnight UTC, and an end_time read as local time would not
// match outside that zone.
const auto MAINTENANCE_END =
    std::chrono::sys_days(std::chrono::year(2027) / 1 / 31) + std::chrono::hours(0);

// The code picks the type: 2 gives User, 3 Version, 5 Maintenance, and 7 or no code Server.
// Version carries the link and Maintenance the end time in place of the message. Code 4 is absent
// because it causes a resend. In BadMaintenanceEnd the envelope's warning is still logged, while
// the unreadable time turns the error into FatalClient. Labels become part of the test names, so
// they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Envelopes, ChannelErrorTest,
    ::testing::Values(
        ErrorCase{"User", R"({"success":false,"error":{"code":2,"message":"m"}})", ErrorType::User,
                  ErrorData(std::string("m")), "Server error: m"},
        ErrorCase{
            "Version",
            R"({"success":false,"error":{"code":3,"message":"old","link":"https://store/x"}})",
            ErrorType::Version, ErrorData(std::string("https://store/x")), "Server error: old"},
        ErrorCase{
            "Maintenance",
            R"({"success":false,"error":{"code":5,"message":"later","end_time":"2027-01-31 00:00:00"}})",
            ErrorType::Maintenance, ErrorData(MAINTENANCE_END), "Server error: later"},
        ErrorCase{"OtherCode", R"({"success":false,"error":{"code":7,"message":"boom"}})",
                  ErrorType::Server, ErrorData(std::string("boom")), "Server error: boom"},
        ErrorCase{"NoCode", R"({"success":false,"error":{"message":"boom"}})", ErrorType::Server,
                  ErrorData(std::string("boom")), "Server error: boom"},
        ErrorCase{"NoErrorObject", R"({"success":false})", ErrorType::Server,
                  ErrorData(std::monostate{}), "Server error: "},
        ErrorCase{"SuccessNotTrue", R"({"success":"yes","result":{}})", ErrorType::Server,
                  ErrorData(std::monostate{}), "Server error: "},
        ErrorCase{"EmptyBody", "", ErrorType::FatalClient,
                  ErrorData(std::string("Internal server error")), std::nullopt},
        ErrorCase{"BadJson", "{\"success\":tru", ErrorType::FatalClient, std::nullopt,
                  std::nullopt},
        ErrorCase{"NotAnObject", "[1,2]", ErrorType::FatalClient,
                  ErrorData(std::string("The answer is not a JSON object")), std::nullopt},
        ErrorCase{"ResultNotAnObject", R"({"success":true,"result":[1]})", ErrorType::FatalClient,
                  ErrorData(std::string("The answer's result is not an object")), std::nullopt},
        ErrorCase{"BadMaintenanceEnd",
                  R"({"success":false,"error":{"code":5,"message":"m","end_time":"soon"}})",
                  ErrorType::FatalClient, std::nullopt, "Server error: m"}),
    [](const ::testing::TestParamInfo<ErrorCase>& param) { return param.param.label; });

TEST_F(ChannelTest, ResendsAreInvisibleToTheCaller) {
    const ScriptedAnswer resendCode{200,
                                    R"({"success":false,"error":{"code":4,"message":"again"}})"};
    const struct {
        std::string label;
        std::vector<ScriptedAnswer> first;
        // Code 4 is resent without a wait state; an HTTP error status counts as network trouble
        // and shows one.
        bool waitsForNetwork;
    } cases[] = {
        {"code 4", {resendCode, resendCode}, false},
        {"HTTP 404", {{404, "missing"}}, true},
        {"HTTP 500", {{500, ""}}, true},
        {"HTTP 503 twice", {{503, ""}, {503, ""}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const size_t hitsBefore = server.hits();
        Script("userinfo", c.first);
        std::vector<RecordedCall> calls;
        bool sawWaiting = false;
        auto handle = requests.SendRequest("userinfo", nullptr, RecordInto(calls));
        const auto* handler = requests.activeRequest();
        ASSERT_NE(handler, nullptr);
        ASSERT_TRUE(frames.TickUntil([&] {
            // Checked first, so the handler is read only while its request is unanswered.
            if (!calls.empty()) {
                return true;
            }
            sawWaiting = sawWaiting || handler->waitForNetwork();
            // Later resends wait on the channel's clock.
            clock.Advance(std::chrono::milliseconds(100));
            return false;
        }));
        frames.Tick(3);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].node["name"], "userinfo");
        // Each scripted failure costs one hit and the final success one more: two 503 answers make
        // three hits.
        EXPECT_EQ(server.hits() - hitsBefore, c.first.size() + 1);
        EXPECT_EQ(sawWaiting, c.waitsForNetwork);
        EXPECT_TRUE(handle->isDone());
        EXPECT_EQ(handle->progress(), 1.0f);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(ChannelTest, ThrowingListenersAndCallbacksBecomeFatalClientErrors) {
    requests.AddResponseListener(
        "pushed", [](const Json&) { throw std::runtime_error("listener could not convert"); });
    Script("with_push", {{200, R"({"success":true,"result":{"pushed":{}}})"}});
    std::vector<RecordedCall> pushCalls;
    std::vector<RecordedCall> nextCalls;
    // The listener for pushed throws before the callback's turn, so pushCalls stays empty.
    // bad_callback fails one step later, in its own callback. Both end as a fatal client error, in
    // queue order, carrying the exception's text.
    requests.SendRequest("with_push", nullptr, RecordInto(pushCalls));
    requests.SendRequest("bad_callback", nullptr, [](bool, const Json&) {
        throw std::runtime_error("callback could not convert");
    });
    requests.SendRequest("next", nullptr, RecordInto(nextCalls));
    ASSERT_TRUE(frames.TickUntil([&] { return nextCalls.size() == 1; }));
    EXPECT_TRUE(pushCalls.empty());
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].type, ErrorType::FatalClient);
    EXPECT_EQ(errors[0].data, ErrorData(std::string("listener could not convert")));
    EXPECT_EQ(errors[1].type, ErrorType::FatalClient);
    EXPECT_EQ(errors[1].data, ErrorData(std::string("callback could not convert")));
}

TEST_F(ChannelTest, AThrowingErrorSubscriberDoesNotStopTheQueue) {
    LogCapture log;
    // Throws in addition to the fixture's subscriber, which still records the error. The exception
    // is logged and must not be raised as an error itself, or errors would hold two.
    requests.onError.Add([](ErrorType, const ErrorData&) { throw std::runtime_error("window"); });
    Script("broken", {{200, R"({"success":false,"error":{"code":2,"message":"m"}})"}});
    std::vector<RecordedCall> nextCalls;
    requests.SendRequest("broken", nullptr, nullptr);
    requests.SendRequest("next", nullptr, RecordInto(nextCalls));
    ASSERT_TRUE(frames.TickUntil([&] { return nextCalls.size() == 1; }));
    EXPECT_EQ(errors.size(), 1u);
    bool logged = false;
    for (const auto& line : log.Lines()) {
        logged = logged || (line.level == LogLevel::Exception && line.message == "window");
    }
    EXPECT_TRUE(logged);
}

TEST(ChannelReconnect, ARefusedConnectionIsRetriedUntilTheServerComesUp) {
    // Holds a port on which connections are refused, and whose number is needed for the URL before
    // the server exists.
    RefusingPort refusing;
    const int port = refusing.port();
    // Declared before the client, so the client's kept-alive connection closes first.
    std::optional<LoopbackHttpServer> server;
    Platform::CurlHttpClient http;
    FrameDriver frames(http);
    ServerRequests requests(http, {"http://127.0.0.1:" + std::to_string(port) + "/novels", "1.2.3",
                                   &MarkedTranslation});
    int errors = 0;
    requests.onError.Add([&](ErrorType, const ErrorData&) { ++errors; });
    std::vector<Json> answers;
    auto handle = requests.SendRequest("userinfo", nullptr,
                                       [&](bool, const Json& node) { answers.push_back(node); });
    // The handle is the channel's handler itself, seen through its interface; the reference is
    // good while handle is held.
    auto& handler = static_cast<Server::RequestHandler&>(*handle);
    Server::IWaitHandle& channelWait = requests.GetWaitHandle();

    ASSERT_TRUE(frames.TickUntil([&] { return handler.waitForNetwork(); }));
    frames.Tick(10);
    EXPECT_TRUE(handler.NeedToWait());
    EXPECT_EQ(handler.text(), "tr:Waiting for connection");
    EXPECT_TRUE(channelWait.NeedToWait());
    EXPECT_EQ(channelWait.text(), "tr:Waiting for connection");
    EXPECT_TRUE(answers.empty());

    // The port must be given up first, or the server could not bind to it.
    refusing.Release();
    server.emplace(port);
    server->Reply(200, OwnRecordAnswer("userinfo"));
    // The resends are paced by now: the next one may be a second or two away.
    ASSERT_TRUE(frames.TickUntil([&] { return !answers.empty(); }, std::chrono::seconds(20)));
    frames.Tick(3);
    EXPECT_EQ(answers.size(), 1u);
    // Refused attempts did not reach the server, so it sees a single request, and the extra ticks
    // show that no further resend follows.
    EXPECT_EQ(server->hits(), 1u);
    EXPECT_FALSE(handler.waitForNetwork());
    EXPECT_EQ(handler.text(), std::nullopt);
    EXPECT_FALSE(channelWait.NeedToWait());
    EXPECT_EQ(errors, 0);
}

}  // namespace
}  // namespace folio::testing

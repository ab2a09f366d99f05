// Every kind of fault the proxy makes, one at a time, between the request channel and a real
// loopback server: a lost transfer or a broken answer is sent again and answered once; a
// success whose body is not JSON is raised once as a client error.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/http/curl_http_client.h"
#include "server/server_requests.h"
#include "tests/server/channel_fixture.h"
#include "tests/server/frame_driver.h"
#include "tests/support/fault_proxy.h"
#include "tests/support/loopback_http_server.h"

namespace folio::testing {
namespace {

using namespace std::chrono_literals;
using Server::ErrorType;

struct FaultCase {
    Fault fault;
    // Whether the server ran the request before the fault.
    bool reachedServer;
    // Whether the channel sends it again (otherwise it raises a client error).
    bool resent;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << FaultName(c.fault);
}

class FaultKindTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultKindTest, GetsTheChannelsBehaviour) {
    const FaultCase& c = GetParam();
    LoopbackHttpServer server;
    server.Handle([](const httplib::Request& request, httplib::Response& response) {
        response.set_content(OwnRecordAnswer(request.get_param_value("request")),
                             "application/json");
    });
    FaultSchedule schedule;
    schedule.rate = 1.0;
    schedule.weights.fill(0.0);
    schedule.weights[static_cast<size_t>(c.fault)] = 1.0;
    schedule.maxFaults = 1;
    schedule.delay = 1'500ms;
    FaultProxy proxy(server.port(), schedule);

    Platform::CurlHttpClient::Options options;
    options.totalTimeout = 700ms;
    Platform::CurlHttpClient http(options);
    FrameDriver frames(http);
    Server::ServerRequests requests(
        http, {proxy.Url("/novels"), "1.0", {}, Server::RetryPacingSettings{10ms, 40ms, 0.0, 1}});
    std::vector<ErrorType> errors;
    requests.onError.Add([&](ErrorType type, const Server::ErrorData&) { errors.push_back(type); });
    std::vector<Json> answers;
    requests.SendRequest("ping", nullptr, [&](bool, const Json& node) { answers.push_back(node); });
    std::vector<Json> after;
    requests.SendRequest("after", nullptr, [&](bool, const Json& node) { after.push_back(node); });

    ASSERT_TRUE(frames.TickUntil([&] { return !after.empty(); }, 20s));
    frames.Tick(5);
    EXPECT_EQ(proxy.faults(), 1u);
    EXPECT_EQ(proxy.counts()[static_cast<size_t>(c.fault)], 1u);
    if (c.resent) {
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0]["name"], "ping");
        EXPECT_TRUE(errors.empty());
    } else {
        EXPECT_TRUE(answers.empty());
        EXPECT_EQ(errors, std::vector<ErrorType>{ErrorType::FatalClient});
    }
    EXPECT_EQ(after.size(), 1u);
    size_t pings = 0;
    for (const auto& target : server.targets()) {
        pings += target.find("request=ping") != std::string::npos ? 1 : 0;
    }
    // A slow loaded machine may add a timeout of its own; never fewer than these.
    EXPECT_GE(pings, (c.reachedServer ? 1u : 0u) + (c.resent ? 1u : 0u));
    EXPECT_EQ(proxy.requests() - proxy.forwarded(),
              c.reachedServer ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultKindTest,
    ::testing::Values(FaultCase{Fault::Refuse, false, true},
                      FaultCase{Fault::ResetBeforeServer, false, true},
                      FaultCase{Fault::ResetAfterServer, true, true},
                      FaultCase{Fault::Delay, true, true}, FaultCase{Fault::Truncate, true, true},
                      FaultCase{Fault::Status500, true, true},
                      FaultCase{Fault::Status503, false, true},
                      FaultCase{Fault::NotJson, true, true},
                      FaultCase{Fault::NotJsonSuccess, true, false}),
    [](const ::testing::TestParamInfo<FaultCase>& param) {
        std::string name;
        for (char ch : FaultName(param.param.fault)) {
            if (std::isalnum(static_cast<unsigned char>(ch))) {
                name += ch;
            }
        }
        return name;
    });

}  // namespace
}  // namespace folio::testing

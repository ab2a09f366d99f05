// The reader's own request channel against the server: the sign-in, records pushed before
// the request's callback, an out-of-date save, and refusals raised as errors the player reads.

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "platform/http/curl_http_client.h"
#include "server/server_requests.h"
#include "tests/gameserver/game_server_fixture.h"
#include "tests/server/frame_driver.h"

namespace folio::testing {
namespace {

// Runs the reader's real request channel over a real HTTP client against the fixture's server.
// Errors raised by the channel collect in errors, where Send and the tests look for them.
class ChannelTest : public GameServerTest {
protected:
    void SetUp() override {
        GameServerTest::SetUp();
        // The base set-up may skip the test, and a skip does not leave this function by itself.
        // The channel below needs a running server.
        if (IsSkipped()) {
            return;
        }
        channel = std::make_unique<Server::ServerRequests>(
            *curl, Server::ServerRequests::DefaultSettings(server->serverUri()));
        channel->onError.Add([this](Server::ErrorType type, const Server::ErrorData& data) {
            errors.emplace_back(type, std::get<std::string>(data));
        });
    }
    void TearDown() override {
        // The channel was built on a reference to the HTTP client, so it has to go first.
        channel.reset();
        curl.reset();  // closes its keep-alive connection before the server stops
        GameServerTest::TearDown();
    }

    // Sends one request and runs frames until it answered or failed.
    std::optional<Json> Send(const std::string& type, Json parameters) {
        std::optional<Json> answer;
        // Errors of earlier requests stay in the list, so the wait compares with the count at the
        // start. An empty result therefore means that this request raised an error or that the
        // frames ran out, and the latter also fails the test.
        const size_t errorsBefore = errors.size();
        channel->SendRequest(type, std::move(parameters),
                             [&answer](bool, const Json& node) { answer = node; });
        EXPECT_TRUE(frames.TickUntil([&] { return answer || errors.size() > errorsBefore; }))
            << type;
        return answer;
    }

    std::unique_ptr<Platform::CurlHttpClient> curl = std::make_unique<Platform::CurlHttpClient>();
    // Must stay below curl: members are initialised in the order they are declared, and this one
    // binds to the client.
    FrameDriver frames{*curl};
    std::unique_ptr<Server::ServerRequests> channel;
    std::vector<std::pair<Server::ErrorType, std::string>> errors;
};

TEST_F(ChannelTest, ReaderSignsInReadsTheCatalogAndSaves) {
    std::vector<std::string> order;
    channel->AddResponseListener("userinfo", [&order](const Json& record) {
        order.push_back("userinfo " + std::to_string(record["gems"].get<int>()));
    });
    const auto auth = Send("auth", {{"token", Guid(3)}, {"uid", 0}, {"info", Json{{"platform", "Linux"}}}});
    ASSERT_TRUE(auth);
    order.push_back("callback");
    // The listener must have run by the time Send returns, so the pushed record is in place before
    // the caller acts on the answer.
    EXPECT_EQ(order, (std::vector<std::string>{"userinfo 10", "callback"}));

    // From here on user() supplies the identity for the requests. The uid is turned into text
    // because the server refuses a number there.
    channel->SetUser("custom", std::to_string((*auth)["uid"].get<int>()), Guid(3), "en");
    const auto catalog = Send("novels", {{"user", channel->user()}});
    ASSERT_TRUE(catalog);
    EXPECT_EQ((*catalog)["novels"].size(), 2u);

    const auto chapter = Send("chapter", {{"user", channel->user()}, {"novel", "a"}});
    ASSERT_TRUE(chapter);
    // The characters &, = and ? have a meaning in URL-encoded data, so they would break the value
    // if it were sent unescaped. The chapter read at the end compares it whole.
    const Json vars{{"name", "A & B = C?"}, {"n", 1}};
    const auto saved = Send("save", {{"user", channel->user()}, {"novel", "a"}, {"page", 1},
                                     {"time", 5}, {"load_time", 1}, {"data", vars.dump()},
                                     {"save_version", (*chapter)["save_version"]}});
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["success"], true);
    // Sends the save_version that the first save has already used up. The server answers success
    // false, which is an ordinary answer and raises no error, and the chapter read below still
    // finds the first save's data.
    const auto stale = Send("save", {{"user", channel->user()}, {"novel", "a"}, {"page", 2},
                                     {"time", 6}, {"load_time", 1}, {"data", "{}"},
                                     {"save_version", (*chapter)["save_version"]}});
    ASSERT_TRUE(stale);
    EXPECT_EQ((*stale)["success"], false);
    EXPECT_EQ(Send("chapter", {{"user", channel->user()}, {"novel", "a"}}).value()["parameters"], vars);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ChannelTest, KeepAliveAnswersDoNotWaitForDelayedAcknowledgements) {
    const auto auth = Send("auth", {{"token", Guid(6)}, {"uid", 0}, {"info", Json::object()}});
    ASSERT_TRUE(auth);
    channel->SetUser("custom", std::to_string((*auth)["uid"].get<int>()), Guid(6), "en");
    // With Nagle's algorithm on the server nearly every one of these waits for the client's
    // delayed acknowledgement, 40 ms at least; a busy machine slows a few answers, not most.
    std::vector<std::chrono::steady_clock::duration> times;
    for (int i = 0; i < 21; ++i) {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(Send("userinfo", {{"user", channel->user()}}));
        times.push_back(std::chrono::steady_clock::now() - start);
    }
    // With 21 times the median is the eleventh smallest, index 10. nth_element puts it in place
    // without a full sort, and up to ten slow answers cannot fail the test.
    std::nth_element(times.begin(), times.begin() + 10, times.end());
    EXPECT_LT(times[10], std::chrono::milliseconds(30)) << "the median answer";
}

TEST_F(ChannelTest, RefusalsReachThePlayerAsUserErrors) {
    const auto auth = Send("auth", {{"token", Guid(4)}, {"uid", 0}, {"info", Json::object()}});
    ASSERT_TRUE(auth);
    channel->SetUser("custom", std::to_string((*auth)["uid"].get<int>()), Guid(4), "en");
    Send("chapter", {{"user", channel->user()}, {"novel", "a"}});
    EXPECT_FALSE(Send("buy_variant", {{"user", channel->user()}, {"novel", "a"}, {"variant", "cape"},
                                      {"page", 1}, {"type", "V"}}));
    // Keeps the uid but swaps in the GUID of no account, so the next request fails its identity
    // check.
    channel->SetUser("custom", std::to_string((*auth)["uid"].get<int>()), Guid(5), "en");
    EXPECT_FALSE(Send("userinfo", {{"user", channel->user()}}));
    // Exactly two errors: one from the purchase and one from the wrong token. The sign-in and the
    // chapter request before them raised none.
    ASSERT_EQ(errors.size(), 2u);
    for (const auto& [type, message] : errors) {
        EXPECT_EQ(type, Server::ErrorType::User);
        EXPECT_FALSE(message.empty());
    }
}

}  // namespace
}  // namespace folio::testing

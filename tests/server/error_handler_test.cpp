/*
 * Checks the two ways Server::ErrorHandler lets a failure out. A failed answer on the request
 * channel, or a direct ShowErrorMessage call, ends in a window, which RecordingWindow keeps as a
 * row. An error or exception written to the log is queued and goes out as an "error" request only
 * when frames tick, so the tests log first, tick next and read the reports last. The loopback
 * server collects those reports outside the test's own thread, so the list stays behind
 * reportsMutex.
 */
#include "server/error_handler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/log.h"
#include "platform/device/analytics_service.h"
#include "server/utc_time.h"
#include "tests/server/channel_fixture.h"

namespace folio::testing {
namespace {

using Server::ErrorDataType;
using Server::ErrorType;

// One call to Show. The timed form fills time and leaves data empty; the other fills kind and data
// and leaves time unset.
struct Shown {
    ErrorType type;
    std::optional<ErrorDataType> kind;  // none for the timed form
    std::string data;
    std::optional<Clock::TimePoint> time;
};

class RecordingWindow final : public Server::IErrorWindow {
public:
    void Show(ErrorType type, Clock::TimePoint time) override { shown.push_back({type, std::nullopt, "", time}); }
    void Show(ErrorType type, ErrorDataType kind, std::string data) override {
        shown.push_back({type, kind, std::move(data), std::nullopt});
    }
    std::vector<Shown> shown;
};

struct Report {
    std::string type;
    std::string message;
    std::string trace;
    Json parameters;
};

class ErrorHandlerTest : public ChannelTest {
protected:
    ErrorHandlerTest() {
        server.Handle([this](const httplib::Request& request, httplib::Response& response) {
            const std::string name = request.get_param_value("request");
            if (name == "error") {
                std::lock_guard lock(reportsMutex);
                // Parsing with exceptions off turns bad parameters into a discarded value, which
                // fails the comparison in the test instead of throwing inside the server's
                // handler.
                reports.push_back({request.get_param_value("type"), request.get_param_value("message"),
                                   request.get_param_value("trace"),
                                   Json::parse(request.get_param_value("parameters"), nullptr, false)});
            }
            // The default stands when nothing is scripted for the name or its queue has run out.
            ScriptedAnswer answer{200, OwnRecordAnswer(name)};
            {
                std::lock_guard lock(scriptMutex);
                // Indexing adds an empty queue for a new name, so even this lookup changes the map
                // and needs the lock.
                auto& queue = scripts[name];
                if (!queue.empty()) {
                    answer = queue.front();
                    queue.pop_front();
                }
            }
            response.status = answer.status;
            response.set_content(answer.body, "application/json");
        });
    }
    std::vector<Report> Reports() {
        std::lock_guard lock(reportsMutex);
        return reports;
    }
    // Ticks until the server has `count` reports, then a little longer to catch any extra one.
    std::vector<Report> WaitForReports(size_t count) {
        // At least count, not exactly, so a surplus report does not hold the wait until the
        // timeout and is left for the caller's size check.
        EXPECT_TRUE(frames.TickUntil([&] { return Reports().size() >= count && !requests.hasActiveRequest(); },
                                     std::chrono::seconds(30)));
        frames.Tick(10);
        return Reports();
    }

    RecordingWindow window;
    int32_t uid = 7;
    // Declared after window and uid, so both are ready when it is built and are destroyed after
    // it. The null is the analytics service, which only the last test supplies.
    std::unique_ptr<Server::ErrorHandler> handler = std::make_unique<Server::ErrorHandler>(
        Server::ErrorHandler::Services{requests, window, [this] { return uid; }, nullptr, "1.2.3"});
    std::mutex reportsMutex;
    std::vector<Report> reports;
};

TEST_F(ErrorHandlerTest, TheChannelsErrorsShowTheirWindows) {
    Script("one", {{200, R"({"success":false,"error":{"code":2,"message":"m"}})"}});
    Script("two", {{200, R"({"success":false,"error":{"code":3,"link":"https://store.example/app"}})"}});
    Script("three", {{200, R"({"success":false,"error":{"code":5,"end_time":"2027-01-31 18:30:00"}})"}});
    Script("four", {{200, R"({"success":false,"error":{"code":1,"message":"down"}})"}});
    // One at a time, each finished before the next is sent, so the window's rows come in this
    // order.
    for (const char* name : {"one", "two", "three", "four"}) {
        requests.SendRequest(name, Json::object(), nullptr);
        ASSERT_TRUE(frames.TickUntil([&] { return !requests.hasActiveRequest(); }, std::chrono::seconds(30))) << name;
        frames.Tick(2);
    }
    handler->ShowErrorMessage(ErrorType::FatalClient, std::string("Read novel error"));
    ASSERT_EQ(window.shown.size(), 5u);
    EXPECT_EQ(window.shown[0].type, ErrorType::User);
    EXPECT_EQ(window.shown[0].kind, ErrorDataType::Clipboard);
    // Clipboard text gets the uid and the version on lines of their own, here 7 from the fixture's
    // lambda and 1.2.3 from its Services.
    EXPECT_EQ(window.shown[0].data, "m\nUser: 7\nVersion: 1.2.3");
    EXPECT_EQ(window.shown[1].type, ErrorType::Version);
    EXPECT_EQ(window.shown[1].kind, ErrorDataType::Link);
    EXPECT_EQ(window.shown[1].data, "https://store.example/app");
    EXPECT_EQ(window.shown[2].type, ErrorType::Maintenance);
    EXPECT_FALSE(window.shown[2].kind.has_value());
    EXPECT_EQ(window.shown[2].time, Server::ParseUtcTime("2027-01-31 18:30:00"));
    EXPECT_EQ(window.shown[3].type, ErrorType::Server);
    EXPECT_EQ(window.shown[3].data, "down\nUser: 7\nVersion: 1.2.3");
    EXPECT_EQ(window.shown[4].type, ErrorType::FatalClient);
    EXPECT_EQ(window.shown[4].data, "Read novel error\nUser: 7\nVersion: 1.2.3");
}

TEST_F(ErrorHandlerTest, ARepeatedLineIsReportedOnceAndWarningsNotAtAll) {
    handler->SetInfo("novel", Json{{"novel_id", 3}, {"key", "k"}, {"chapter", 2}, {"page", 14}});
    for (int i = 0; i < 3; ++i) {
        Log::Error("Failed load: chapter.csv");  // one place, one text
    }
    Log::Warning("Server error: busy");
    Log::Info("ordinary");
    const std::vector<Report> got = WaitForReports(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, "error");
    EXPECT_EQ(got[0].message, "Failed load: chapter.csv");
    // Only the start is compared, so what follows the file name's colon may change as the test is
    // edited.
    EXPECT_TRUE(got[0].trace.starts_with("at server/error_handler_test.cpp:")) << got[0].trace;
    // Info set under a name is nested under that name, beside the uid that the handler reads
    // itself.
    EXPECT_EQ(got[0].parameters,
              (Json{{"novel", {{"novel_id", 3}, {"key", "k"}, {"chapter", 2}, {"page", 14}}}, {"user", 7}}));
    EXPECT_EQ(handler->reportedCount(), 1u);

    handler->RemoveInfo("novel");
    Log::Exception(std::runtime_error("boom"));
    const std::vector<Report> more = WaitForReports(2);
    ASSERT_EQ(more.size(), 2u);
    EXPECT_EQ(more[1].type, "exception");
    EXPECT_TRUE(more[1].trace.starts_with("std::runtime_error\nat ")) << more[1].trace;
    EXPECT_EQ(more[1].parameters, (Json{{"user", 7}}));
}

TEST_F(ErrorHandlerTest, LongTextsAreCutOnACodePointButTheDedupeKeyKeepsAll) {
    const std::string head(998, 'x');
    Log::Error(head + "\u00e9A");  // the cut falls inside "é"
    Log::Error(head + "\u00e9B");  // differs only past the cut: reported too
    const std::vector<Report> got = WaitForReports(2);
    ASSERT_EQ(got.size(), 2u);
    // Each text is 998 + 2 + 1 = 1001 bytes, as é takes two. The ellipsis takes three, so the
    // expected text is 997 + 3 = 1000.
    const std::string cut = std::string(997, 'x') + "\u2026";
    EXPECT_EQ(got[0].message, cut);
    EXPECT_EQ(got[1].message, cut);
    EXPECT_LE(got[0].message.size(), Server::ErrorHandler::MAX_REPORT_BYTES);
    EXPECT_TRUE(errors.empty()) << "the report itself failed";

    struct Case {
        std::string text;
        size_t max;
        std::string expected;
    };
    // Sizes are bytes and the ellipsis counts as three of them. A text of exactly max stays whole.
    // With max 9, six bytes are left for "ab" and two é. With max 4, one byte is left, which would
    // split the first é, so no letter stays.
    const Case cases[] = {
        {"short", 10, "short"},
        {"exactly10!", 10, "exactly10!"},
        {"abcdefghijk", 10, "abcdefg\u2026"},
        {"ab\u00e9\u00e9\u00e9\u00e9", 9, "ab\u00e9\u00e9\u2026"},
        {"\u00e9\u00e9\u00e9", 4, "\u2026"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Server::ErrorHandler::CutReportText(c.text, c.max), c.expected) << c.text;
    }
}

TEST_F(ErrorHandlerTest, LinesFromOtherThreadsReachTheServerOnlyOnceTheMainThreadDrainsThem) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 5; ++i) {
                Log::Error("worker " + std::to_string(t) + " failure " + std::to_string(i));
            }
        });
    }
    // After the joins all 20 lines are logged, and no frame has run yet, so both counts must still
    // be 0.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(server.hits(), 0u);  // queued, not sent
    EXPECT_EQ(handler->reportedCount(), 0u);
    const std::vector<Report> got = WaitForReports(20);
    EXPECT_EQ(got.size(), 20u);
    // Threads finish in no fixed order, so the texts are compared as a set: 20 different ones mean
    // none was lost or sent twice.
    std::set<std::string> messages;
    for (const Report& r : got) {
        messages.insert(r.message);
    }
    EXPECT_EQ(messages.size(), 20u);
}

TEST_F(ErrorHandlerTest, AHandlerDestroyedWithLinesQueuedReportsNothing) {
    Log::Error("late line");
    handler.reset();
    // These frames run without a handler; a line that outlived it would show up as a hit.
    frames.Tick(5);
    EXPECT_EQ(server.hits(), 0u);
}

TEST_F(ErrorHandlerTest, SetUserTellsTheCrashReports) {
    class Analytics final : public Platform::IAnalyticsService {
    public:
        void UserRegistered(int32_t) override {}
        void UserAuthenticated(int32_t, std::string_view) override {}
        std::optional<std::string> TrackerInstanceId() override { return std::nullopt; }
        void SetCrashReportUserId(std::string_view id) override { ids.emplace_back(id); }
        // Owns its strings, because the string_view is only sure to be valid during the call.
        std::vector<std::string> ids;
    } analytics;
    Server::ErrorHandler withAnalytics({requests, window, [] { return 0; }, &analytics, "1"});
    withAnalytics.SetUser(42);
    EXPECT_EQ(analytics.ids, std::vector<std::string>{"42"});
}

}  // namespace
}  // namespace folio::testing

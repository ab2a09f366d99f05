/*
 * Checks how a text file is fetched with a GET and handed to a callback, and how failed attempts
 * are retried. One fixture uses the curl client against a loopback server, for real transfers,
 * statuses and encodings; the other scripts each answer, so that a test can act between a failure
 * and its retry. In both, Execute starts the load and later frames deliver its result, so tests
 * tick until something is recorded and then tick further to catch a second call. The loader must
 * stay alive meanwhile, because destroying it drops the load.
 */
#include "server/text_file_loader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/http/curl_http_client.h"
#include "tests/server/channel_fixture.h"
#include "tests/server/frame_driver.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_http_client.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_http_server.h"

namespace folio::testing {
namespace {

using Server::TextFileLoader;

// What one callback call was given; on a failed load the text is nullopt, not an empty string.
struct LoadResult {
    bool success;
    std::optional<std::string> text;
};

// Serves two files and any statuses queued by FailFirst. The request handler does not run on the
// test's thread, so the queue is touched only under the mutex.
class TextFileLoaderTest : public ::testing::Test {
protected:
    TextFileLoaderTest() {
        server.Handle([this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex);
            // Queued statuses come before any look at the path and are used up one per request:
            // after {503, 500, 503} the fourth request is the first to reach the files.
            if (!failures.empty()) {
                response.status = failures.front();
                failures.erase(failures.begin());
                return;
            }
            if (request.path == "/tables/chapter.csv") {
                response.set_content("id,text\n1,\"Hello, world\"\n", "text/csv");
            } else if (request.path == "/tables/garbled.csv") {
                // The header promises gzip but the body is plain text, so the client fails while
                // decoding an answer whose status is fine.
                response.set_header("Content-Encoding", "gzip");
                response.set_content("not gzip", "text/csv");
            } else {
                response.status = 404;
            }
        });
    }

    void FailFirst(std::vector<int> statuses) {
        std::lock_guard lock(mutex);
        failures = std::move(statuses);
    }

    std::unique_ptr<TextFileLoader> Load(const std::string& path) {
        // Short pauses between retries; their lengths are tested on a fake clock below.
        auto loader = std::make_unique<TextFileLoader>(
            server.Url(path), curl, &MarkedTranslation,
            Server::RetryPacingSettings{std::chrono::milliseconds(5), std::chrono::milliseconds(20)});
        // The callback writes into the fixture's results, so a test that loads several times has
        // to clear them between loads.
        loader->Execute([this](bool success, std::optional<std::string> text) {
            results.push_back({success, std::move(text)});
        });
        // The caller has to keep the returned loader: dropping it would end the load without a
        // callback.
        return loader;
    }

    LoopbackHttpServer server;
    std::mutex mutex;
    std::vector<int> failures;
    Platform::CurlHttpClient curl;
    FrameDriver frames{curl};
    std::vector<LoadResult> results;
    LogCapture log;
};

TEST_F(TextFileLoaderTest, HandsTheDownloadedTextToItsCallbackOnce) {
    auto loader = Load("/tables/chapter.csv");
    // Execute only starts the transfer; the result cannot arrive before frames are ticked.
    EXPECT_FALSE(loader->isDone());
    ASSERT_TRUE(frames.TickUntil([&] { return !results.empty(); }));
    // Further frames give a repeated callback the chance to show up before the results are
    // counted.
    frames.Tick(3);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].success);
    EXPECT_EQ(results[0].text, "id,text\n1,\"Hello, world\"\n");
    EXPECT_TRUE(loader->isDone());
    EXPECT_EQ(loader->progress(), 1.0f);
    EXPECT_FALSE(loader->NeedToWait());
    EXPECT_TRUE(log.Errors().empty());
}

// Neither a 404 nor an undecodable body gets better by asking again, so both end the load at the
// first attempt. The logged address stops before the query, which may carry a token.
TEST_F(TextFileLoaderTest, AMissingOrUnusableFileFailsWithOneErrorThatHidesTheQuery) {
    const struct {
        std::string path;
        std::string logged;
    } cases[] = {
        {"/tables/missing.csv?token=s3cr3t", "/tables/missing.csv\nHTTP 404"},
        {"/tables/garbled.csv?token=s3cr3t", "/tables/garbled.csv\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        results.clear();
        log.Clear();
        auto loader = Load(c.path);
        ASSERT_TRUE(frames.TickUntil([&] { return !results.empty(); }));
        frames.Tick(3);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_FALSE(results[0].success);
        EXPECT_EQ(results[0].text, std::nullopt);
        EXPECT_FALSE(loader->NeedToWait());
        const auto errors = log.Errors();
        ASSERT_EQ(errors.size(), 1u);
        // rfind with position 0 tests for a prefix. For the garbled file only the address line is
        // fixed, as the wording of the decoding error is left open.
        EXPECT_EQ(errors[0].rfind("Failed load: " + server.Url(c.logged), 0), 0u) << errors[0];
        EXPECT_EQ(errors[0].find("s3cr3t"), std::string::npos);
    }
    // One hit for each of the two cases, so neither was retried.
    EXPECT_EQ(server.hits(), 2u);
}

TEST_F(TextFileLoaderTest, ServerErrorsOtherThanNotFoundAreRetried) {
    FailFirst({503, 500, 503});
    auto loader = Load("/tables/chapter.csv");
    bool sawWaitBetweenAttempts = false;
    // The condition is evaluated again and again while frames pass, which lets it also catch the
    // short state between two attempts, when progress is back at 0.
    ASSERT_TRUE(frames.TickUntil([&] {
        if (loader->NeedToWait() && loader->progress() == 0.0f &&
            loader->text() == "tr:Waiting for connection") {
            sawWaitBetweenAttempts = true;
        }
        return !results.empty();
    }));
    EXPECT_TRUE(sawWaitBetweenAttempts);
    // Three failed attempts and the one that succeeded.
    EXPECT_EQ(server.hits(), 4u);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].success);
    EXPECT_FALSE(loader->NeedToWait());
    EXPECT_EQ(loader->text(), std::nullopt);
    // A failure that is retried is not logged as an error.
    EXPECT_TRUE(log.Errors().empty());
}

// A refused connection has no HTTP status at all. The loader treats it as temporary: it keeps
// waiting and gives its caller no failure.
TEST_F(TextFileLoaderTest, AConnectionThatCannotBeMadeKeepsTheLoaderWaiting) {
    const RefusingPort refusing;
    // No translation function is given here, so the text appears without a mark.
    TextFileLoader loader(refusing.Url("/t.csv"), curl);
    bool called = false;
    loader.Execute([&](bool, std::optional<std::string>) { called = true; });
    ASSERT_TRUE(frames.TickUntil([&] { return loader.NeedToWait(); }));
    frames.Tick(20);
    EXPECT_TRUE(loader.NeedToWait());
    EXPECT_EQ(loader.text(), "Waiting for connection");
    EXPECT_FALSE(called);
}

// With a scripted client the test decides which GETs end, and when, to the frame.
class TextFileLoaderScriptedTest : public ::testing::Test {
protected:
    // The callback keeps a reference to the vector, so the vector has to outlive any call the
    // loader may still make.
    TextFileLoader::Callback RecordInto(std::vector<LoadResult>& into) {
        return [&into](bool success, std::optional<std::string> text) {
            into.push_back({success, std::move(text)});
        };
    }

    static constexpr const char* URL = "http://files.test/tables/chapter.csv";
    FakeHttpClient http;
    FrameDriver frames{http};
};

// Covers both moments at which a loader can go away: while it waits to retry, and while its GET is
// in flight.
TEST_F(TextFileLoaderScriptedTest, ADestroyedLoaderIsNeverCalledBack) {
    std::vector<LoadResult> results;
    auto waiting = std::make_unique<TextFileLoader>(URL, http);
    waiting->Execute(RecordInto(results));
    http.Answer("", 503);
    frames.Tick();
    ASSERT_TRUE(waiting->NeedToWait());
    // Destroyed after the failure but before the next frame, in which the first retry would have
    // been sent.
    waiting.reset();
    frames.Tick(3);
    EXPECT_EQ(http.requests().size(), 1u) << "a destroyed loader sends no retry";

    auto sending = std::make_unique<TextFileLoader>(URL, http);
    sending->Execute(RecordInto(results));
    sending.reset();
    // One GET from each loader; the second one was aborted when its loader was destroyed.
    ASSERT_EQ(http.requests().size(), 2u);
    EXPECT_TRUE(http.last().aborted());
    // The answer comes in after the abort and must not reach the callback of the destroyed loader.
    http.Answer("id,text\n");
    frames.Tick(3);
    EXPECT_TRUE(results.empty());
}

// Execute may be called again before the earlier load has ended. The new call replaces the
// callback and drops both a retry that is due and one in flight.
TEST_F(TextFileLoaderScriptedTest, StartingOverWhileRetryingGivesOneResultToTheNewCallback) {
    const struct {
        std::string label;
        bool retrySent;  // the retry went out before Execute starts over
        // Without a sent retry: the first GET and the restarted one, 2. With it: first, retry and
        // restarted, 3.
        size_t gets;     // every GET the loader makes
    } cases[] = {
        {"retry due on the next frame", false, 2},
        {"retry in flight", true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FakeHttpClient client;
        FrameDriver driver(client);
        TextFileLoader loader(URL, client);
        std::vector<LoadResult> first;
        std::vector<LoadResult> restarted;
        loader.Execute(RecordInto(first));
        client.Answer("", 503);
        driver.Tick();
        ASSERT_TRUE(loader.NeedToWait());
        if (c.retrySent) {
            driver.Tick();
            ASSERT_EQ(client.requests().size(), 2u) << "the retry goes out on the next frame";
        }
        const size_t before = client.requests().size();

        loader.Execute(RecordInto(restarted));
        // Starting over sends its GET at once, without waiting for a frame or for the pause of the
        // dropped attempt.
        ASSERT_EQ(client.requests().size(), before + 1);
        if (c.retrySent) {
            // The dropped attempt's answer arrives all the same.
            EXPECT_TRUE(client.requests()[1]->aborted());
            // Index 0 is the first GET, 1 the retry and 2 the restarted one, so this answers the
            // dropped retry.
            client.AnswerAt(1, "old,text\n");
        }
        driver.Tick(3);
        // Three frames are enough for the old retry to go out if it were still pending; the count
        // shows that it is gone.
        EXPECT_EQ(client.requests().size(), c.gets);
        EXPECT_TRUE(restarted.empty());
        client.Answer("id,text\n");
        driver.Tick(3);

        EXPECT_TRUE(first.empty());
        ASSERT_EQ(restarted.size(), 1u);
        EXPECT_TRUE(restarted[0].success);
        EXPECT_EQ(restarted[0].text, "id,text\n");
        EXPECT_TRUE(loader.isDone());
        EXPECT_FALSE(loader.NeedToWait());
        EXPECT_EQ(client.requests().size(), c.gets);
    }
}

// Unlike the server channel, the loader never resends in the frame of the failure, so even a wait
// of 0 ms takes one more frame.
TEST_F(TextFileLoaderScriptedTest, RetriesGoOutOnTheNextFrameThenAfterDoublingPauses) {
    using namespace std::chrono_literals;
    FakeClock clock;
    TextFileLoader loader(URL, http, {}, Server::RetryPacingSettings{500ms, 8s, 0.0, 1}, clock);
    std::vector<LoadResult> results;
    loader.Execute(RecordInto(results));
    std::vector<std::chrono::milliseconds> waits;
    for (int i = 0; i < 5; ++i) {
        const size_t sent = http.requests().size();
        http.Answer("", 503);
        frames.Tick();
        EXPECT_EQ(http.requests().size(), sent) << "never within the frame of the failure";
        std::chrono::milliseconds waited{0};
        // The clock has not moved: only a retry with no pause goes out in this frame, and it is
        // measured as 0 ms.
        frames.Tick();
        // The 20 s limit lies above the 8 s cap and only keeps the loop from running forever.
        while (http.requests().size() == sent && waited < 20s) {
            EXPECT_TRUE(loader.NeedToWait());
            clock.Advance(1ms);
            waited += 1ms;
            frames.Tick();
        }
        waits.push_back(waited);
    }
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{0ms, 500ms, 1s, 2s, 4s}));

    // Starting over begins the series again, and the retry the dropped attempt was waiting
    // for is never sent.
    http.Answer("", 503);
    frames.Tick();
    std::vector<LoadResult> restarted;
    loader.Execute(RecordInto(restarted));
    const size_t sent = http.requests().size();
    http.Answer("id,text\n");
    frames.Tick();
    ASSERT_EQ(restarted.size(), 1u);
    // This was the sixth failure, whose pause would be 8 s, so after 10 s a leftover retry would
    // have been sent.
    clock.Advance(10s);
    frames.Tick(3);
    EXPECT_EQ(http.requests().size(), sent);
    EXPECT_TRUE(results.empty());
}

}  // namespace
}  // namespace folio::testing

/*
 * Runs the curl client against an HTTP server on the loopback interface and checks results,
 * progress, aborts, callbacks, cookies and TLS. The client does its work inside Poll, so a test
 * starts a request with Get and then polls until its callback has run. The server answers by path,
 * and two of its answers wait on gates that the test opens, which lets a test stop a transfer at a
 * known point instead of relying on timing. The TLS tests use a server of their own with a
 * certificate made for the run.
 */
#include "platform/http/curl_http_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/gate.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/wait_until.h"

namespace folio::Platform {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackHttpServer;

// Polls until `done` holds; false after the wait deadline.
bool PollUntil(IHttpClient& client, const std::function<bool()>& done) {
    return testing::StepUntil(done, [&client] {
        client.Poll();
        testing::BriefPause();
    });
}

// The limit of 1000 bytes lies between the 400 of /trickle, which must pass, and the 5000 of
// /huge, which must be refused.
CurlHttpClient::Options SmallBodies() {
    CurlHttpClient::Options options;
    options.maxBodyBytes = 1000;
    return options;
}

class CurlHttpClientTest : public ::testing::Test {
protected:
    CurlHttpClientTest() {
        server.Handle([this](const httplib::Request& request, httplib::Response& response) {
            const std::string& path = request.path;
            if (path == "/ok") {
                response.set_content("hello", "text/plain");
            } else if (path == "/binary") {
                // The length is given because the text contains a zero byte, at which a plain C
                // string would end.
                response.set_content(std::string("a\0b\xFF", 4), "application/octet-stream");
            } else if (path == "/status") {
                response.status = std::stoi(request.get_param_value("code"));
                response.set_content("status body", "text/plain");
            } else if (path == "/bad-gzip") {
                // The header promises gzip but the body is plain text, so the transfer itself
                // works and the decoding fails.
                response.set_header("Content-Encoding", "gzip");
                response.set_content("this is not gzip", "text/plain");
            } else if (path == "/huge") {
                response.set_content(std::string(5000, 'x'), "text/plain");
            } else if (path == "/held") {
                // Holds the server's handler until the test opens the gate, so the request has
                // arrived but has no answer yet.
                held.Pass();
                response.set_content("late", "text/plain");
            } else if (path == "/trickle") {
                // Four pieces of a known length; after the first the rest wait for the
                // test, so a transfer part done can be seen.
                response.set_content_provider(
                    400, "application/octet-stream",
                    [this](size_t offset, size_t, httplib::DataSink& sink) {
                        // The pieces start at offsets 0, 100, 200 and 300. Only the first goes out
                        // without waiting.
                        if (offset > 0) {
                            trickle.Pass();
                        }
                        sink.write(std::string(100, 'p').data(), 100);
                        return true;
                    });
            } else if (path == "/set-cookie") {
                response.set_header("Set-Cookie", "session=abc; Path=/");
            } else if (path == "/echo-cookie") {
                response.set_content(request.get_header_value("Cookie"), "text/plain");
            } else {
                response.status = 404;
            }
        });
    }

    // Runs one GET to its end and counts its completions.
    std::shared_ptr<IHttpRequest> Fetch(const std::string& url) {
        int completions = 0;
        auto request = client.Get(url, [&](IHttpRequest&) { ++completions; });
        EXPECT_TRUE(PollUntil(client, [&] { return completions > 0; })) << "no completion";
        // One more Poll after the end, to catch a completion that is delivered twice.
        client.Poll();
        EXPECT_EQ(completions, 1);
        return request;
    }

    // Opens both gates before the members are destroyed. A handler still waiting, for instance
    // after a failed assertion, could otherwise keep the server from stopping.
    ~CurlHttpClientTest() override {
        held.Open();
        trickle.Open();
    }

    // They hold the answers to /held and the rest of /trickle; they outlive the server.
    testing::Gate held;
    testing::Gate trickle;
    LoopbackHttpServer server;
    CurlHttpClient client{SmallBodies()};
};

// An error status is still a finished exchange, so its code and body are available. A body that
// cannot be decoded or is too large keeps the status 200 but gets a result of its own.
TEST_F(CurlHttpClientTest, EachOutcomeHasItsResultKind) {
    const struct {
        std::string path;
        HttpResult result;
        int64_t code;
        std::string body;
    } cases[] = {
        {"/ok", HttpResult::Success, 200, "hello"},
        {"/status?code=404", HttpResult::ProtocolError, 404, "status body"},
        {"/status?code=500", HttpResult::ProtocolError, 500, "status body"},
        {"/status?code=503", HttpResult::ProtocolError, 503, "status body"},
        {"/bad-gzip", HttpResult::DataProcessingError, 200, ""},
        {"/huge", HttpResult::DataProcessingError, 200, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto request = Fetch(server.Url(c.path));
        EXPECT_TRUE(request->isDone());
        EXPECT_EQ(request->result(), c.result);
        EXPECT_EQ(request->responseCode(), c.code);
        // After a processing error the body and the progress are left unchecked; only the result,
        // the code and the presence of an error text are required.
        if (c.result != HttpResult::DataProcessingError) {
            EXPECT_EQ(request->text(), c.body);
            EXPECT_EQ(request->uploadProgress(), 1.0f);
            EXPECT_EQ(request->downloadProgress(), 1.0f);
        }
        // The error text is empty exactly when the request succeeded.
        EXPECT_EQ(request->error().empty(), c.result == HttpResult::Success);
    }
}

TEST_F(CurlHttpClientTest, BytesAreTheBodyOctetsUnchanged) {
    // The body has a zero byte at index 1 and 0xFF at index 3, so treating it as a C string or
    // converting its encoding would change the size or the values.
    auto request = Fetch(server.Url("/binary"));
    const auto bytes = request->bytes();
    ASSERT_EQ(bytes.size(), 4u);
    EXPECT_EQ(bytes[1], 0u);
    EXPECT_EQ(bytes[3], 0xFFu);
    EXPECT_EQ(request->text(), std::string_view("a\0b\xFF", 4));
}

TEST_F(CurlHttpClientTest, RefusedConnectionIsAConnectionErrorThatNeverEchoesTheUrl) {
    const testing::RefusingPort refusing;
    // The query carries a token. Error texts tend to end up in logs, so neither the token nor the
    // script name may appear in one.
    const std::string url = refusing.Url("/novels/request.php?request=userinfo&token=s3cr3t");
    auto request = Fetch(url);
    EXPECT_EQ(request->result(), HttpResult::ConnectionError);
    // No response arrived, so there is no status code to report.
    EXPECT_EQ(request->responseCode(), 0);
    EXPECT_FALSE(request->error().empty());
    EXPECT_EQ(request->error().find("s3cr3t"), std::string_view::npos) << request->error();
    EXPECT_EQ(request->error().find("request.php"), std::string_view::npos) << request->error();
}

TEST_F(CurlHttpClientTest, NothingIsSentOrCompletedOutsidePoll) {
    int completions = 0;
    auto request = client.Get(server.Url("/ok"), [&](IHttpRequest&) { ++completions; });
    // Gives a transfer running in the background time to reach the server, if there were one. The
    // server must have seen nothing, because Get only queues the request.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(server.hits(), 0u);
    EXPECT_EQ(request->uploadProgress() + request->downloadProgress(), 0.0f);
    ASSERT_TRUE(PollUntil(client, [&] { return completions == 1; }));
    // Polling on after the end must not run the callback again.
    for (int i = 0; i < 5; ++i) {
        client.Poll();
    }
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(client.activeCount(), 0u);
}

TEST_F(CurlHttpClientTest, WaitingReturnsAtOnceWithoutTransfersAndWakesWhenOneMoves) {
    const auto before = std::chrono::steady_clock::now();
    // No transfer is active, so Wait must return without using its 10 seconds. The limit of 5
    // leaves room for a slow machine.
    client.Wait(10s);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s) << "nothing to wait for";

    int completions = 0;
    auto request = client.Get(server.Url("/ok"), [&](IHttpRequest&) { ++completions; });
    const auto start = std::chrono::steady_clock::now();
    int waits = 0;
    // The cap on waits keeps a stalled transfer from looping forever. The 9 second limit below is
    // shorter than one full wait, so a single wait that runs to its timeout fails the test.
    while (completions == 0 && waits < 20) {
        // Each wait ends when the transfer has something to do, long before its 10 s.
        client.Wait(10s);
        client.Poll();
        ++waits;
    }
    EXPECT_EQ(completions, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 9s);
}

TEST_F(CurlHttpClientTest, DownloadProgressMovesWhileTheBodyArrives) {
    bool done = false;
    auto request = client.Get(server.Url("/trickle"), [&](IHttpRequest&) { done = true; });
    std::vector<float> seen;
    // Takes a sample and reports whether the transfer is over, so it can serve as the polling
    // condition and collect the progress along the way.
    auto record = [&] {
        seen.push_back(request->downloadProgress());
        return done;
    };
    // record runs first and adds a sample, so seen.back() has an element to read. Polling stops at
    // the first progress above zero, while the server holds the rest.
    ASSERT_TRUE(PollUntil(client, [&] { return record() || seen.back() > 0.0f; }));
    EXPECT_FALSE(done);
    // A quarter of the body is all the server has sent so far.
    EXPECT_LE(request->downloadProgress(), 0.25f);
    // A GET has no body to send, so its upload counts as complete once the answer is arriving.
    EXPECT_EQ(request->uploadProgress(), 1.0f);
    trickle.Open();
    ASSERT_TRUE(PollUntil(client, record));
    // Progress may stand still between samples but must not go back.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(request->uploadProgress(), 1.0f);
    EXPECT_EQ(request->downloadProgress(), 1.0f);
    EXPECT_EQ(request->text().size(), 400u);
}

TEST_F(CurlHttpClientTest, AbortedTransfersNeverComplete) {
    int aborted = 0;
    auto slow = client.Get(server.Url("/held"), [&](IHttpRequest&) { ++aborted; });
    // One request aborts another from inside its own completion.
    std::shared_ptr<IHttpRequest> victim;
    int victimCompletions = 0;
    bool firstDone = false;
    // victim is assigned before the request that aborts it is made, so that request's callback
    // finds a valid pointer.
    victim = client.Get(server.Url("/held"), [&](IHttpRequest&) { ++victimCompletions; });
    auto first = client.Get(server.Url("/ok"), [&](IHttpRequest&) {
        victim->Abort();
        firstDone = true;
    });
    // Starts the transfers, so that the aborts below hit requests under way and not ones still
    // queued.
    client.Poll();
    slow->Abort();
    // A second Abort on the same request must do nothing.
    slow->Abort();
    ASSERT_TRUE(PollUntil(client, [&] { return firstDone; }));
    // Both held requests reach the server only if the victim's was sent before the abort.
    held.Open();
    // Waits until the server has written an answer to each request it received, including those
    // the client has given up.
    ASSERT_TRUE(testing::WaitUntil([&] { return server.answered() == server.hits(); }));
    // The late answers were written before this request was made; had an aborted transfer
    // stayed with curl, its answer would be read by the time this one's is.
    Fetch(server.Url("/ok"));
    EXPECT_EQ(aborted, 0);
    EXPECT_EQ(victimCompletions, 0);
    EXPECT_EQ(client.activeCount(), 0u);
}

// Each callback starts the next request while Poll is still delivering the current one, so the
// client must cope with its set of transfers growing at that point. The returned requests are
// dropped here, which shows that the client keeps a running transfer alive by itself. The callback
// refers to next, which therefore has to outlive the whole chain.
TEST_F(CurlHttpClientTest, CompletionsMayStartTheNextTransfer) {
    std::vector<std::string> bodies;
    std::function<void(IHttpRequest&)> next = [&](IHttpRequest& done) {
        bodies.emplace_back(done.text());
        if (bodies.size() < 3) {
            client.Get(server.Url("/ok"), next);
        }
    };
    client.Get(server.Url("/ok"), next);
    ASSERT_TRUE(PollUntil(client, [&] { return bodies.size() == 3; }));
    EXPECT_EQ(bodies, (std::vector<std::string>{"hello", "hello", "hello"}));
}

// An exception from a callback must be logged and must not leave Poll, or the second transfer's
// callback would be lost and the test would end early.
TEST_F(CurlHttpClientTest, AThrowingCompletionDoesNotSwallowTheOthers) {
    testing::LogCapture log;
    int completed = 0;
    // Both throw, so whichever ends first, the other ends after a throw.
    for (const char* message : {"first failed", "second failed"}) {
        client.Get(server.Url("/held"), [&completed, message](IHttpRequest&) {
            ++completed;
            throw std::runtime_error(message);
        });
    }
    // Both requests must be waiting in the server before the gate opens.
    ASSERT_TRUE(PollUntil(client, [&] { return server.hits() == 2; }));
    // Both answers are written before the next Poll, so that one Poll ends both transfers.
    held.Open();
    ASSERT_TRUE(testing::WaitUntil([&] { return server.answered() == 2; }));
    ASSERT_TRUE(PollUntil(client, [&] { return completed == 2; }));
    std::vector<std::string> messages;
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.level, LogLevel::Exception);
        messages.push_back(line.message);
    }
    // Which transfer ends first is not determined, so the messages are sorted before they are
    // compared.
    std::sort(messages.begin(), messages.end());
    EXPECT_EQ(messages, (std::vector<std::string>{"first failed", "second failed"}));
}

// Separate requests share the cookies. The server echoes the Cookie header, which holds the name
// and value but not the Path attribute.
TEST_F(CurlHttpClientTest, CookiesAreKeptAcrossTransfersUntilCleared) {
    Fetch(server.Url("/set-cookie"));
    EXPECT_EQ(Fetch(server.Url("/echo-cookie"))->text(), "session=abc");
    client.ClearCookieCache();
    // The server sees no Cookie header and echoes an empty text.
    EXPECT_EQ(Fetch(server.Url("/echo-cookie"))->text(), "");
}

TEST(CurlHttpClientLifetime, DestroyingTheClientDropsItsTransfersSafely) {
    LoopbackHttpServer server;
    server.Reply(200, "{}");
    int completions = 0;
    std::shared_ptr<IHttpRequest> request;
    {
        // The client lives only in this block, while the request outlives it. One Poll sets the
        // transfer going, so the destructor meets it unfinished.
        CurlHttpClient client;
        request = client.Get(server.Url("/x"), [&](IHttpRequest&) { ++completions; });
        client.Poll();
    }
    // The request must tolerate an Abort with its client gone. It was neither completed nor marked
    // as done.
    request->Abort();
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(request->isDone());
}

// TLS against a loopback server whose certificate is self-signed for 127.0.0.1.
class CurlHttpClientTlsTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, since the certificate can be shared. The process id in the
    // folder name keeps test runs at the same time from overwriting each other's keys.
    static void SetUpTestSuite() {
        dir_ = std::filesystem::temp_directory_path() / ("folio-tls-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        // The address is also given as a subject alternative name, because the client compares the
        // certificate with the host in the URL, here an IP address. The key is written without a
        // passphrase so that the server can load it unattended.
        const std::string command =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
            " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
            (dir_ / "key.pem").string() + "' -out '" + (dir_ / "cert.pem").string() +
            "' >/dev/null 2>&1";
        // Any failure, such as openssl not being installed, gives a nonzero status. SetUp then
        // skips the tests instead of failing them.
        haveCertificate_ = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

    void SetUp() override {
        if (!haveCertificate_) {
            GTEST_SKIP() << "openssl could not make a test certificate";
        }
        server_ = std::make_unique<LoopbackHttpServer>(
            0, std::make_unique<httplib::SSLServer>((dir_ / "cert.pem").c_str(),
                                                    (dir_ / "key.pem").c_str()));
        server_->Reply(200, "secure");
    }

    std::shared_ptr<IHttpRequest> Fetch(CurlHttpClient& client) {
        bool done = false;
        auto request = client.Get(server_->Url("/", "https"), [&](IHttpRequest&) { done = true; });
        EXPECT_TRUE(PollUntil(client, [&] { return done; }));
        return request;
    }

    static inline std::filesystem::path dir_;
    static inline bool haveCertificate_ = false;
    std::unique_ptr<LoopbackHttpServer> server_;
};

// A client with default options does not know the self-signed certificate, so the handshake fails.
// No hits on the server means that the HTTP request was not sent before the check.
TEST_F(CurlHttpClientTlsTest, AnUntrustedPeerIsRefused) {
    CurlHttpClient client;
    auto request = Fetch(client);
    EXPECT_EQ(request->result(), HttpResult::ConnectionError);
    EXPECT_EQ(server_->hits(), 0u);
}

TEST_F(CurlHttpClientTlsTest, APeerSignedByATrustedAuthorityIsAccepted) {
    CurlHttpClient::Options options;
    // A self-signed certificate is its own authority, so naming it as the CA file is enough for
    // the client to accept the server.
    options.caFile = (dir_ / "cert.pem").string();
    CurlHttpClient client(options);
    auto request = Fetch(client);
    EXPECT_EQ(request->result(), HttpResult::Success) << request->error();
    EXPECT_EQ(request->text(), "secure");
}

}  // namespace
}  // namespace folio::Platform

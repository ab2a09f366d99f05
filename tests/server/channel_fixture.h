/*
 * Runs ServerRequests end to end over HTTP and keeps what a test wants to check: the frame of each
 * GET, the responses and the raised errors. A request goes from the channel through
 * FrameStampedClient to the curl client and on to the server, whose handler picks the answer by
 * the `request` parameter. Script and DelayAnswers change those answers and share a mutex with the
 * handler.
 */
#pragma once
// A request channel talking to a real loopback server through the real libcurl client. The
// server answers each request name from a script, then with a success that carries the
// request's own record {"name": NAME}.

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/http/curl_http_client.h"
#include "server/server_requests.h"
#include "tests/server/frame_driver.h"
#include "tests/support/fake_clock.h"
#include "tests/support/loopback_http_server.h"

namespace folio::testing {

// The prefix lets a test tell a translated text from its bare key.
inline std::string MarkedTranslation(std::string_view key) {
    return "tr:" + std::string(key);
}

// For "shop" this gives {"success":true,"result":{"shop":{"name":"shop"}}}. The name goes in
// unescaped, so it must not hold quotes or backslashes.
inline std::string OwnRecordAnswer(const std::string& name) {
    return R"({"success":true,"result":{")" + name + R"(":{"name":")" + name + R"("}}})";
}

// Stamps every GET with the frame it was made in.
class FrameStampedClient final : public Platform::IHttpClient {
public:
    FrameStampedClient(Platform::IHttpClient& inner, const FrameDriver& frames)
        : inner_(inner), frames_(frames) {}

    std::shared_ptr<Platform::IHttpRequest> Get(std::string_view url,
                                                Platform::HttpCompletion onComplete) override {
        // Stamped before the request is passed on, so each GET has an entry whatever its outcome.
        getFrames.push_back(frames_.frame());
        return inner_.Get(url, std::move(onComplete));
    }
    void ClearCookieCache() override { inner_.ClearCookieCache(); }
    void Poll() override { inner_.Poll(); }

    std::vector<uint64_t> getFrames;

private:
    Platform::IHttpClient& inner_;
    const FrameDriver& frames_;
};

struct ScriptedAnswer {
    int status = 200;
    std::string body;
};

struct RecordedCall {
    bool success;
    Json node;
    uint64_t frame;
};

struct RaisedError {
    Server::ErrorType type;
    Server::ErrorData data;
};

class ChannelTest : public ::testing::Test {
protected:
    ChannelTest() {
        // Runs on a server thread, hence the lock around the script and the delay. Scripted
        // answers are used up in order; an empty queue falls back to the success prepared above.
        server.Handle([this](const httplib::Request& request, httplib::Response& response) {
            const std::string name = request.get_param_value("request");
            ScriptedAnswer answer{200, OwnRecordAnswer(name)};
            std::chrono::milliseconds delay{0};
            {
                std::lock_guard lock(scriptMutex);
                auto& queue = scripts[name];
                if (!queue.empty()) {
                    answer = queue.front();
                    queue.pop_front();
                }
                delay = answerDelay;
            }
            // Sleeps outside the lock, so a slow answer does not block Script, DelayAnswers or
            // other requests.
            std::this_thread::sleep_for(delay);
            response.status = answer.status;
            response.set_content(answer.body, "application/json");
        });
        requests.onError.Add([this](Server::ErrorType type, const Server::ErrorData& data) {
            errors.push_back({type, data});
        });
    }

    void Script(const std::string& name, std::vector<ScriptedAnswer> answers) {
        std::lock_guard lock(scriptMutex);
        // Replaces answers that have not been used yet; it does not add to them.
        scripts[name].assign(answers.begin(), answers.end());
    }
    void DelayAnswers(std::chrono::milliseconds delay) {
        std::lock_guard lock(scriptMutex);
        answerDelay = delay;
    }

    Server::OnResponse RecordInto(std::vector<RecordedCall>& calls) {
        // Keeps a reference to `calls`, so the vector must live until the last response has come.
        // The node is copied.
        return [this, &calls](bool success, const Json& node) {
            calls.push_back({success, node, frames.frame()});
        };
    }

    Server::ServerRequests::Settings Settings() {
        return {server.Url("/novels"), "1.2.3", &MarkedTranslation};
    }

    LoopbackHttpServer server;
    std::mutex scriptMutex;
    std::map<std::string, std::deque<ScriptedAnswer>> scripts;
    std::chrono::milliseconds answerDelay{0};

    // Each object from here to `requests` refers to ones declared before it, and Settings() reads
    // the server's address during construction, so the order must stay.
    Platform::CurlHttpClient curl;
    FrameDriver frames{curl};
    FrameStampedClient http{curl, frames};
    FakeClock clock;
    Server::ServerRequests requests{http, Settings(), clock};
    std::vector<RaisedError> errors;
};

}  // namespace folio::testing

// The request channel's own cost: sequential requests to a loopback server that answers at
// once, against a plain libcurl loop doing the same GETs over one reused handle. The frame
// loop is ticked without sleeping, so the difference is the channel's bookkeeping, its
// one-frame gap between requests and the multi interface's polling.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>
#include <string>

#include "engine/frame_loop.h"
#include "platform/http/curl_http_client.h"
#include "server/request_url.h"
#include "server/server_requests.h"
#include "tests/support/loopback_http_server.h"

namespace {

using folio::Json;

constexpr const char* ANSWER = R"({"success":true,"result":{"ping":{"ok":true}}})";

// Argument 1: the answer is JSON, which the server gzips as the client allows. Argument 0:
// the same bytes under a type servers leave alone, so only the client side is measured.
folio::testing::LoopbackHttpServer& Server(int64_t compressed) {
    static folio::testing::LoopbackHttpServer servers[2];
    static const bool ready = [] {
        servers[0].Handle([](const httplib::Request&, httplib::Response& response) {
            response.set_content(ANSWER, "application/octet-stream");
        });
        servers[1].Reply(200, ANSWER);
        return true;
    }();
    (void)ready;
    return servers[compressed != 0 ? 1 : 0];
}

const Json& Parameters() {
    static const Json parameters{{"user", {{"platform", "android"}, {"uid", "42"}, {"token", "t"}}},
                                 {"novel", "sample"}};
    return parameters;
}

size_t Collect(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

void BM_PlainCurlLoop(benchmark::State& state) {
    const std::string url = folio::Server::BuildRequestUrl(
        Server(state.range(0)).Url("/novels/request.php"), "0.1.0", "ping", Parameters());
    CURL* easy = curl_easy_init();
    std::string body;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // The same request headers as the channel's client sends.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    for (auto _ : state) {
        body.clear();
        if (curl_easy_perform(easy) != CURLE_OK) {
            state.SkipWithError("GET failed");
            break;
        }
        Json answer = Json::parse(body);
        benchmark::DoNotOptimize(answer);
    }
    curl_easy_cleanup(easy);
    state.SetItemsProcessed(state.iterations());
}

void BM_Channel(benchmark::State& state) {
    folio::Platform::CurlHttpClient http;
    folio::Engine::FrameLoop loop;
    loop.AddHook(folio::Engine::FramePhase::Http, [&http](float) { http.Poll(); });
    folio::Server::ServerRequests requests(http,
                                           {Server(state.range(0)).Url("/novels"), "0.1.0", {}});
    int answered = 0;
    uint64_t firstFrame = loop.frameCount();
    for (auto _ : state) {
        const int target = answered + 1;
        requests.SendRequest("ping", Parameters(), [&answered](bool, const Json&) { ++answered; });
        while (answered < target) {
            loop.Tick(0.0f);
        }
    }
    // Let the last request's next-frame step run before the channel goes.
    loop.Tick(0.0f);
    state.SetItemsProcessed(state.iterations());
    state.counters["frames_per_request"] =
        benchmark::Counter(static_cast<double>(loop.frameCount() - firstFrame) /
                           static_cast<double>(state.iterations()));
}

// Many requests queued in one frame: they still go one at a time, a frame apart.
void BM_ChannelQueued(benchmark::State& state) {
    folio::Platform::CurlHttpClient http;
    folio::Engine::FrameLoop loop;
    loop.AddHook(folio::Engine::FramePhase::Http, [&http](float) { http.Poll(); });
    folio::Server::ServerRequests requests(http,
                                           {Server(state.range(0)).Url("/novels"), "0.1.0", {}});
    const auto batch = static_cast<int>(state.range(1));
    int answered = 0;
    for (auto _ : state) {
        const int target = answered + batch;
        for (int i = 0; i < batch; ++i) {
            requests.SendRequest("ping", Parameters(),
                                 [&answered](bool, const Json&) { ++answered; });
        }
        while (answered < target) {
            loop.Tick(0.0f);
        }
    }
    loop.Tick(0.0f);
    state.SetItemsProcessed(state.iterations() * batch);
}

BENCHMARK(BM_PlainCurlLoop)->ArgName("gzip")->Arg(0)->Arg(1)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Channel)->ArgName("gzip")->Arg(0)->Arg(1)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ChannelQueued)
    ->ArgNames({"gzip", "queued"})
    ->Args({0, 50})
    ->Args({1, 50})
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

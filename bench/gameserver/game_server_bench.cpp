// Load on folio-server from a second process over loopback: "novels" (the catalog, read) and
// "save" (a progress write with a save-version check) as the reader sends them, with libcurl
// (the reader's HTTP library) on one keep-alive connection, one request at a time. Reports requests per second and the median
// latency. The server runs in a forked child on the sample content and a fresh database;
// every run is bounded in count and stops by an alarm if something hangs.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/json.h"
#include "gameserver/game_server.h"
#include "server/request_url.h"

namespace {

constexpr int ITERATIONS = 3000;
constexpr unsigned WATCHDOG_SECONDS = 120;

int g_port = 0;
pid_t g_child = -1;

[[noreturn]] void RunServerChild(int writeEnd, const std::filesystem::path& dir) {
    // The server goes when the benchmark goes, even when the watchdog ends it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    folio::GameServer::GameServerOptions options;
    options.contentDir = std::filesystem::path(FOLIO_SOURCE_DIR) / "content" / "sample";
    options.dbPath = (dir / "bench.db").string();
    folio::GameServer::GameServer server(options);
    server.Start();
    const int port = server.port();
    if (write(writeEnd, &port, sizeof port) != sizeof port) {
        _exit(1);
    }
    int received = 0;
    sigwait(&signals, &received);
    server.Stop();
    _exit(0);
}

std::string Url(const std::string& name, const folio::Json& parameters) {
    return folio::Server::BuildRequestUrl("/novels/request.php", "0.1.0", name, parameters);
}

// One easy handle per benchmark: libcurl keeps its connection open between requests.
class Client {
public:
    Client() : curl_(curl_easy_init()) {
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Client::Append);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body_);
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 10L);
    }
    ~Client() { curl_easy_cleanup(curl_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    const std::string& Get(const std::string& target) {
        body_.clear();
        const std::string url = "http://127.0.0.1:" + std::to_string(g_port) + target;
        curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
        long status = 0;
        if (curl_easy_perform(curl_) != CURLE_OK ||
            curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK ||
            status != 200) {
            throw std::runtime_error("request failed");
        }
        return body_;
    }

private:
    static size_t Append(char* data, size_t size, size_t count, void* body) {
        static_cast<std::string*>(body)->append(data, size * count);
        return size * count;
    }

    CURL* curl_;
    std::string body_;
};

folio::Json Get(Client& client, const std::string& url) {
    folio::Json envelope = folio::Json::parse(client.Get(url));
    if (!envelope["success"].get<bool>()) {
        throw std::runtime_error("refused: " + envelope.dump());
    }
    return envelope["result"];
}

folio::Json SignIn(Client& client, int device) {
    char guid[40];
    std::snprintf(guid, sizeof guid, "%08x-0000-4000-8000-%012x", device, device);
    const folio::Json auth =
        Get(client, Url("auth", {{"token", guid}, {"uid", 0}, {"info", folio::Json::object()}}));
    return {{"platform", "custom"},
            {"uid", std::to_string(auth["auth"]["uid"].get<int64_t>())},
            {"token", guid},
            {"lang", "en"}};
}

void ReportLatency(benchmark::State& state, std::vector<double>& micros) {
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.SetItemsProcessed(static_cast<int64_t>(micros.size()));
}

void BM_Novels(benchmark::State& state) {
    Client client;
    const std::string url = Url("novels", {{"user", SignIn(client, 1)}});
    std::vector<double> micros;
    micros.reserve(ITERATIONS);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Get(client, url));
        micros.push_back(std::chrono::duration<double, std::micro>(
                             std::chrono::steady_clock::now() - start)
                             .count());
    }
    ReportLatency(state, micros);
}

void BM_Save(benchmark::State& state) {
    Client client;
    const folio::Json user = SignIn(client, 2);
    const folio::Json chapter = Get(client, Url("chapter", {{"user", user}, {"novel", "harbor-light"}}));
    std::string version = chapter["chapter"]["save_version"].get<std::string>();
    // About what the sample chapter holds halfway: a name, counters, choices, page parameters.
    folio::Json vars{{"name", "Mara"}, {"gold", 5},         {"trust", 2},
                     {"visits", 1},    {"lamp", "red"},     {"tipped", "yes"},
                     {"bg:img", "harbor"}, {"bg:anim", "fade_in"}, {"view:handler", "main"}};
    std::vector<double> micros;
    micros.reserve(ITERATIONS);
    int page = 0;
    for (auto _ : state) {
        vars["visits"] = ++page;
        const std::string url = Url("save", {{"user", user}, {"novel", "harbor-light"},
                                             {"page", page % 11 + 1}, {"time", page},
                                             {"load_time", 1}, {"data", vars.dump()},
                                             {"save_version", version}});
        const auto start = std::chrono::steady_clock::now();
        const folio::Json answer = Get(client, url);
        micros.push_back(std::chrono::duration<double, std::micro>(
                             std::chrono::steady_clock::now() - start)
                             .count());
        version = std::to_string(answer["save"]["version"].get<int64_t>());
    }
    ReportLatency(state, micros);
}

BENCHMARK(BM_Novels)->Iterations(ITERATIONS)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Save)->Iterations(ITERATIONS)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("folio-gs-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return 1;
    }
    // Fork before any thread exists: the child owns the server, the parent only sends.
    g_child = fork();
    if (g_child == 0) {
        close(pipeEnds[0]);
        RunServerChild(pipeEnds[1], dir);
    }
    close(pipeEnds[1]);
    alarm(WATCHDOG_SECONDS);
    int status = 1;
    if (read(pipeEnds[0], &g_port, sizeof g_port) == sizeof g_port) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        status = 0;
    }
    kill(g_child, SIGTERM);
    waitpid(g_child, nullptr, 0);
    std::filesystem::remove_all(dir);
    return status;
}

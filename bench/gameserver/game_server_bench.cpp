// Load on folio-server from other processes over loopback: "novels" (the catalog, read) and
// "save" (a progress write with a save-version check) as the reader sends them, with libcurl
// (the reader's HTTP library) on keep-alive connections: one client, one request at a time,
// and 32 clients at once. The servers run in forked children on the sample content: one on
// a fresh SQLite file, and one and two processes on one PostgreSQL database: the empty one
// FOLIO_BENCH_DB_URL names, else one on a cluster of the benchmark's own (left out, with the
// reason, when PostgreSQL is not installed). Reports requests per second and latencies, and prints
// them as a table at the end. Every run is bounded in count and stops by an alarm if
// something hangs.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "gameserver/game_server.h"
#include "server/request_url.h"
#include "tests/support/postgres_cluster.h"

namespace {

constexpr int SINGLE_REQUESTS = 3000;
constexpr int MANY_CLIENTS = 32;
constexpr int REQUESTS_PER_CLIENT = 150;
constexpr unsigned WATCHDOG_SECONDS = 600;

std::vector<pid_t> g_children;

[[noreturn]] void RunServerChild(int writeEnd, const std::string& db) {
    // The server goes when the benchmark goes, even when the watchdog ends it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    folio::GameServer::GameServerOptions options;
    options.contentDir = std::filesystem::path(FOLIO_SOURCE_DIR) / "content" / "sample";
    options.dbPath = db;
    options.threads = 2 * MANY_CLIENTS;
    options.dbConnections = MANY_CLIENTS;
    int port = 0;
    try {
        folio::GameServer::GameServer server(options);
        server.Start();
        port = server.port();
        if (write(writeEnd, &port, sizeof port) != sizeof port) {
            _exit(1);
        }
        int received = 0;
        sigwait(&signals, &received);
        server.Stop();
    } catch (const std::exception& e) {
        std::cerr << "bench server: " << e.what() << '\n';
        if (write(writeEnd, &port, sizeof port) != sizeof port) {
            _exit(1);
        }
    }
    _exit(0);
}

// Forks a server on `db`; its port, or 0 when it did not start.
int StartServer(const std::string& db) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return 0;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        RunServerChild(pipeEnds[1], db);
    }
    close(pipeEnds[1]);
    g_children.push_back(child);
    int port = 0;
    if (read(pipeEnds[0], &port, sizeof port) != sizeof port) {
        port = 0;
    }
    close(pipeEnds[0]);
    return port;
}

std::string Url(const std::string& name, const folio::Json& parameters) {
    return folio::Server::BuildRequestUrl("/novels/request.php", "0.1.0", name, parameters);
}

// One easy handle per client: libcurl keeps its connection open between requests.
class Client {
public:
    explicit Client(int port) : curl_(curl_easy_init()), base_("http://127.0.0.1:" + std::to_string(port)) {
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Client::Append);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body_);
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 30L);
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    }
    ~Client() { curl_easy_cleanup(curl_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    const std::string& Get(const std::string& target) {
        body_.clear();
        const std::string url = base_ + target;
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
    std::string base_;
    std::string body_;
};

folio::Json Get(Client& client, const std::string& url) {
    folio::Json envelope = folio::Json::parse(client.Get(url));
    if (!envelope["success"].get<bool>()) {
        throw std::runtime_error("refused: " + envelope.dump());
    }
    return envelope["result"];
}

std::atomic<int> g_device{0};

folio::Json SignIn(Client& client) {
    const int device = ++g_device;
    char guid[40];
    std::snprintf(guid, sizeof guid, "%08x-0000-4000-8000-%012x", device, device);
    const folio::Json auth =
        Get(client, Url("auth", {{"token", guid}, {"uid", 0}, {"info", folio::Json::object()}}));
    return {{"platform", "custom"},
            {"uid", std::to_string(auth["auth"]["uid"].get<int64_t>())},
            {"token", guid},
            {"lang", "en"}};
}

// One reader: an account of its own, and the request it sends over and over.
class Reader {
public:
    Reader(int port, bool saves) : client_(port), user_(SignIn(client_)), saves_(saves) {
        if (saves_) {
            const folio::Json chapter =
                Get(client_, Url("chapter", {{"user", user_}, {"novel", "harbor-light"}}));
            version_ = chapter["chapter"]["save_version"].get<std::string>();
        } else {
            novelsUrl_ = Url("novels", {{"user", user_}});
        }
    }

    void Send() {
        if (!saves_) {
            benchmark::DoNotOptimize(Get(client_, novelsUrl_));
            return;
        }
        // About what the sample chapter holds halfway: a name, counters, choices, page
        // parameters.
        vars_["visits"] = ++page_;
        const std::string url = Url("save", {{"user", user_}, {"novel", "harbor-light"},
                                             {"page", page_ % 11 + 1}, {"time", page_},
                                             {"load_time", 1}, {"data", vars_.dump()},
                                             {"save_version", version_}});
        const folio::Json answer = Get(client_, url);
        version_ = std::to_string(answer["save"]["version"].get<int64_t>());
    }

private:
    Client client_;
    folio::Json user_;
    bool saves_;
    std::string novelsUrl_;
    std::string version_;
    int page_ = 0;
    folio::Json vars_{{"name", "Mara"}, {"gold", 5},         {"trust", 2},
                      {"visits", 1},    {"lamp", "red"},     {"tipped", "yes"},
                      {"bg:img", "harbor"}, {"bg:anim", "fade_in"}, {"view:handler", "main"}};
};

struct Row {
    std::string request;
    std::string database;
    size_t processes = 0;
    int clients = 0;
    double perSecond = 0;
    double medianMicros = 0;
    double p99Micros = 0;
};
std::vector<Row> g_rows;

// `clients` readers, spread over the servers at `ports`, each sending `requests` requests;
// the clock runs from the first request to the last answer.
void BM_Load(benchmark::State& state, std::string request, std::string database,
             std::vector<int> ports, int clients, int requests) {
    for (auto _ : state) {
        std::vector<std::unique_ptr<Reader>> readers;
        for (int i = 0; i < clients; ++i) {
            readers.push_back(std::make_unique<Reader>(ports[static_cast<size_t>(i) % ports.size()],
                                                       request == "save"));
        }
        std::vector<std::vector<double>> micros(static_cast<size_t>(clients));
        std::atomic<bool> failed{false};
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i) {
            threads.emplace_back([&, i] {
                auto& mine = micros[static_cast<size_t>(i)];
                mine.reserve(static_cast<size_t>(requests));
                try {
                    for (int n = 0; n < requests; ++n) {
                        const auto begin = std::chrono::steady_clock::now();
                        readers[static_cast<size_t>(i)]->Send();
                        mine.push_back(std::chrono::duration<double, std::micro>(
                                           std::chrono::steady_clock::now() - begin)
                                           .count());
                    }
                } catch (const std::exception& e) {
                    failed = true;
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (failed) {
            state.SkipWithError("a request failed");
            return;
        }
        std::vector<double> all;
        for (const auto& mine : micros) {
            all.insert(all.end(), mine.begin(), mine.end());
        }
        std::sort(all.begin(), all.end());
        state.SetIterationTime(seconds);
        state.SetItemsProcessed(static_cast<int64_t>(all.size()));
        const double perSecond = static_cast<double>(all.size()) / seconds;
        state.counters["req_per_s"] = perSecond;
        state.counters["median_us"] = all[all.size() / 2];
        state.counters["p99_us"] = all[all.size() * 99 / 100];
        g_rows.push_back({request, database, ports.size(), clients, perSecond,
                          all[all.size() / 2], all[all.size() * 99 / 100]});
    }
}

void Register(const std::string& database, const std::vector<int>& ports) {
    for (const char* request : {"novels", "save"}) {
        for (const int clients : {1, MANY_CLIENTS}) {
            const std::string name = std::string(request) + "/" + database + "/" +
                                     std::to_string(ports.size()) + "proc/" +
                                     std::to_string(clients) + "clients";
            const int requests = clients == 1 ? SINGLE_REQUESTS : REQUESTS_PER_CLIENT;
            benchmark::RegisterBenchmark(name.c_str(), BM_Load, std::string(request), database,
                                         ports, clients, requests)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

void PrintTable() {
    std::printf("\n| request | database | processes | clients | requests/s | median us | p99 us |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const Row& row : g_rows) {
        std::printf("| %s | %s | %zu | %d | %.0f | %.0f | %.0f |\n", row.request.c_str(),
                    row.database.c_str(), row.processes, row.clients, row.perSecond,
                    row.medianMicros, row.p99Micros);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("folio-gs-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // Fork before any thread exists: the children own the servers, the parent only sends.
    alarm(WATCHDOG_SECONDS);
    int status = 1;
    const int sqlitePort = StartServer((dir / "bench.db").string());
    std::vector<int> postgresPorts;
    std::string postgresUrl;
    std::string postgresMissing;
    std::unique_ptr<folio::testing::PostgresCluster> cluster;
    if (const char* url = std::getenv("FOLIO_BENCH_DB_URL"); url && *url) {
        postgresUrl = url;
    } else {
        cluster = std::make_unique<folio::testing::PostgresCluster>(true);
        postgresMissing = cluster->reason;
        if (postgresMissing.empty()) {
            cluster->Admin("CREATE DATABASE folio_bench");
            postgresUrl = cluster->Url("folio_bench");
        }
    }
    if (!postgresUrl.empty()) {
        // The first makes the schema; the second then finds it ready.
        for (int i = 0; i < 2; ++i) {
            postgresPorts.push_back(StartServer(postgresUrl));
        }
    }
    const bool postgresUp = !postgresPorts.empty() &&
                            std::find(postgresPorts.begin(), postgresPorts.end(), 0) ==
                                postgresPorts.end();
    if (sqlitePort != 0 && (postgresPorts.empty() || postgresUp)) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        Register("sqlite", {sqlitePort});
        if (postgresUp) {
            Register("postgresql", {postgresPorts[0]});
            Register("postgresql", postgresPorts);
        } else {
            std::printf("PostgreSQL cases left out: %s\n", postgresMissing.c_str());
        }
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        PrintTable();
        status = 0;
    }
    for (const pid_t child : g_children) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
    std::filesystem::remove_all(dir);
    return status;
}

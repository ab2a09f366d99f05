#pragma once
// The channel soak: a reader's session of mixed requests (sign-in, catalog, chapter, saves, a
// purchase, a daily reward, a promo code, the completion) sent through `ServerRequests`, once
// through the fault proxy to one game server and once straight to another. The session is
// drawn from a seed and does not depend on the faults, so both servers must end in the same
// state; every request's callback must run exactly once, in the order sent. Used by the CI
// test (a short run) and by the soak program (the full run). Link folio_gameserver,
// folio_server, folio_platform_http, folio_engine, PkgConfig::HTTPLIB and PkgConfig::SQLITE3.

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/json.h"
#include "gameserver/game_server.h"
#include "platform/http/curl_http_client.h"
#include "server/server_requests.h"
#include "tests/server/frame_driver.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fault_proxy.h"
#include "tests/support/sample_game_content.h"

namespace folio::testing {

struct ChannelSoakOptions {
    // Draws the session's mix and the fault schedule.
    uint64_t seed = 1;
    int requests = 1'000;
    double faultRate = 0.3;
    // The client gives up on an answer after this long; the proxy's delayed answers come later.
    std::chrono::milliseconds clientTimeout{800};
    std::chrono::milliseconds delay{1'000};
    // Pacing of the resends, scaled down from the reader's so a long run stays short.
    std::chrono::milliseconds firstWait{5};
    std::chrono::milliseconds maxWait{80};
    // A run that has not finished by then counts as hung.
    std::chrono::seconds deadline{600};
};

// Counts the channel's attempts: every GET it makes.
class CountingHttpClient final : public Platform::IHttpClient {
public:
    explicit CountingHttpClient(Platform::IHttpClient& inner) : inner_(inner) {}
    std::shared_ptr<Platform::IHttpRequest> Get(std::string_view url,
                                                Platform::HttpCompletion onComplete) override {
        ++gets;
        return inner_.Get(url, std::move(onComplete));
    }
    void ClearCookieCache() override { inner_.ClearCookieCache(); }
    void Poll() override { inner_.Poll(); }

    uint64_t gets = 0;

private:
    Platform::IHttpClient& inner_;
};

// One reader's session. Each step is sent from the callback of the step before (as the
// reader's own chains do); some steps queue several requests at once.
class ReadingSession {
public:
    ReadingSession(Server::ServerRequests& channel, uint64_t seed, int requests)
        : channel_(channel), mix_(seed), token_(Guid(static_cast<int>(seed % 100'000) + 1)),
          total_(requests) {}

    void Start() {
        Send("auth", {{"token", token_}, {"uid", 0}, {"info", Json{{"platform", "Linux"}}}},
             [this](const Json& auth) {
                 channel_.SetUser("custom", std::to_string(auth.value("uid", int64_t{0})), token_,
                                  "en");
                 // Start-up asks for several records at once.
                 const Json user{{"user", channel_.user()}};
                 for (const char* name : {"userinfo", "novels", "common_info", "promo_info"}) {
                     Send(name, user, nullptr);
                 }
                 Send("chapter", With({{"novel", "a"}}), [this](const Json& chapter) {
                     TakeVersion(chapter);
                     Step();
                 });
             });
    }

    bool finished() const { return finished_; }
    int sent() const { return static_cast<int>(calls_.size()); }
    // Requests whose callback ran, ran more than once, or ran out of order.
    int answered() const {
        return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [](int c) { return c > 0; }));
    }
    int duplicated() const {
        return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [](int c) { return c > 1; }));
    }
    int outOfOrder() const { return outOfOrder_; }
    // Saves and completions the server refused as out of date (a lost or doubled write).
    int staleWrites() const { return staleWrites_; }

private:
    Json With(Json parameters) const {
        parameters["user"] = channel_.user();
        return parameters;
    }

    void Send(const std::string& name, Json parameters, std::function<void(const Json&)> then) {
        const size_t index = calls_.size();
        calls_.push_back(0);
        channel_.SendRequest(name, std::move(parameters),
                             [this, index, then = std::move(then)](bool, const Json& node) {
                                 ++calls_[index];
                                 if (index != nextAnswer_) {
                                     ++outOfOrder_;
                                 }
                                 nextAnswer_ = index + 1;
                                 if (then) {
                                     then(node);
                                 }
                             });
    }

    void TakeVersion(const Json& chapter) {
        if (chapter.is_object() && chapter.contains("save_version")) {
            const Json& version = chapter["save_version"];
            saveVersion_ = version.is_string() ? std::stoll(version.get<std::string>())
                                               : version.get<int64_t>();
        }
    }

    Json Variables() const { return Json{{"page", page_}, {"name", "A & B = C?"}, {"n", sent()}}; }

    void Step() {
        const int left = total_ - sent();
        if (left <= 2) {
            Finish();
            return;
        }
        const int pick = std::uniform_int_distribution<int>(0, 99)(mix_);
        const auto next = [this](const Json&) { Step(); };
        if (pick < 55) {
            ++page_;
            Send("save",
                 With({{"novel", "a"}, {"page", page_}, {"time", 5 + page_}, {"load_time", 1},
                       {"data", Variables().dump()}, {"save_version", saveVersion_}}),
                 [this](const Json& saved) {
                     if (saved.value("success", false)) {
                         saveVersion_ = saved.value("version", saveVersion_);
                     } else {
                         ++staleWrites_;
                     }
                     Step();
                 });
        } else if (pick < 65) {
            Send("chapter", With({{"novel", "a"}}), [this](const Json& chapter) {
                TakeVersion(chapter);
                Step();
            });
        } else if (pick < 75 && left > 4) {
            // The menu refreshes three records at once.
            Send("userinfo", With({}), nullptr);
            Send("novels", With({}), nullptr);
            Send("dailyrewards_info", With({}), next);
        } else if (pick < 82) {
            Send("userinfo", With({}), next);
        } else if (pick < 87) {
            // A paid choice: only the first purchase of it costs gems.
            Send("buy_variant", With({{"novel", "a"}, {"variant", "hat"}, {"page", page_}, {"type", "V"}}),
                 next);
        } else if (pick < 91) {
            Send("dailyreward_apply", With({}), next);
        } else if (pick < 95) {
            Send("promo_activate", With({{"code", "GIFT"}}), next);
        } else {
            Send("promo_info", With({}), next);
        }
    }

    void Finish() {
        Send("complete",
             With({{"novel", "a"}, {"time", 1000}, {"data", Variables().dump()},
                   {"save_version", saveVersion_}}),
             [this](const Json& done) {
                 if (!done.value("success", false)) {
                     ++staleWrites_;
                 }
                 Send("userinfo", With({}), [this](const Json&) { finished_ = true; });
             });
    }

    Server::ServerRequests& channel_;
    std::mt19937_64 mix_;
    std::string token_;
    int total_;
    std::vector<int> calls_;
    size_t nextAnswer_ = 0;
    int outOfOrder_ = 0;
    int staleWrites_ = 0;
    int page_ = 0;
    int64_t saveVersion_ = 0;
    bool finished_ = false;
};

// Every table of a server database as sorted text rows, without the columns that hold
// salted hashes of secrets.
inline std::vector<std::string> DatabaseRows(const std::string& path) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {"cannot open " + path};
    }
    std::vector<std::string> tables;
    sqlite3_stmt* list = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1,
                       &list, nullptr);
    while (list && sqlite3_step(list) == SQLITE_ROW) {
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    }
    sqlite3_finalize(list);
    for (const auto& table : tables) {
        sqlite3_stmt* query = nullptr;
        // Table names come from the database's own catalog.
        sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\"").c_str(), -1, &query, nullptr);
        while (query && sqlite3_step(query) == SQLITE_ROW) {
            std::string row = table;
            for (int column = 0; column < sqlite3_column_count(query); ++column) {
                const std::string name = sqlite3_column_name(query, column);
                if (name == "device_token_hash" || name == "token_hash") {
                    continue;
                }
                const auto* text = sqlite3_column_text(query, column);
                row += " " + name + "=" + (text ? reinterpret_cast<const char*>(text) : "NULL");
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    std::sort(rows.begin(), rows.end());
    return rows;
}

struct ChannelSoakRun {
    bool finished = false;
    int sent = 0;
    int answered = 0;
    int duplicated = 0;
    int outOfOrder = 0;
    int staleWrites = 0;
    int errors = 0;
    uint64_t attempts = 0;
    FaultProxy::Counts faults{};
    std::chrono::milliseconds took{0};
    std::vector<std::string> state;
};

struct ChannelSoakResult {
    ChannelSoakOptions options;
    ChannelSoakRun faulty;
    ChannelSoakRun clean;

    int lost() const { return faulty.sent - faulty.answered - faulty.errors; }
    bool stateEqual() const { return faulty.state == clean.state; }
    bool passed() const {
        return faulty.finished && clean.finished && lost() == 0 && faulty.duplicated == 0 &&
               faulty.outOfOrder == 0 && faulty.errors == 0 && faulty.staleWrites == 0 &&
               clean.staleWrites == 0 && stateEqual() && faulty.sent == options.requests;
    }

    std::string Table() const {
        std::ostringstream out;
        const auto row = [&out](std::string_view name, const std::string& value) {
            out << "  " << name << std::string(name.size() < 28 ? 28 - name.size() : 1, ' ')
                << value << "\n";
        };
        out << "channel soak: seed " << options.seed << ", " << options.requests
            << " requests, fault rate " << options.faultRate << "\n";
        row("sent", std::to_string(faulty.sent));
        row("resent", std::to_string(faulty.attempts - static_cast<uint64_t>(faulty.sent)));
        uint64_t faults = 0;
        for (size_t kind = 1; kind < faulty.faults.size(); ++kind) {
            faults += faulty.faults[kind];
        }
        row("faults", std::to_string(faults));
        for (size_t kind = 1; kind < faulty.faults.size(); ++kind) {
            row("  " + std::string(FaultName(static_cast<Fault>(kind))),
                std::to_string(faulty.faults[kind]));
        }
        row("callbacks", std::to_string(faulty.answered));
        row("errors raised", std::to_string(faulty.errors));
        row("lost", std::to_string(lost()));
        row("duplicated", std::to_string(faulty.duplicated));
        row("out of order", std::to_string(faulty.outOfOrder));
        row("stale writes", std::to_string(faulty.staleWrites));
        row("server state as fault-free", stateEqual() ? "yes" : "NO");
        row("finished (no hang)", faulty.finished && clean.finished ? "yes" : "NO");
        row("time with faults", std::to_string(faulty.took.count()) + " ms");
        row("time without faults", std::to_string(clean.took.count()) + " ms");
        return out.str();
    }
};

// One session against a fresh server over the sample content, through a proxy with the given
// fault rate (0: no proxy at all).
inline ChannelSoakRun RunReadingSession(const ChannelSoakOptions& options, double faultRate) {
    using namespace std::chrono_literals;
    ChannelSoakRun run;
    const std::filesystem::path dir = MakeTempDir();
    WriteFiles(dir / "content", SmallContent());
    FakeClock clock;  // both servers live in the same moment, so their records can match
    {
        GameServer::GameServerOptions serverOptions;
        serverOptions.contentDir = dir / "content";
        serverOptions.dbPath = (dir / "server.db").string();
        serverOptions.clock = &clock;
        GameServer::GameServer server(serverOptions);
        server.Start();

        std::optional<FaultProxy> proxy;
        std::string uri = server.serverUri();
        if (faultRate > 0.0) {
            FaultSchedule schedule;
            schedule.seed = options.seed;
            schedule.rate = faultRate;
            schedule.delay = options.delay;
            proxy.emplace(server.port(), schedule);
            uri = proxy->Url(std::string(GameServer::GameServer::BASE_PATH));
        }
        {
            Platform::CurlHttpClient::Options httpOptions;
            httpOptions.totalTimeout = options.clientTimeout;
            Platform::CurlHttpClient curl(httpOptions);
            CountingHttpClient http(curl);
            FrameDriver frames(curl);
            Server::ServerRequests::Settings settings = Server::ServerRequests::DefaultSettings(uri);
            settings.retry = {options.firstWait, options.maxWait, 0.2, options.seed};
            Server::ServerRequests channel(http, settings);
            channel.onError.Add([&run](Server::ErrorType, const Server::ErrorData&) { ++run.errors; });
            ReadingSession session(channel, options.seed, options.requests);
            const auto start = std::chrono::steady_clock::now();
            session.Start();
            int idleFrames = 0;
            // Stops when the session ends, when its chain stopped (the channel stays idle),
            // or at the deadline.
            run.finished = frames.TickUntil(
                [&] {
                    idleFrames = channel.hasActiveRequest() ? 0 : idleFrames + 1;
                    return session.finished() || idleFrames > 50;
                },
                options.deadline);
            run.finished = run.finished && session.finished();
            run.took = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            frames.Tick(5);
            run.sent = session.sent();
            run.answered = session.answered();
            run.duplicated = session.duplicated();
            run.outOfOrder = session.outOfOrder();
            run.staleWrites = session.staleWrites();
            run.attempts = http.gets;
        }
        if (proxy) {
            run.faults = proxy->counts();
        }
        proxy.reset();
        server.Stop();
    }
    run.state = DatabaseRows((dir / "server.db").string());
    std::filesystem::remove_all(dir);
    return run;
}

inline ChannelSoakResult RunChannelSoak(const ChannelSoakOptions& options) {
    ChannelSoakResult result;
    result.options = options;
    result.faulty = RunReadingSession(options, options.faultRate);
    result.clean = RunReadingSession(options, 0.0);
    return result;
}

}  // namespace folio::testing

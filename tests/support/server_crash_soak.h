/*
 * Runs real readers against a real server process and compares what they were told with what the
 * database holds. One frame loop polls every reader's HTTP client; each answer updates that
 * reader's acknowledged state and sends its next request. The run function waits for progress,
 * kills the server, inspects the database directly, then restarts the server on the same files and
 * port. Database checks belong between a kill and the next start, while no server is writing.
 * Counters gathered on the way decide whether the run passed.
 */
#pragma once
// The server crash soak: several readers save and buy through their own request channels
// while the folio-server process is killed with SIGKILL at random moments and restarted on
// the same database and port. After every kill the database must pass SQLite's integrity
// check and hold every write a reader was told had succeeded; the readers resend what was in
// flight and must get correct answers; at the end every purchase and reward is counted
// once. Used by the CI test (a few kills) and the soak program (many). Link folio_server,
// folio_platform_http, folio_engine and PkgConfig::SQLITE3.

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/json.h"
#include "platform/http/curl_http_client.h"
#include "server/server_requests.h"
#include "tests/server/frame_driver.h"
#include "tests/support/child_process.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/sample_game_content.h"
#include "tests/support/wait_until.h"

namespace folio::testing {

// `savesPerClient` must be at least 2, because the purchase and reward points are drawn from 1 to
// `savesPerClient` - 1, and that range may not be empty.
struct ServerCrashOptions {
    std::string serverProgram;
    // Feeds both the kill schedule and the readers' own draws. It repeats the numbers drawn, not
    // the exact moment of a kill, which also depends on how fast the processes run.
    uint64_t seed = 1;
    int clients = 3;
    int kills = 5;
    // Saves each reader makes; its purchase, promo code and daily reward fall among them.
    int savesPerClient = 60;
    std::chrono::seconds deadline{120};
};

// A folio-server child process on a fixed port.
class ServerProcess {
public:
    ServerProcess(std::string program, std::string content, std::string db, int port)
        : program_(std::move(program)), content_(std::move(content)), db_(std::move(db)),
          port_(std::to_string(port)) {}

    // Starts the server and waits until it listens; false when it did not come up.
    bool Start() {
        // The readers write as fast as they can, far above a person's pace: the request rate
        // limits are not what this run measures.
        child_ = std::make_unique<ChildProcess>(
            program_,
            std::vector<std::string>{"--content", content_, "--db", db_, "--port", port_, "--rate-account", "0",
                                     "--rate-address", "0"},
            ChildProcess::Options{"/dev/null", {}});
        // The first output line is the sign that the server is up. Getting no line in time becomes
        // an empty string, which fails the prefix test below.
        const std::string line = child_->ReadLine(std::chrono::steady_clock::now() + WAIT_DEADLINE).value_or("");
        child_->CloseOutput();
        return child_->pid() > 0 && line.rfind("http://", 0) == 0;
    }

    // Does nothing before the first Start(). The object can be started again afterwards: Start()
    // replaces `child_` and reuses the stored arguments.
    void Kill() {
        if (child_ != nullptr) {
            child_->Kill();
        }
    }

private:
    std::string program_;
    std::string content_;
    std::string db_;
    std::string port_;
    std::unique_ptr<ChildProcess> child_;
};

// Drives several HTTP clients from one frame loop.
class PollAll final : public Platform::IHttpClient {
public:
    // Only Poll() matters here, since each reader sends through its own client; there is no
    // request to hand back.
    std::shared_ptr<Platform::IHttpRequest> Get(std::string_view, Platform::HttpCompletion) override {
        return nullptr;
    }
    void ClearCookieCache() override {}
    void Poll() override {
        for (auto* client : clients) {
            client->Poll();
        }
    }
    // Not owned: the clients must outlive this object.
    std::vector<Platform::IHttpClient*> clients;
};

// One reader: signs in, opens the chapter, then saves page after page, buying the paid
// choice, taking the promo code and the daily reward at points drawn from the seed.
class CrashReader {
public:
    CrashReader(const std::string& uri, int number, uint64_t seed, int saves,
                const Server::RetryPacingSettings& pacing)
        : curl_(TimeoutOptions()), channel_(curl_, Settings(uri, pacing)), token_(Guid(number)),
          saves_(saves) {
        // Adding the reader's number gives each reader its own draws from the same run seed.
        std::mt19937_64 random(seed + static_cast<uint64_t>(number));
        std::uniform_int_distribution<int> at(1, saves - 1);
        // The three points may fall on the same page. Next() then makes the requests one after
        // another: purchase, promo code, daily reward.
        buyAt_ = at(random);
        promoAt_ = at(random);
        dailyAt_ = at(random);
        // Every error raised counts against the run, since passed() requires none; only the last
        // text is kept for the report.
        channel_.onError.Add([this](Server::ErrorType, const Server::ErrorData& data) {
            ++errors;
            if (const auto* text = std::get_if<std::string>(&data)) {
                lastError = *text;
            }
        });
    }

    Platform::IHttpClient& http() { return curl_; }

    // Starts the chain: sign in, open the chapter to learn the current save version, then hand
    // over to Next().
    void Start() {
        channel_.SendRequest("auth", {{"token", token_}, {"uid", 0}, {"info", Json::object()}},
                             [this](bool, const Json& auth) {
                                 uid = auth.value("uid", int64_t{0});
                                 // Must come before the first Send(), which copies the channel's
                                 // user into each request.
                                 channel_.SetUser("custom", std::to_string(uid), token_, "en");
                                 Send("chapter", {{"novel", "a"}}, [this](const Json& chapter) {
                                     // The chapter answer carries the version as a string, while
                                     // save answers carry it as a number; a missing one counts as
                                     // 0.
                                     version_ = std::stoll(chapter.value("save_version", std::string("0")));
                                     Next();
                                 });
                             });
    }

    bool finished() const { return finished_; }
    bool busy() const { return channel_.hasActiveRequest(); }

    // Stays 0 until sign-in is answered; the database checks use that to skip a reader with
    // nothing stored yet.
    int64_t uid = 0;
    // What the server acknowledged.
    int ackedPage = 0;
    int64_t ackedVersion = 0;
    bool boughtAcked = false;
    bool promoAcked = false;
    bool dailyAcked = false;
    // -1 until the closing `userinfo` answer arrives, so a missing balance cannot pass for a real
    // one.
    int64_t finalGems = -1;
    int staleWrites = 0;
    int errors = 0;
    std::string lastError;

private:
    static Platform::CurlHttpClient::Options TimeoutOptions() {
        Platform::CurlHttpClient::Options options;
        options.totalTimeout = std::chrono::milliseconds(3'000);
        return options;
    }
    static Server::ServerRequests::Settings Settings(const std::string& uri,
                                                     const Server::RetryPacingSettings& pacing) {
        auto settings = Server::ServerRequests::DefaultSettings(uri);
        settings.retry = pacing;
        return settings;
    }

    // Adds the signed-in user to the parameters and passes on only the answer's JSON, dropping the
    // flag that comes with it.
    void Send(const std::string& name, Json parameters, std::function<void(const Json&)> then) {
        parameters["user"] = channel_.user();
        channel_.SendRequest(name, std::move(parameters),
                             [then = std::move(then)](bool, const Json& node) { then(node); });
    }

    // Picks the next request from `page_` and the acknowledged flags, and is called again from
    // each answer, so a reader has one step under way at a time. With 60 saves, a purchase at 5
    // and a daily reward at 9, it saves pages 1 to 5, buys, saves 6 to 9, takes the reward and
    // goes on to 60.
    void Next() {
        if (page_ == saves_) {
            Send("userinfo", Json::object(), [this](const Json& user) {
                finalGems = user.value("gems", int64_t{-1});
                finished_ = true;
            });
            return;
        }
        if (page_ == buyAt_ && !boughtAcked) {
            Send("buy_variant", {{"novel", "a"}, {"variant", "hat"}, {"page", page_}, {"type", "V"}},
                 [this](const Json&) {
                     // Set before Next() runs again, because `page_` has not moved and the same
                     // purchase would otherwise be chosen once more.
                     boughtAcked = true;
                     Next();
                 });
            return;
        }
        if (page_ == promoAt_ && !promoAcked) {
            Send("promo_activate", {{"code", "GIFT"}}, [this](const Json&) {
                promoAcked = true;
                Next();
            });
            return;
        }
        if (page_ == dailyAt_ && !dailyAcked) {
            Send("dailyreward_apply", Json::object(), [this](const Json&) {
                dailyAcked = true;
                Next();
            });
            return;
        }
        // The page being saved is one past the last acknowledged one; `page_` itself moves only
        // when the answer confirms it.
        const int page = page_ + 1;
        Send("save",
             {{"novel", "a"}, {"page", page}, {"time", page}, {"load_time", 1},
              {"data", Json{{"page", page}, {"who", uid}}.dump()}, {"save_version", version_}},
             [this, page](const Json& saved) {
                 // A refused save ends the chain without asking for `userinfo`, so `finalGems`
                 // stays -1; the final gem check leaves such readers out.
                 if (!saved.value("success", false)) {
                     ++staleWrites;
                     finished_ = true;  // the reader would go back to the menu
                     return;
                 }
                 // The next save must carry the version this one produced; if the answer has none,
                 // the old version is kept.
                 version_ = saved.value("version", version_);
                 ackedPage = page;
                 ackedVersion = version_;
                 page_ = page;
                 Next();
             });
    }

    // Declared before `channel_`, which receives it on construction; members are built in
    // declaration order and destroyed in reverse.
    Platform::CurlHttpClient curl_;
    Server::ServerRequests channel_;
    std::string token_;
    int saves_;
    int page_ = 0;
    int64_t version_ = 0;
    int buyAt_ = 0;
    int promoAt_ = 0;
    int dailyAt_ = 0;
    bool finished_ = false;
};

struct ServerCrashResult {
    ServerCrashOptions options;
    int kills = 0;
    int restartsFailed = 0;
    int integrityFailures = 0;
    // Acknowledged writes missing from the database after a kill.
    int missingWrites = 0;
    // The database is checked after each kill and once at the end, so one reader with a duplicate
    // adds one at every later check as well.
    int doubleCounted = 0;
    int staleWrites = 0;
    int errors = 0;
    int wrongAnswers = 0;
    int acknowledgedSaves = 0;
    // Readers with a request in flight when the server was killed, summed over the kills.
    int inFlightAtKills = 0;
    bool finished = false;
    std::vector<std::string> problems;

    // The kill count must match exactly: a run whose readers finish before all the kills have
    // happened does not pass, even with every other counter at zero. Saves acknowledged and
    // requests in flight are only reported.
    bool passed() const {
        return finished && kills == options.kills && restartsFailed == 0 &&
               integrityFailures == 0 && missingWrites == 0 && doubleCounted == 0 &&
               staleWrites == 0 && errors == 0 && wrongAnswers == 0;
    }

    std::string Table() const {
        std::ostringstream out;
        out << "server crash soak: seed " << options.seed << ", " << options.clients
            << " readers, " << options.savesPerClient << " saves each\n";
        // Pads names to 30 columns. A name must not be longer than that, because the subtraction
        // is unsigned and would wrap to a huge length.
        const auto row = [&out](std::string_view name, int value) {
            out << "  " << name << std::string(30 - name.size(), ' ') << value << "\n";
        };
        row("kills (SIGKILL)", kills);
        row("restarts that failed", restartsFailed);
        row("integrity check not ok", integrityFailures);
        row("requests in flight at kills", inFlightAtKills);
        row("acknowledged saves", acknowledgedSaves);
        row("acknowledged writes missing", missingWrites);
        row("purchases counted twice", doubleCounted);
        row("stale writes after resend", staleWrites);
        row("errors raised", errors);
        row("wrong final answers", wrongAnswers);
        out << "  finished                      " << (finished ? "yes" : "NO") << "\n";
        for (const auto& problem : problems) {
            out << "  ! " << problem << "\n";
        }
        return out.str();
    }
};

// Opens the database of a stopped server (read-write, so the log is recovered) and runs
// `query`; each row's columns joined by spaces.
inline std::vector<std::string> QueryDatabase(const std::string& path, const std::string& query) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite may hand back a handle even when opening fails, and it still has to be closed.
        // The failure is returned as a row, so a comparison with "ok" fails on it.
        sqlite3_close(db);
        return {"cannot open"};
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::string row;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                const auto* text = sqlite3_column_text(statement, column);
                row += (column ? " " : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
            rows.push_back(std::move(row));
        }
    } else {
        rows.push_back(std::string("query failed: ") + sqlite3_errmsg(db));
    }
    // Finalized before closing, since SQLite refuses to close a connection with a live statement.
    // After a failed prepare the pointer is null, which finalize accepts.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// The fallback covers only an absent row or empty text. Text that does not start with a number,
// such as "NULL", reads as 0.
inline int64_t FirstNumber(const std::vector<std::string>& rows, int64_t fallback = -1) {
    return rows.empty() || rows[0].empty() ? fallback : std::atoll(rows[0].c_str());
}

// Checks that everything a reader was told had succeeded is in the database.
inline void CheckAcknowledged(const std::string& db, const std::vector<std::unique_ptr<CrashReader>>& readers,
                              ServerCrashResult& result) {
    for (const auto& reader : readers) {
        if (reader->uid == 0) {
            continue;
        }
        const std::string uid = std::to_string(reader->uid);
        // No row yet reads as page 0. With page 7 acknowledged, a stored 7 or 8 is accepted; 6 is
        // a lost write, and 9 is more than one save in flight can explain.
        const int64_t page = FirstNumber(QueryDatabase(
            db, "SELECT page FROM chapter_progress WHERE uid = " + uid + " AND novel = 'a' AND chapter = 1"), 0);
        // Checked only from below, because an unacknowledged save that was committed may have
        // raised it.
        const int64_t version = FirstNumber(QueryDatabase(
            db, "SELECT save_version FROM novel_progress WHERE uid = " + uid + " AND novel = 'a'"), 0);
        // The save in flight may have been committed before the kill: one page more at most.
        if (page < reader->ackedPage || page > reader->ackedPage + 1 || version < reader->ackedVersion) {
            ++result.missingWrites;
            result.problems.push_back("reader " + uid + ": acknowledged page " +
                                      std::to_string(reader->ackedPage) + " v" +
                                      std::to_string(reader->ackedVersion) + ", stored page " +
                                      std::to_string(page) + " v" + std::to_string(version));
        }
        // An unacknowledged purchase or reward may have 0 rows or 1, depending on whether it was
        // committed before the kill. An acknowledged one needs its row.
        const int64_t bought = FirstNumber(QueryDatabase(
            db, "SELECT COUNT(*) FROM bought_variants WHERE uid = " + uid), 0);
        const int64_t promos = FirstNumber(QueryDatabase(
            db, "SELECT COUNT(*) FROM promo_activations WHERE uid = " + uid), 0);
        const int64_t daily = FirstNumber(QueryDatabase(
            db, "SELECT COUNT(*) FROM daily_rewards WHERE uid = " + uid), 0);
        if ((reader->boughtAcked && bought == 0) || (reader->promoAcked && promos == 0) ||
            (reader->dailyAcked && daily == 0)) {
            ++result.missingWrites;
            result.problems.push_back("reader " + uid + ": an acknowledged purchase or reward is missing");
        }
        // Each reader asks for one of each, so a second row means a resent request was applied
        // again.
        if (bought > 1 || promos > 1 || daily > 1) {
            ++result.doubleCounted;
        }
    }
}

// Prepares a content folder, starts the server, runs the kill cycles, lets the readers finish,
// then judges the final state. Problems found along the way are collected in the result rather
// than thrown.
inline ServerCrashResult RunServerCrashSoak(const ServerCrashOptions& options) {
    using namespace std::chrono_literals;
    ServerCrashResult result;
    result.options = options;
    const std::filesystem::path dir = MakeTempDir();
    WriteFiles(dir / "content", SmallContent());
    const std::string db = (dir / "server.db").string();
    // Chosen once and kept for all restarts, because the readers' address contains it.
    const int port = LoopbackHttpServer::FreePort();
    const std::string uri = "http://127.0.0.1:" + std::to_string(port) + "/novels";
    ServerProcess server(options.serverProgram, (dir / "content").string(), db, port);
    if (!server.Start()) {
        result.problems.push_back("the server did not start");
        ++result.restartsFailed;
        return result;
    }
    {
        const Server::RetryPacingSettings pacing{5ms, 80ms, 0.2, options.seed};
        // Declared before `http` and the frame driver, so the clients they point to are still
        // alive when those two are destroyed.
        std::vector<std::unique_ptr<CrashReader>> readers;
        PollAll http;
        for (int i = 0; i < options.clients; ++i) {
            // The number becomes the reader's token through Guid(), so each signs in as a
            // different user: 7000 gives 00001b58-0000-4000-8000-000000001b58.
            readers.push_back(std::make_unique<CrashReader>(uri, 7'000 + i, options.seed,
                                                            options.savesPerClient, pacing));
            http.clients.push_back(&readers.back()->http());
        }
        FrameDriver frames(http);
        for (auto& reader : readers) {
            reader->Start();
        }
        std::mt19937_64 random(options.seed);
        const auto allFinished = [&] {
            for (const auto& reader : readers) {
                if (!reader->finished()) {
                    return false;
                }
            }
            return true;
        };
        const auto acknowledged = [&] {
            int total = 0;
            for (const auto& reader : readers) {
                total += reader->ackedPage;
            }
            return total;
        };
        // A reader whose chain stopped (an error) is idle for good: no point waiting for it.
        auto lastBusy = std::chrono::steady_clock::now();
        // Calling this also records activity: `lastBusy` moves only when a call finds a busy
        // reader, so it has to be evaluated along with the frames. Three seconds with nobody seen
        // busy counts as stalled.
        const auto stalled = [&] {
            const auto now = std::chrono::steady_clock::now();
            for (const auto& reader : readers) {
                if (reader->busy()) {
                    lastBusy = now;
                }
            }
            return now - lastBusy > 3s;
        };
        const int totalSaves = options.clients * options.savesPerClient;
        const auto start = std::chrono::steady_clock::now();
        // All waits share one deadline: with 120 seconds allowed and 50 gone, the next wait gets
        // 70.
        const auto timeLeft = [&] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                options.deadline - (std::chrono::steady_clock::now() - start));
        };
        for (int kill = 0; kill < options.kills; ++kill) {
            // Kill somewhere in the write load: after this many more acknowledged saves, then
            // a random few frames more.
            const int spread = std::max(1, totalSaves / (options.kills + 2));
            // By default 3 readers with 60 saves make 180, and 180 / (5 + 2) gives a spread of 25.
            // Five kills then ask for at most 125 further saves, leaving load after the last one.
            // The lower bound of 1 keeps the range valid for very small runs.
            const int target = acknowledged() + std::uniform_int_distribution<int>(1, spread)(random);
            frames.TickUntil(
                [&] { return acknowledged() >= target || allFinished() || stalled(); }, timeLeft());
            frames.Tick(std::uniform_int_distribution<int>(0, 20)(random));
            // With no write load left a kill would test nothing. Stopping here leaves the kill
            // count short, so the run does not pass.
            if (allFinished() || stalled()) {
                break;
            }
            // Counted before the kill, while the requests are still waiting for the live server.
            for (const auto& reader : readers) {
                result.inFlightAtKills += reader->busy() ? 1 : 0;
            }
            server.Kill();
            ++result.kills;
            // The readers' requests in flight fail now and are resent while the server is down.
            frames.Tick(3);
            const auto check = QueryDatabase(db, "PRAGMA integrity_check");
            // A sound database answers with the single row "ok"; an open or query failure comes
            // back as a different row and is counted here too.
            if (check != std::vector<std::string>{"ok"}) {
                ++result.integrityFailures;
                result.problems.push_back("integrity check after kill " + std::to_string(kill + 1) +
                                          ": " + (check.empty() ? "" : check[0]));
            }
            // Placed after the frames above, so that any answer delivered in them is included, and
            // before the restart, so that no resent write can hide a lost one.
            CheckAcknowledged(db, readers, result);
            if (!server.Start()) {
                ++result.restartsFailed;
                result.problems.push_back("restart " + std::to_string(kill + 1) + " failed");
                break;
            }
        }
        // After the last restart the readers get the remaining time to resend and complete their
        // chains.
        frames.TickUntil([&] { return allFinished() || stalled(); }, timeLeft());
        result.finished = allFinished();
        // Stops the server for the final inspection; this kill is deliberately left out of
        // `kills`, which must equal the number asked for.
        server.Kill();
        const auto check = QueryDatabase(db, "PRAGMA integrity_check");
        if (check != std::vector<std::string>{"ok"}) {
            ++result.integrityFailures;
        }
        CheckAcknowledged(db, readers, result);
        for (const auto& reader : readers) {
            result.acknowledgedSaves += reader->ackedPage;
            result.staleWrites += reader->staleWrites;
            result.errors += reader->errors;
            if (!reader->lastError.empty()) {
                result.problems.push_back("reader error: " + reader->lastError);
            }
            // 10 to start, the paid choice -3, the promo code +4, the first daily reward +1.
            if (reader->finished() && reader->staleWrites == 0 && reader->finalGems != 12) {
                ++result.wrongAnswers;
                result.problems.push_back("reader " + std::to_string(reader->uid) + " ended with " +
                                          std::to_string(reader->finalGems) + " gems");
            }
            // A finished reader has nothing in flight, so its stored page must equal the number of
            // saves exactly, without the one-page allowance used after a kill.
            const int64_t stored = FirstNumber(QueryDatabase(
                db, "SELECT page FROM chapter_progress WHERE uid = " + std::to_string(reader->uid) +
                        " AND novel = 'a' AND chapter = 1"), 0);
            if (reader->finished() && stored != options.savesPerClient) {
                ++result.wrongAnswers;
                result.problems.push_back("reader " + std::to_string(reader->uid) + " stored page " +
                                          std::to_string(stored));
            }
        }
    }
    // The readers and their clients went with the block above and the server has been killed, so
    // the folder is removed after its users are gone.
    std::filesystem::remove_all(dir);
    return result;
}

}  // namespace folio::testing

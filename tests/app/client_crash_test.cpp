// A reading `folio --headless --autoplay` killed with SIGKILL at random moments (during start-up,
// while reading, while its quit save is on the way) and started again on the same data and cache
// folders, against a folio-server that lives through it all. Every restart must start up, the
// settings store must pass SQLite's integrity check, every JSON file the reader wrote must parse,
// and the chapter must resume at the page the server last acknowledged. The seed is printed;
// FOLIO_CRASH_SEED replays a run and FOLIO_CRASH_KILLS asks for more kills.
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.h"
#include "tests/gameserver/server_process.h"
#include "tests/platform/storage/temp_dir.h"
#include "tests/support/child_process.h"

namespace folio::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* NOVEL = "harbor-light";

std::optional<Json> ParseLine(const std::string& line) {
    try {
        return Json::parse(line);
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

bool IsSqliteFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    char header[16] = {};
    in.read(header, sizeof header);
    return in.gcount() == 16 && std::string(header, 15) == "SQLite format 3";
}

std::string IntegrityCheck(const fs::path& path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

// What a killed reader left behind, as problems: damaged stores, JSON files that do not parse
// and JSON-lines files with a line that does not.
std::vector<std::string> DamagedFiles(const std::vector<fs::path>& folders) {
    std::vector<std::string> problems;
    for (const fs::path& folder : folders) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) {
                continue;
            }
            const fs::path& path = entry.path();
            const std::string name = path.filename().string();
            if (IsSqliteFile(path)) {
                const std::string check = IntegrityCheck(path);
                if (check != "ok") {
                    problems.push_back(path.string() + ": " + check);
                }
            } else if (path.extension() == ".json") {
                std::ifstream in(path);
                std::stringstream text;
                text << in.rdbuf();
                if (!ParseLine(text.str())) {
                    problems.push_back(path.string() + ": not JSON");
                }
            } else if (path.extension() == ".jsonl") {
                std::ifstream in(path);
                std::string line;
                while (std::getline(in, line)) {
                    if (!ParseLine(line)) {
                        problems.push_back(path.string() + ": a line is not JSON");
                        break;
                    }
                }
            }
        }
    }
    return problems;
}

// Where the server says the reader is: the novel's current chapter and the page last saved in it
// (0: none saved), or none before the novel was opened. Accounts up to `afterUid` are earlier
// readers'.
struct Acknowledged {
    int32_t uid = 0;
    int32_t chapter = 0;
    int32_t page = 0;
    bool complete = false;
};

std::optional<Acknowledged> ServerProgress(const fs::path& db, int32_t afterUid) {
    sqlite3* handle = nullptr;
    std::optional<Acknowledged> found;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(handle, 5000);
        sqlite3_stmt* statement = nullptr;
        const char* sql =
            "SELECT n.uid, n.chapter, n.is_complete, COALESCE(c.page, 0) FROM novel_progress n "
            "LEFT JOIN chapter_progress c ON c.uid = n.uid AND c.novel = n.novel AND c.chapter = n.chapter "
            "WHERE n.novel = ? AND n.uid > ? ORDER BY n.uid DESC LIMIT 1";
        if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, NOVEL, -1, SQLITE_STATIC);
            sqlite3_bind_int(statement, 2, afterUid);
            if (sqlite3_step(statement) == SQLITE_ROW) {
                found = Acknowledged{sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1),
                                     sqlite3_column_int(statement, 3), sqlite3_column_int(statement, 2) != 0};
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(handle);
    return found;
}

uint64_t EnvNumber(const char* name, uint64_t fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : fallback;
}

// When a run is stopped: before its first line, after some pages, or after some pages with a
// quit (SIGTERM, which saves) overtaken by the kill.
enum class Moment { StartUp, Reading, Saving };

TEST(ClientCrashTest, KilledReadersStartAgainWithTheirFilesIntactAndResumeWhereTheServerSays) {
    const uint64_t seed = EnvNumber("FOLIO_CRASH_SEED", static_cast<uint64_t>(std::random_device{}()));
    const uint64_t wantedKills = EnvNumber("FOLIO_CRASH_KILLS", 20);
    std::cout << "client crash seed " << seed << " (FOLIO_CRASH_SEED replays it)\n";
    std::mt19937_64 random(seed);

    TempDir root("folio-client-crash-");
    const fs::path serverDb = root.path() / "server.db";
    ServerProcess server({"--content", std::string(FOLIO_SOURCE) + "/content/sample", "--db",
                          serverDb.string(), "--port", "0", "--rate-account", "0", "--rate-address", "0"});
    ASSERT_GT(server.port(), 0) << server.firstLine();
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/novels";

    int generation = 0;
    int32_t earlierReaders = 0;
    fs::path data;
    fs::path cache;
    auto freshFolders = [&] {
        if (const auto last = ServerProgress(serverDb, earlierReaders)) {
            earlierReaders = last->uid;
        }
        ++generation;
        data = root.path() / ("data" + std::to_string(generation));
        cache = root.path() / ("cache" + std::to_string(generation));
    };
    freshFolders();

    uint64_t kills = 0;
    int resumesChecked = 0;
    int counts[3] = {0, 0, 0};
    const auto deadline = Clock::now() + std::chrono::minutes(8);
    while (kills < wantedKills && Clock::now() < deadline) {
        const std::optional<Acknowledged> before = ServerProgress(serverDb, earlierReaders);
        // One chapter a run: a run that reads its chapter to the end starts the next one.
        // SDL's system libraries keep memory the leak checker would report at a normal exit.
        ChildProcess folio(FOLIO_PATH,
                           {"--headless", "--autoplay", "--chapters", "1", "--novel", NOVEL, "--server", url,
                            "--data-dir", data.string(), "--cache-dir", cache.string(), "--size", "360x640"},
                           {"/dev/null", {{"LSAN_OPTIONS", FOLIO_LSAN}}});
        const auto moment = static_cast<Moment>(random() % 3);
        const int pagesBeforeStop = 1 + static_cast<int>(random() % 6);
        const auto startUpDelay = std::chrono::milliseconds(random() % 1500);
        const auto saveDelay = std::chrono::milliseconds(random() % 400);

        bool firstPageSeen = false;
        bool ended = false;
        int pages = 0;
        const auto startUpMoment = Clock::now() + startUpDelay;
        // A run reads at most one chapter: this is far longer than it takes.
        const auto runDeadline = Clock::now() + std::chrono::seconds(120);
        bool stalled = false;
        while (true) {
            if (Clock::now() >= runDeadline) {
                stalled = true;  // lines, but the chapter does not go on
                break;
            }
            // A reader that writes nothing for this long has stopped reading.
            const auto lineDeadline = std::min(Clock::now() + std::chrono::seconds(30), runDeadline);
            const std::optional<std::string> line =
                folio.ReadLine(moment == Moment::StartUp ? std::min(startUpMoment, lineDeadline) : lineDeadline);
            if (!line) {
                stalled = Clock::now() >= lineDeadline;
                break;  // the start-up moment came, or the run ended or stalled
            }
            const std::optional<Json> event = ParseLine(*line);
            ASSERT_TRUE(event.has_value()) << "not a JSON line: " << *line << " (seed " << seed << ")";
            const std::string kind = event->value("event", "");
            ASSERT_NE(kind, "error") << *line << " (seed " << seed << ")";
            if (kind == "end") {
                ended = true;
                break;
            }
            if (kind != "page") {
                continue;
            }
            ++pages;
            if (!firstPageSeen) {
                firstPageSeen = true;
                // The reader opens the chapter the server keeps it in, at the page it last saved
                // (or the first after it that shows), not at the chapter's start.
                if (before && !before->complete) {
                    EXPECT_EQ(event->value("chapter", 0), before->chapter) << *line << " (seed " << seed << ")";
                    if (before->page > 1) {
                        EXPECT_GE(event->value("id", 0), before->page) << *line << " (seed " << seed << ")";
                        ++resumesChecked;
                    }
                }
            }
            if (moment != Moment::StartUp && pages >= pagesBeforeStop) {
                break;
            }
        }
        EXPECT_FALSE(stalled) << "the reader stopped writing lines (seed " << seed << ")";
        if (moment == Moment::Saving && !ended) {
            folio.Terminate();
            std::this_thread::sleep_for(saveDelay);
        }
        if (ended) {
            EXPECT_EQ(folio.Wait(), 0) << "seed " << seed;
        } else if (folio.Kill()) {
            ++kills;
            ++counts[static_cast<int>(moment)];
        } else if (moment != Moment::Saving) {
            ADD_FAILURE() << "the reader ended without its end line (seed " << seed << ")";
        }
        if (fs::exists(data)) {
            for (const std::string& problem : DamagedFiles({data, cache})) {
                ADD_FAILURE() << problem << " (seed " << seed << ")";
            }
        }
        const std::optional<Acknowledged> after = ServerProgress(serverDb, earlierReaders);
        if (after && after->complete) {
            // The novel was read to its last chapter (the run may have been killed just after):
            // the next reader is a new one.
            freshFolders();
        }
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    std::cout << "kills " << kills << " (start-up " << counts[0] << ", reading " << counts[1]
              << ", saving " << counts[2] << "), resumed mid-chapter and checked " << resumesChecked
              << ", readers " << generation << "\n";
    EXPECT_GE(kills, wantedKills) << "seed " << seed;
}

}  // namespace
}  // namespace folio::testing

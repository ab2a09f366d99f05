/*
 * Keeps typed settings in a single SQLite table and starts afresh when the file is damaged.
 * Construction opens and checks the database; if that fails, the file is set aside and opening is
 * tried once more. Afterwards each operation borrows one of three cached statements through a
 * Statement guard, binds the key, steps it and lets the guard reset it on the way out. The three
 * readers share one statement, so a guard has to end before the next read starts.
 */
#include "platform/storage/sqlite_key_value_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <limits>
#include <system_error>

#include "core/log.h"
#include "platform/storage/app_directories.h"
#include "platform/storage/storage_error.h"

namespace folio::Platform {
namespace {

// The value column has no declared type, so SQLite stores an integer as INTEGER and a string as
// TEXT without converting either. GetInt and GetString rely on that to tell the types apart.
constexpr const char* SCHEMA =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) "
    "WITHOUT ROWID";

// SetInt writes only 32-bit values, but the column can hold 64 bits. A stored 3000000000 reads as
// 2147483647 instead of wrapping to a negative number.
int32_t ClampToInt32(sqlite3_int64 value) {
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

}  // namespace

// A cached prepared statement in use: reset and unbound when the use ends.
struct SqliteKeyValueStore::Statement {
    sqlite3_stmt* statement;
    // Without the reset, a read that stopped on its row would leave the cached statement in
    // mid-query. This also runs when an operation throws.
    ~Statement() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    void BindKey(std::string_view key) const {
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    }
};

SqliteKeyValueStore::SqliteKeyValueStore(const std::filesystem::path& file) : path_(file) {
    std::string error;
    if (TryOpen(error)) {
        return;
    }
    // SQLite can hand back a handle even when opening fails, so it is released before the file is
    // renamed and TryOpen sets db_ again.
    Close();
    // A file that is not a database (or a damaged one) would stop every start; the settings
    // it held are lost either way, so it is kept aside for a look and a new one is made.
    std::filesystem::path broken = path_;
    broken += ".broken";
    std::error_code ignored;
    std::filesystem::rename(path_, broken, ignored);
    // A leftover log belongs to the old database and must not be taken for the new one's.
    for (const char* side : {"-wal", "-shm"}) {
        std::filesystem::path sideFile = path_;
        sideFile += side;
        std::filesystem::remove(sideFile, ignored);
    }
    Log::Error("The settings database " + path_.string() + " could not be read (" + error +
               "); it was moved to " + broken.string() + " and the settings start empty");
    if (!TryOpen(error)) {
        // The destructor does not run when the constructor throws, so the handle is released here.
        Close();
        throw StorageError("Cannot open the settings database " + path_.string() + ": " + error);
    }
}

SqliteKeyValueStore::~SqliteKeyValueStore() {
    Close();
}

std::unique_ptr<SqliteKeyValueStore> SqliteKeyValueStore::OpenSettings(
    const AppDirectories& directories) {
    CreateAppDirectories(directories);
    return std::make_unique<SqliteKeyValueStore>(directories.settings() / FILE_NAME);
}

bool SqliteKeyValueStore::TryOpen(std::string& error) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
    if (sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        error = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        return false;
    }
    // The log and shared-memory files take the database file's permissions.
    ::chmod(path_.c_str(), 0600);
    sqlite3_busy_timeout(db_, 2000);
    sqlite3_extended_result_codes(db_, 1);
    for (const char* sql :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", SCHEMA, "PRAGMA quick_check"}) {
        char* message = nullptr;
        bool failed = false;
        // sqlite3_exec reports success even when quick_check lists problems, because they arrive
        // as ordinary rows; the callback catches them. It also accepts the "wal" that journal_mode
        // answers with, so a database that stays in "delete" mode counts as failed.
        auto check = [](void* flag, int columns, char** values, char**) {
            // quick_check answers "ok" when the file is sound.
            if (columns == 1 && values[0] != nullptr && std::string_view(values[0]) != "ok" &&
                std::string_view(values[0]) != "wal") {
                *static_cast<bool*>(flag) = true;
            }
            return 0;
        };
        if (sqlite3_exec(db_, sql, check, &failed, &message) != SQLITE_OK) {
            error = message != nullptr ? message : sqlite3_errmsg(db_);
            sqlite3_free(message);
            return false;
        }
        if (failed) {
            error = "the integrity check failed";
            return false;
        }
    }
    return true;
}

void SqliteKeyValueStore::Close() {
    // Statements go first: sqlite3_close refuses a connection that still has unfinalized ones.
    // Finalizing null does nothing, and clearing the pointers makes a second Close harmless.
    for (sqlite3_stmt** statement : {&select_, &upsert_, &remove_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (db_ != nullptr) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

// Compiles on first use and reuses the result, so a given cache slot must be passed the same SQL
// text each time.
SqliteKeyValueStore::Statement SqliteKeyValueStore::Prepare(sqlite3_stmt*& cached,
                                                            const char* sql) {
    if (cached == nullptr && sqlite3_prepare_v2(db_, sql, -1, &cached, nullptr) != SQLITE_OK) {
        Fail("prepare");
    }
    return Statement{cached};
}

void SqliteKeyValueStore::Fail(std::string_view what) {
    // The message names the operation and the database, never a value.
    throw StorageError("Settings database " + path_.string() + ": " + std::string(what) +
                       " failed: " + sqlite3_errmsg(db_));
}

int32_t SqliteKeyValueStore::GetInt(std::string_view key, int32_t defaultValue) {
    Statement query = Prepare(select_, "SELECT value FROM settings WHERE key = ?");
    query.BindKey(key);
    const int step = sqlite3_step(query.statement);
    if (step == SQLITE_ROW) {
        // A stored "12" is TEXT and gives the default; it is not parsed as a number.
        if (sqlite3_column_type(query.statement, 0) != SQLITE_INTEGER) {
            return defaultValue;
        }
        return ClampToInt32(sqlite3_column_int64(query.statement, 0));
    }
    if (step != SQLITE_DONE) {
        Fail("read");
    }
    return defaultValue;
}

std::optional<std::string> SqliteKeyValueStore::GetString(std::string_view key) {
    Statement query = Prepare(select_, "SELECT value FROM settings WHERE key = ?");
    query.BindKey(key);
    const int step = sqlite3_step(query.statement);
    if (step == SQLITE_ROW) {
        if (sqlite3_column_type(query.statement, 0) != SQLITE_TEXT) {
            return std::nullopt;
        }
        // The text pointer is valid only until the reset, so the bytes are copied while query is
        // alive. The byte count keeps embedded zeros that a terminated copy would cut off.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query.statement, 0));
        return std::string(text, static_cast<size_t>(sqlite3_column_bytes(query.statement, 0)));
    }
    if (step != SQLITE_DONE) {
        Fail("read");
    }
    return std::nullopt;
}

bool SqliteKeyValueStore::HasKey(std::string_view key) {
    Statement query = Prepare(select_, "SELECT value FROM settings WHERE key = ?");
    query.BindKey(key);
    const int step = sqlite3_step(query.statement);
    if (step != SQLITE_ROW && step != SQLITE_DONE) {
        Fail("read");
    }
    return step == SQLITE_ROW;
}

// The upsert replaces the value along with its type: a key that held text now holds an integer.
void SqliteKeyValueStore::SetInt(std::string_view key, int32_t value) {
    Statement upsert = Prepare(upsert_,
                               "INSERT INTO settings (key, value) VALUES (?, ?) "
                               "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    upsert.BindKey(key);
    sqlite3_bind_int64(upsert.statement, 2, value);
    if (sqlite3_step(upsert.statement) != SQLITE_DONE) {
        Fail("write");
    }
}

void SqliteKeyValueStore::SetString(std::string_view key, std::string_view value) {
    Statement upsert = Prepare(upsert_,
                               "INSERT INTO settings (key, value) VALUES (?, ?) "
                               "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    upsert.BindKey(key);
    sqlite3_bind_text(upsert.statement, 2, value.data(), static_cast<int>(value.size()),
                      SQLITE_TRANSIENT);
    if (sqlite3_step(upsert.statement) != SQLITE_DONE) {
        Fail("write");
    }
}

void SqliteKeyValueStore::DeleteKey(std::string_view key) {
    Statement remove = Prepare(remove_, "DELETE FROM settings WHERE key = ?");
    remove.BindKey(key);
    // Deleting an absent key also ends in SQLITE_DONE, so it is no error.
    if (sqlite3_step(remove.statement) != SQLITE_DONE) {
        Fail("delete");
    }
}

}  // namespace folio::Platform

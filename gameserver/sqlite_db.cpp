/*
 * Implements the storage interface on one SQLite file with a single connection. SqliteStorage
 * opens the connection and lends it out through Acquire; the borrower prepares statements on it,
 * and the lease's return function puts it back and wakes a waiting thread. Requests on this
 * storage therefore run one after another within the process, while other processes are kept apart
 * by SQLite's own file lock. Errors from SQLite's calls are reported as DatabaseError.
 */
#include "gameserver/sqlite_db.h"

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

namespace folio::GameServer {

namespace {

// How long a statement waits for another connection's lock before it fails.
constexpr int BUSY_MS = 5000;

// Call it right after the failed call, since the next call on the same connection may replace the
// message.
[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
    throw DatabaseError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

// Owns one prepared statement and only borrows the connection, which must outlive it:
// sqlite3_close refuses to close while statements remain. Parameters are numbered from 1, columns
// from 0.
class SqliteStatement final : public StatementImpl {
public:
    SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
        // On failure SQLite leaves stmt_ null, so nothing is lost although the destructor does not
        // run after this throw. Only the first statement of the text is compiled.
        if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
            SQLITE_OK) {
            Fail(db, "Cannot prepare a statement");
        }
    }
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void Bind(int index, int64_t value) override {
        if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) {
            Fail(db_, "Cannot bind a number");
        }
    }
    void Bind(int index, std::string_view value) override {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's buffer need not
        // last until Step.
        if (sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT,
                                SQLITE_UTF8) != SQLITE_OK) {
            Fail(db_, "Cannot bind a text");
        }
    }
    void BindNull(int index) override {
        if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) {
            Fail(db_, "Cannot bind null");
        }
    }
    // True means a row is ready to read, false that the statement is finished. Anything else, such
    // as a broken constraint or a lock held too long, throws.
    bool Step() override {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc == SQLITE_DONE) {
            return false;
        }
        Fail(db_, "Query failed");
    }
    void Reset() override {
        // The return value would only repeat the error of the last Step. A reset alone keeps the
        // bound values, so they are cleared to keep them out of the next run.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    int64_t Int(int column) const override { return sqlite3_column_int64(stmt_, column); }
    std::string Text(int column) const override {
        // The text is fetched before its size, because the fetch may convert the value and change
        // the byte count. NULL becomes an empty string; IsNull tells the two apart.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                    : std::string();
    }
    bool IsNull(int column) const override {
        return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class SqliteDatabase final : public Database {
public:
    explicit SqliteDatabase(const std::string& path) {
        // NOMUTEX leaves out the connection's own locking, so only one thread at a time may use
        // it; the lease in SqliteStorage ensures that.
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            std::string message = "Cannot open the database " + path + ": " +
                                  (db_ ? sqlite3_errmsg(db_) : "out of memory");
            // A failed open usually still leaves a handle that has to be closed, and the message
            // belongs to that handle, so it is copied first.
            sqlite3_close(db_);
            throw DatabaseError(message);
        }
        sqlite3_busy_timeout(db_, BUSY_MS);
        // The file holds account secrets' digests and progress: owner-only. SQLite gives its
        // journal files the same mode.
        std::error_code ignored;
        if (path != ":memory:") {
            std::filesystem::permissions(
                path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                ignored);
        }
        // Switching a new file to WAL needs it to itself and does not wait for a server
        // starting next to this one: it is tried again for as long as other waits last.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(BUSY_MS);
        while (sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) ==
                   SQLITE_BUSY &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ExecuteScript("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; "
                      "PRAGMA foreign_keys = ON;");
    }
    ~SqliteDatabase() override { sqlite3_close(db_); }
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    Dialect dialect() const override { return Dialect::SQLite; }

    Statement Prepare(const Sql& sql) override {
        return Statement(std::make_unique<SqliteStatement>(db_, sql.sqlite));
    }

    void ExecuteScript(std::string_view sql) override {
        // sqlite3_exec needs a terminating NUL, which a string_view does not promise. It runs the
        // statements in order and stops at the first failure.
        const std::string text(sql);
        char* error = nullptr;
        if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw DatabaseError("Database script failed: " + message);
        }
    }

    int64_t Changes() const override { return sqlite3_changes64(db_); }

    // Takes the write lock at the start, waiting up to BUSY_MS. A plain BEGIN would take it at the
    // first write, which can fail at once if another connection has written since the first read.
    void Begin() override { ExecuteScript("BEGIN IMMEDIATE"); }
    void Commit() override { ExecuteScript("COMMIT"); }
    void Rollback() override { ExecuteScript("ROLLBACK"); }

    // BEGIN IMMEDIATE already holds the whole file for writing.
    void LockAccount(int64_t) override {}

    int SchemaVersion() override {
        Statement query = Prepare("PRAGMA user_version");
        query.Step();
        return static_cast<int>(query.Int(0));
    }

    void SetSchemaVersion(int version) override {
        // PRAGMA takes no bound parameters; the number is ours, never a client's.
        ExecuteScript("PRAGMA user_version = " + std::to_string(version));
    }

private:
    sqlite3* db_ = nullptr;
};

// A null db_ means the connection is lent out; mutex_ guards that state and free_ announces the
// return.
class SqliteStorage final : public Storage {
public:
    explicit SqliteStorage(const std::string& path)
        : path_(path), db_(std::make_unique<SqliteDatabase>(path)) {}

    // The one connection goes to one request at a time.
    Lease Acquire() override {
        // A thread that asks for a second lease while it holds the first waits for ever.
        std::unique_lock lock(mutex_);
        free_.wait(lock, [this] { return db_ != nullptr; });
        // The move leaves db_ null, which makes the next caller wait. The return function keeps a
        // pointer to this storage, so the storage must outlive its leases.
        return Lease(std::move(db_), [this](std::unique_ptr<Database> db) {
            {
                // The inner block releases the mutex before notify_one, so the woken thread does
                // not run straight into a held lock.
                std::lock_guard back(mutex_);
                db_ = std::move(db);
            }
            free_.notify_one();
        });
    }

    std::string Describe() const override { return path_; }

private:
    std::string path_;
    std::mutex mutex_;
    std::condition_variable free_;
    std::unique_ptr<Database> db_;
};

}  // namespace

// The file is opened here and not at the first Acquire, so a bad path throws DatabaseError at
// once.
std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path) {
    return std::make_unique<SqliteStorage>(path);
}

}  // namespace folio::GameServer

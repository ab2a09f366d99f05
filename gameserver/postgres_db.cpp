/*
 * Runs the server's database calls on PostgreSQL through libpq. A storage object keeps a limited
 * pool of connections and lends them out as leases; each connection prepares a given SQL text once
 * and hands out statements that hold their own parameters and result. A statement sends its query
 * at the first Step and then walks through the rows already received. Failures become exceptions
 * in one place, which separates those worth repeating from the rest and keeps the password out of
 * the text. A connection found broken on its return is dropped, along with the idle ones.
 */
#include "gameserver/postgres_db.h"

#include <libpq-fe.h>

#include <charconv>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/log.h"

namespace folio::GameServer {

namespace {

// Any advisory-lock key of our own: it keeps two servers from upgrading the schema at once.
constexpr int64_t SCHEMA_LOCK_KEY = 0x466f6c696f;  // "Folio"
// The first half of the two-part advisory-lock keys of accounts.
constexpr int64_t ACCOUNT_LOCK_SPACE = 0x466f;

// "?" placeholders become "$1", "$2", ...; quoted text is left alone.
std::string NumberPlaceholders(std::string_view sql, int& count) {
    std::string text;
    text.reserve(sql.size() + 16);
    bool quoted = false;
    count = 0;
    for (const char c : sql) {
        if (c == '\'') {
            quoted = !quoted;
        }
        if (c == '?' && !quoted) {
            text += '$' + std::to_string(++count);
        } else {
            text += c;
        }
    }
    return text;
}

// The password the location holds, so that no message repeats it.
std::string PasswordOf(const std::string& location) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(location.c_str(), &error);
    PQfreemem(error);
    std::string password;
    for (PQconninfoOption* option = options; option && option->keyword; ++option) {
        if (std::strcmp(option->keyword, "password") == 0 && option->val) {
            password = option->val;
        }
    }
    PQconninfoFree(options);
    return password;
}

// Named ahead because each class needs the other: a statement refers to its connection, and the
// connection creates statements. PgStatement::Step is defined after both for the same reason.
class PgConnection;

// One use of a prepared statement, with its own parameter values and result. Several may exist for
// the same prepared name at once. It refers to its connection and must not outlive it.
class PgStatement final : public StatementImpl {
public:
    PgStatement(PgConnection& connection, std::string name, int parameterCount)
        : connection_(connection),
          name_(std::move(name)),
          values_(static_cast<size_t>(parameterCount)) {}
    ~PgStatement() override { PQclear(result_); }
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;

    // Values travel as text, numbers included, and the server converts them to the type the
    // statement expects.
    void Bind(int index, int64_t value) override { Slot(index) = std::to_string(value); }
    void Bind(int index, std::string_view value) override { Slot(index) = std::string(value); }
    void BindNull(int index) override { Slot(index).reset(); }
    bool Step() override;
    // Drops the result and the bound values too, so each parameter must be bound again before the
    // next run; one left out is sent as NULL.
    void Reset() override {
        PQclear(result_);
        result_ = nullptr;
        row_ = -1;
        for (auto& value : values_) {
            value.reset();
        }
    }
    // Reads the digits at the start of the text. NULL arrives as an empty string and gives 0, so a
    // caller that must tell the two apart asks IsNull.
    int64_t Int(int column) const override {
        const char* text = Value(column);
        int64_t value = 0;
        std::from_chars(text, text + std::strlen(text), value);
        return value;
    }
    std::string Text(int column) const override {
        // The length comes from the result instead of a search for the terminating zero.
        return std::string(Value(column), static_cast<size_t>(PQgetlength(result_, row_, column)));
    }
    bool IsNull(int column) const override { return PQgetisnull(result_, row_, column) != 0; }

private:
    // Parameters count from 1, as in SQLite, while the vector counts from 0.
    std::optional<std::string>& Slot(int index) {
        if (index < 1 || static_cast<size_t>(index) > values_.size()) {
            throw DatabaseError("No parameter " + std::to_string(index) + " in statement");
        }
        return values_[static_cast<size_t>(index - 1)];
    }
    // Guards the reading of values: it throws before the first Step, after the last row and for a
    // column that does not exist.
    const char* Value(int column) const {
        if (!result_ || row_ < 0 || row_ >= PQntuples(result_) || column < 0 ||
            column >= PQnfields(result_)) {
            throw DatabaseError("No such column in the row");
        }
        return PQgetvalue(result_, row_, column);
    }

    PgConnection& connection_;
    std::string name_;
    // An empty optional stands for NULL, which keeps it apart from an empty string.
    std::vector<std::optional<std::string>> values_;
    PGresult* result_ = nullptr;
    // Starts before the first row, so that the first Step moves to row 0.
    int row_ = -1;
};

// One libpq connection with the statements prepared on it. It has no lock of its own; the pool
// lends it to one lease at a time.
class PgConnection final : public Database {
public:
    PgConnection(const std::string& location, const std::string& described,
                 const std::string& password)
        : password_(password) {
        // Keywords before "dbname" are defaults the location may override.
        const char* keywords[] = {"connect_timeout", "application_name", "client_encoding",
                                  "dbname", nullptr};
        const char* values[] = {"10", "folio-server", "UTF8", location.c_str(), nullptr};
        // The last argument lets "dbname" hold a whole connection string or URL, which libpq then
        // expands.
        conn_ = PQconnectdbParams(keywords, values, 1);
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            const std::string reason = conn_ ? Message(PQerrorMessage(conn_)) : "out of memory";
            // The destructor does not run when a constructor throws, so the connection is released
            // here. libpq wants PQfinish even after a failed attempt, and the reason has to be
            // copied out before it.
            PQfinish(conn_);
            conn_ = nullptr;
            throw DatabaseError("Cannot connect to the database " + described + ": " + reason);
        }
        // Without this libpq prints notices to stderr, for example when CREATE TABLE IF NOT EXISTS
        // finds its table.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
    }
    ~PgConnection() override { PQfinish(conn_); }
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    Dialect dialect() const override { return Dialect::PostgreSQL; }

    // The SQL text is the cache key, so a repeated text costs no further round trip for preparing.
    // Entries are kept as long as the connection; values belong in placeholders, since text built
    // from them would add an entry for each value.
    Statement Prepare(const Sql& sql) override {
        const std::string key(sql.postgres);
        auto it = prepared_.find(key);
        if (it == prepared_.end()) {
            int count = 0;
            const std::string text = NumberPlaceholders(sql.postgres, count);
            // Names run s1, s2 and so on. They belong to one session, so other connections may use
            // the same ones. If preparing fails, Check throws before the entry is stored and the
            // name is free for the next attempt.
            const std::string name = "s" + std::to_string(prepared_.size() + 1);
            PGresult* result = PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr);
            Check(result, "Cannot prepare a statement");
            PQclear(result);
            it = prepared_.emplace(key, Prepared{name, count}).first;
        }
        return Statement(std::make_unique<PgStatement>(*this, it->second.name, it->second.count));
    }

    // May hold several commands separated by semicolons; it takes no parameters. The copy supplies
    // the terminating zero that a string_view does not promise.
    void ExecuteScript(std::string_view sql) override {
        PGresult* result = PQexec(conn_, std::string(sql).c_str());
        Check(result, "Database script failed");
        PQclear(result);
    }

    // The count from the latest Execute on this connection, so it has to be read before another
    // statement runs.
    int64_t Changes() const override { return changes_; }

    void Begin() override { ExecuteScript("BEGIN"); }
    void Commit() override {
        PGresult* result = PQexec(conn_, "COMMIT");
        Check(result, "Cannot commit");
        // A transaction that failed earlier answers COMMIT with ROLLBACK.
        const bool rolledBack = std::strcmp(PQcmdStatus(result), "ROLLBACK") == 0;
        PQclear(result);
        if (rolledBack) {
            throw DatabaseError("The transaction was rolled back");
        }
    }
    void Rollback() override {
        // On a lost connection there is nothing to send; the server ends the transaction itself
        // when the session goes away.
        if (PQstatus(conn_) == CONNECTION_OK) {
            ExecuteScript("ROLLBACK");
        }
    }

    // A transaction-scoped advisory lock rather than a row lock: it writes nothing, so a
    // request that only reads commits without waiting for the log to reach the disk. Two
    // accounts that share a key (past 2^31 accounts) only wait for each other.
    void LockAccount(int64_t uid) override {
        Statement lock = Prepare("SELECT pg_advisory_xact_lock(?, ?)");
        // The two-part form takes 32-bit numbers, so the mask keeps the low 31 bits of the uid: 5
        // stays 5, and 2^31 + 5 becomes 5 as well. The lock ends with the transaction, so this has
        // to be called inside one.
        lock.Bind(1, ACCOUNT_LOCK_SPACE).Bind(2, uid & 0x7fffffff);
        lock.Run();
    }

    // Call this inside a transaction and commit only after SetSchemaVersion. The lock lasts as
    // long as the transaction, and a second server then waits here until the first has finished,
    // and reads the new version.
    int SchemaVersion() override {
        Statement lock = Prepare("SELECT pg_advisory_xact_lock(?)");
        // This key needs more than 32 bits and so the one-argument form. PostgreSQL keeps those
        // keys apart from the two-part ones, so it cannot collide with an account lock.
        lock.Bind(1, SCHEMA_LOCK_KEY);
        lock.Run();
        ExecuteScript("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        Statement query = Prepare("SELECT max(version) FROM schema_version");
        // max() over an empty table still returns one row, holding NULL; that is a new database
        // and counts as version 0.
        return query.Step() && !query.IsNull(0) ? static_cast<int>(query.Int(0)) : 0;
    }

    void SetSchemaVersion(int version) override {
        // Deleting first keeps the table at one row. The surrounding transaction hides the moment
        // in between from other sessions.
        Prepare("DELETE FROM schema_version").Run();
        Statement insert = Prepare("INSERT INTO schema_version (version) VALUES (?)");
        insert.Bind(1, int64_t{version});
        insert.Run();
    }

    bool Usable() const override { return PQstatus(conn_) == CONNECTION_OK; }

    // Runs a prepared statement; the result is the caller's.
    PGresult* Execute(const std::string& name,
                      const std::vector<std::optional<std::string>>& values) {
        // These pointers borrow the text of values, which must stay unchanged until the call
        // returns. A null pointer is how libpq is told NULL.
        std::vector<const char*> pointers;
        pointers.reserve(values.size());
        for (const auto& value : values) {
            pointers.push_back(value ? value->c_str() : nullptr);
        }
        PGresult* result = PQexecPrepared(conn_, name.c_str(), static_cast<int>(pointers.size()),
                                          pointers.data(), nullptr, nullptr, 0);
        Check(result, "Query failed");
        const char* changed = PQcmdTuples(result);
        // Commands without a row count give an empty text, which from_chars leaves unparsed, so
        // the old count has to be cleared first.
        changes_ = 0;
        std::from_chars(changed, changed + std::strlen(changed), changes_);
        return result;
    }

private:
    // What the cache keeps for a SQL text: the name on the server and the number of placeholders.
    struct Prepared {
        std::string name;
        int count = 0;
    };

    // Trims the line break libpq puts at the end and replaces each occurrence of the password with
    // "***". The search goes on behind the three stars, so even a password consisting of a star
    // cannot make it loop forever.
    std::string Message(std::string text) const {
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
            text.pop_back();
        }
        if (!password_.empty()) {
            for (size_t at = text.find(password_); at != std::string::npos;
                 at = text.find(password_, at + 3)) {
                text.replace(at, password_.size(), "***");
            }
        }
        return text;
    }

    // Throws (clearing the result) unless it is a success.
    void Check(PGresult* result, std::string_view what) {
        const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            return;
        }
        // The state and the message both live inside the result, so they are copied before PQclear
        // frees it. A null result, as when memory runs out, has no state and takes its message
        // from the connection.
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        const std::string code = state ? state : "";
        std::string message = std::string(what) + ": ";
        if (PQstatus(conn_) != CONNECTION_OK) {
            message += "the connection to the database was lost";
        } else {
            message += Message(result ? PQresultErrorMessage(result) : PQerrorMessage(conn_));
        }
        // The type of the exception tells the caller that the same transaction may succeed if run
        // again from the start.
        PQclear(result);
        // Serialization failure, deadlock, a unique key taken by a concurrent transaction.
        if (code == "40001" || code == "40P01" || code == "23505") {
            throw TransientDatabaseError(message);
        }
        throw DatabaseError(message);
    }

    PGconn* conn_ = nullptr;
    std::string password_;
    std::unordered_map<std::string, Prepared> prepared_;
    int64_t changes_ = 0;
};

// The query runs once, at the first call; later calls only advance the row. A command that returns
// no rows is carried out and gives false. Values bound after the first call have no effect until
// Reset.
bool PgStatement::Step() {
    if (!result_) {
        result_ = connection_.Execute(name_, values_);
    }
    ++row_;
    return row_ < PQntuples(result_);
}

// The pool. Each connection is either idle here or lent out, open_ counts both kinds, and it never
// exceeds max_. A lease gives its connection back through this object, so the storage must outlive
// its leases.
class PgStorage final : public Storage {
public:
    // The description and the password are taken from location_, so that member has to stay
    // declared first. A limit below 1 is raised to 1.
    PgStorage(std::string location, int maxConnections)
        : location_(std::move(location)),
          described_(RedactLocation(location_)),
          password_(PasswordOf(location_)),
          max_(std::max(1, maxConnections)) {
        // Connecting once right away makes a wrong address or password fail at the start and not
        // at the first request.
        idle_.push_back(Connect());
        open_ = 1;
    }

    Lease Acquire() override {
        std::unique_ptr<Database> db;
        {
            std::unique_lock lock(mutex_);
            // Waits without a time limit until a connection is idle or another may be opened.
            free_.wait(lock, [this] { return !idle_.empty() || open_ < max_; });
            if (!idle_.empty()) {
                // The connection returned last is used first.
                db = std::move(idle_.back());
                idle_.pop_back();
            } else {
                // The place is counted before connecting, so other threads cannot go over the
                // limit while this one connects without holding the lock.
                ++open_;
            }
        }
        if (!db) {
            try {
                db = Connect();
            } catch (...) {
                // Returns the place reserved above and wakes the waiting threads. Without this
                // each failed attempt would shrink the pool for good.
                GiveBack(nullptr);
                throw;
            }
        }
        return Lease(std::move(db),
                     [this](std::unique_ptr<Database> back) { GiveBack(std::move(back)); });
    }

    std::string Describe() const override { return described_; }

private:
    std::unique_ptr<Database> Connect() const {
        return std::make_unique<PgConnection>(location_, described_, password_);
    }

    // A lost connection is closed, and so are the idle ones: the database most likely went
    // away for all of them, and the next requests connect anew.
    void GiveBack(std::unique_ptr<Database> db) {
        // Declared outside the locked block so that the old connections are closed after the mutex
        // is released, and closing them does not hold up other threads.
        std::vector<std::unique_ptr<Database>> closing;
        {
            std::lock_guard lock(mutex_);
            if (db && db->Usable()) {
                idle_.push_back(std::move(db));
            } else {
                // A null db is a connection that never opened: only its place is returned, and the
                // idle ones stay.
                --open_;
                if (db) {
                    Log::Warning("The connection to the database was lost; reconnecting");
                    closing = std::move(idle_);
                    idle_.clear();
                    // With three open, one idle and one coming back broken, open_ goes from 3 to 2
                    // and then to 1, the connection still lent out.
                    open_ -= static_cast<int>(closing.size());
                }
            }
        }
        // Several places may have become free at once, so every waiting thread is woken to look
        // again.
        free_.notify_all();
    }

    std::string location_;
    std::string described_;
    std::string password_;
    int max_;
    std::mutex mutex_;
    std::condition_variable free_;
    std::vector<std::unique_ptr<Database>> idle_;
    int open_ = 0;
};

}  // namespace

// Opens the first connection before returning, so it throws a DatabaseError when the database
// cannot be reached.
std::unique_ptr<Storage> OpenPostgresStorage(const std::string& location, int maxConnections) {
    return std::make_unique<PgStorage>(location, maxConnections);
}

}  // namespace folio::GameServer

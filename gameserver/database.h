#pragma once
// The server's storage, independent of the database behind it. A Storage hands out
// connections (Database); a connection prepares statements with typed binding and runs
// transactions that roll back unless committed. Every query goes through a prepared
// statement; text from a client is only ever bound, never spliced into SQL.
//
// Statements are written with "?" placeholders. Most SQL is the same for every back end;
// where the dialects differ a statement gives each back end its own text (Sql{sqlite, pg}).

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace folio::GameServer {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure that running the same transaction again may not meet: a serialization failure,
// a deadlock, a unique key another transaction took first.
class TransientDatabaseError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

enum class Dialect { SQLite, PostgreSQL };

// The text of one statement, for every back end or for each.
struct Sql {
    Sql(const char* both) : sqlite(both), postgres(both) {}  // NOLINT: implicit on purpose
    Sql(std::string_view sqliteText, std::string_view postgresText)
        : sqlite(sqliteText), postgres(postgresText) {}
    std::string_view For(Dialect dialect) const {
        return dialect == Dialect::SQLite ? sqlite : postgres;
    }
    std::string_view sqlite;
    std::string_view postgres;
};

// What a back end implements for one prepared statement.
class StatementImpl {
public:
    virtual ~StatementImpl() = default;
    virtual void Bind(int index, int64_t value) = 0;
    virtual void Bind(int index, std::string_view value) = 0;
    virtual void BindNull(int index) = 0;
    virtual bool Step() = 0;
    virtual void Reset() = 0;
    virtual int64_t Int(int column) const = 0;
    virtual std::string Text(int column) const = 0;
    virtual bool IsNull(int column) const = 0;
};

class Statement {
public:
    explicit Statement(std::unique_ptr<StatementImpl> impl) : impl_(std::move(impl)) {}

    // Parameters are numbered from 1, as in SQL.
    Statement& Bind(int index, int64_t value) {
        impl_->Bind(index, value);
        return *this;
    }
    Statement& Bind(int index, std::string_view value) {
        impl_->Bind(index, value);
        return *this;
    }
    Statement& Bind(int index, const std::string& value) {
        return Bind(index, std::string_view(value));
    }
    Statement& Bind(int index, const char* value) { return Bind(index, std::string_view(value)); }
    Statement& BindNull(int index) {
        impl_->BindNull(index);
        return *this;
    }

    // Steps once: true while a row is available.
    bool Step() { return impl_->Step(); }
    // Runs to the end, for statements that return no rows.
    void Run() {
        while (Step()) {
        }
    }
    // Clears the bindings and rewinds, ready for the next use.
    void Reset() { impl_->Reset(); }

    int64_t Int(int column) const { return impl_->Int(column); }
    std::string Text(int column) const { return impl_->Text(column); }
    bool IsNull(int column) const { return impl_->IsNull(column); }

private:
    std::unique_ptr<StatementImpl> impl_;
};

// One connection to the database.
class Database {
public:
    virtual ~Database() = default;

    virtual Dialect dialect() const = 0;
    virtual Statement Prepare(const Sql& sql) = 0;
    // For fixed schema text only (no client input ever reaches it).
    virtual void ExecuteScript(std::string_view sql) = 0;
    // Rows inserted, changed or removed by the last statement that ran to its end.
    virtual int64_t Changes() const = 0;

    // Starts a transaction that writes (other writers of the same rows wait for its end).
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;

    // Holds the account's lock until the transaction ends: requests of one account that
    // reach the database at the same moment (in any process) run one after the other.
    virtual void LockAccount(int64_t uid) = 0;

    // The schema version the database holds (0 when empty), read inside a transaction that
    // keeps other servers from upgrading at the same time; and its update.
    virtual int SchemaVersion() = 0;
    virtual void SetSchemaVersion(int version) = 0;

    // False once the connection is known to be lost; the storage then opens a new one.
    virtual bool Usable() const { return true; }
};

// BEGIN on construction; ROLLBACK on destruction unless Commit() ran.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Database& db_;
    bool done_ = false;
};

// A connection taken from a storage for the length of one request; given back on destruction.
class Lease {
public:
    Lease(std::unique_ptr<Database> db, std::function<void(std::unique_ptr<Database>)> giveBack)
        : db_(std::move(db)), giveBack_(std::move(giveBack)) {}
    ~Lease() {
        if (db_ && giveBack_) {
            giveBack_(std::move(db_));
        }
    }
    Lease(Lease&&) = default;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Lease& operator=(Lease&&) = delete;

    Database& operator*() const { return *db_; }
    Database* operator->() const { return db_.get(); }

private:
    std::unique_ptr<Database> db_;
    std::function<void(std::unique_ptr<Database>)> giveBack_;
};

// Where the data lives: hands out connections to as many requests at once as it allows
// and waits when all are taken.
class Storage {
public:
    virtual ~Storage() = default;
    virtual Lease Acquire() = 0;
    // The location without any password, for messages and logs.
    virtual std::string Describe() const = 0;
};

struct StorageOptions {
    // A file name (SQLite) or a "postgresql://" / "postgres://" URL or key-value connection
    // string beginning with "host=" / "dbname=" (PostgreSQL).
    std::string location;
    // Connections a PostgreSQL storage opens at most (requests beyond wait for one).
    int maxConnections = 16;
};

bool IsPostgresLocation(std::string_view location);
// The location with any password replaced by "***".
std::string RedactLocation(std::string_view location);

// Opens the storage the location names; throws DatabaseError with a message that never
// holds a password.
std::unique_ptr<Storage> OpenStorage(const StorageOptions& options);

}  // namespace folio::GameServer

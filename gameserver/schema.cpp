#include "gameserver/schema.h"

#include <string>

namespace folio::GameServer {

namespace {

// Step n brings a database at version n - 1 to version n. Steps are never edited once
// released; a change to the schema is a new step.
constexpr const char* STEPS[] = {
    R"sql(
CREATE TABLE accounts (
    uid INTEGER PRIMARY KEY AUTOINCREMENT,
    device_token_hash TEXT UNIQUE,
    created INTEGER NOT NULL,
    lang TEXT NOT NULL DEFAULT 'en',
    device_info TEXT NOT NULL DEFAULT '{}',
    gems INTEGER NOT NULL,
    keys INTEGER NOT NULL,
    key_anchor INTEGER NOT NULL
);
CREATE TABLE platform_accounts (
    platform TEXT NOT NULL,
    sid TEXT NOT NULL,
    uid INTEGER NOT NULL REFERENCES accounts(uid),
    PRIMARY KEY (platform, sid)
);
CREATE TABLE platform_tokens (
    token_hash TEXT PRIMARY KEY,
    platform TEXT NOT NULL,
    sid TEXT NOT NULL,
    issued INTEGER NOT NULL,
    FOREIGN KEY (platform, sid) REFERENCES platform_accounts(platform, sid)
);
CREATE INDEX platform_tokens_by_account ON platform_tokens (platform, sid, issued);
CREATE TABLE modifiers (
    uid INTEGER NOT NULL REFERENCES accounts(uid),
    resource TEXT NOT NULL,
    type TEXT NOT NULL,
    end_time INTEGER NOT NULL,
    PRIMARY KEY (uid, resource, type)
);
CREATE TABLE novel_progress (
    uid INTEGER NOT NULL REFERENCES accounts(uid),
    novel TEXT NOT NULL,
    chapter INTEGER NOT NULL,
    is_started INTEGER NOT NULL DEFAULT 0,
    is_complete INTEGER NOT NULL DEFAULT 0,
    is_readed INTEGER NOT NULL DEFAULT 0,
    save_version INTEGER NOT NULL,
    carried_vars TEXT NOT NULL DEFAULT '{}',
    last_read INTEGER NOT NULL DEFAULT 0,
    last_write_from INTEGER NOT NULL DEFAULT -1,
    last_write_hash TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (uid, novel)
);
CREATE TABLE chapter_progress (
    uid INTEGER NOT NULL REFERENCES accounts(uid),
    novel TEXT NOT NULL,
    chapter INTEGER NOT NULL,
    page INTEGER NOT NULL DEFAULT 0,
    vars TEXT NOT NULL DEFAULT '{}',
    read_time INTEGER NOT NULL DEFAULT 0,
    load_time INTEGER NOT NULL DEFAULT 0,
    opened INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (uid, novel, chapter)
);
CREATE TABLE completions (
    uid INTEGER NOT NULL REFERENCES accounts(uid),
    novel TEXT NOT NULL,
    chapter INTEGER NOT NULL,
    at INTEGER NOT NULL,
    PRIMARY KEY (uid, novel, chapter)
);
CREATE TABLE bought_variants (
    uid INTEGER NOT NULL REFERENCES accounts(uid),
    novel TEXT NOT NULL,
    price_key TEXT NOT NULL,
    page INTEGER NOT NULL,
    type TEXT NOT NULL,
    price INTEGER NOT NULL,
    at INTEGER NOT NULL,
    PRIMARY KEY (uid, novel, price_key)
);
CREATE TABLE daily_rewards (
    uid INTEGER PRIMARY KEY REFERENCES accounts(uid),
    day INTEGER NOT NULL,
    last_claim_day INTEGER NOT NULL
);
CREATE TABLE promo_activations (
    uid INTEGER NOT NULL REFERENCES accounts(uid),
    code TEXT NOT NULL,
    type TEXT NOT NULL,
    at INTEGER NOT NULL,
    PRIMARY KEY (uid, code)
);
CREATE TABLE ad_views (
    uid INTEGER NOT NULL REFERENCES accounts(uid),
    placement TEXT NOT NULL,
    used INTEGER NOT NULL,
    period_start INTEGER NOT NULL,
    last_view INTEGER NOT NULL,
    PRIMARY KEY (uid, placement)
);
CREATE TABLE error_reports (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    at INTEGER NOT NULL,
    type TEXT NOT NULL,
    message TEXT NOT NULL,
    trace TEXT NOT NULL,
    parameters TEXT NOT NULL
);
CREATE TABLE tester_saves (
    uid INTEGER NOT NULL REFERENCES accounts(uid),
    novel TEXT NOT NULL,
    name TEXT NOT NULL,
    chapter INTEGER NOT NULL,
    page INTEGER NOT NULL,
    snapshot TEXT NOT NULL,
    paths TEXT NOT NULL,
    created INTEGER NOT NULL,
    PRIMARY KEY (uid, novel, name)
);
)sql",
};

// Adding a step means raising SCHEMA_VERSION with it. If the version were higher than the number
// of steps, the loop in PrepareDatabase would read past the array; if it were lower, the last step
// would never run.
static_assert(std::size(STEPS) == SCHEMA_VERSION);

int UserVersion(Database& db) {
    Statement query = db.Prepare("PRAGMA user_version");
    query.Step();
    return static_cast<int>(query.Int(0));
}

}  // namespace

// A database already at SCHEMA_VERSION passes through without running a step, so this can be
// called at each start.
void PrepareDatabase(Database& db) {
    db.ExecuteScript("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; "
                     "PRAGMA foreign_keys = ON;");
    const int version = UserVersion(db);
    // A newer schema is refused because this code knows neither its tables nor a way back; there
    // are only steps upwards.
    if (version > SCHEMA_VERSION) {
        throw DatabaseError("The database was made by a newer server (schema " +
                            std::to_string(version) + ", this server knows " +
                            std::to_string(SCHEMA_VERSION) + ")");
    }
    // STEPS[step] leads from version step to step + 1. A new database has version 0, so it runs
    // STEPS[0] and is then marked 1.
    for (int step = version; step < SCHEMA_VERSION; ++step) {
        // Each step has its own transaction, so when a later one fails, the earlier ones are kept
        // and the next start goes on from there. The number is stored in the database and is
        // committed together with the tables it stands for.
        Transaction transaction(db);
        db.ExecuteScript(STEPS[step]);
        // PRAGMA takes no bound parameters; the number is ours, never a client's.
        db.ExecuteScript(("PRAGMA user_version = " + std::to_string(step + 1)).c_str());
        transaction.Commit();
    }
}

}  // namespace folio::GameServer

#pragma once
// The server database: WAL journal, foreign keys, and a schema versioned with user_version so
// that a newer server upgrades an older file step by step and refuses a file from the future.

#include "gameserver/sqlite_db.h"

namespace folio::GameServer {

constexpr int SCHEMA_VERSION = 1;

// Sets the connection up and brings the schema to SCHEMA_VERSION; throws DatabaseError.
void PrepareDatabase(Database& db);

}  // namespace folio::GameServer

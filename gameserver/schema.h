#pragma once
// The server database's schema, versioned in the database itself so that a newer server
// upgrades an older database step by step and refuses one from the future.

#include "gameserver/database.h"

namespace folio::GameServer {

constexpr int SCHEMA_VERSION = 1;

// Brings the schema to SCHEMA_VERSION in one transaction; throws DatabaseError.
void PrepareDatabase(Database& db);
// The schema version the database holds, read without changing anything; throws
// DatabaseError when it is newer than this server's.
int CheckSchema(Database& db);

}  // namespace folio::GameServer

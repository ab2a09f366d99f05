#pragma once
// The PostgreSQL back end on libpq: a pool of connections, each with its statements prepared
// on first use. Transactions run at READ COMMITTED; a request holds its account's lock (an
// advisory lock kept to the end of the transaction) before it reads what it will write, so
// servers in several processes on one database take turns on an account instead of
// overwriting each other, and each statement after the lock sees what the previous holder
// committed.

#include <memory>
#include <string>

#include "gameserver/database.h"

namespace folio::GameServer {

// Connects once at once (so a database that cannot be reached is reported at start);
// throws DatabaseError without the password in its message.
std::unique_ptr<Storage> OpenPostgresStorage(const std::string& location, int maxConnections);

}  // namespace folio::GameServer

#pragma once
// The SQLite back end: one connection in WAL mode, shared by the requests of one process one
// at a time (BEGIN IMMEDIATE also orders writers of other processes on the same file).

#include <memory>
#include <string>

#include "gameserver/database.h"

namespace folio::GameServer {

// Opens (creating when missing) the file; ":memory:" is accepted for tools.
std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path);

}  // namespace folio::GameServer

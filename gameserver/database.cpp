#include "gameserver/database.h"

#include "core/log.h"
#include "gameserver/postgres_db.h"
#include "gameserver/sqlite_db.h"

namespace folio::GameServer {

Transaction::Transaction(Database& db) : db_(db) {
    db_.Begin();
}

Transaction::~Transaction() {
    if (!done_) {
        try {
            db_.Rollback();
        } catch (const DatabaseError& e) {
            Log::Error(e.what());
        }
    }
}

void Transaction::Commit() {
    db_.Commit();
    done_ = true;
}

bool IsPostgresLocation(std::string_view location) {
    for (const std::string_view prefix :
         {"postgresql://", "postgres://", "host=", "dbname=", "user=", "port="}) {
        if (location.substr(0, prefix.size()) == prefix) {
            return true;
        }
    }
    return false;
}

std::string RedactLocation(std::string_view location) {
    std::string text(location);
    // "scheme://user:password@host": the password is what lies between the first ':' of
    // the part before '@' and the '@'.
    if (const size_t scheme = text.find("://"); scheme != std::string::npos) {
        const size_t start = scheme + 3;
        const size_t at = text.find('@', start);
        const size_t slash = text.find('/', start);
        if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
            const size_t colon = text.find(':', start);
            if (colon != std::string::npos && colon < at) {
                text.replace(colon + 1, at - colon - 1, "***");
            }
        }
    }
    // "password=..." as a URL query parameter or a key-value pair, up to '&', space or end
    // (a quoted key-value value up to its closing quote).
    for (size_t key = text.find("password="); key != std::string::npos;
         key = text.find("password=", key + 1)) {
        const size_t start = key + 9;
        size_t end = start;
        if (end < text.size() && text[end] == '\'') {
            end = text.find('\'', end + 1);
            end = end == std::string::npos ? text.size() : end + 1;
        } else {
            while (end < text.size() && text[end] != '&' && text[end] != ' ') {
                ++end;
            }
        }
        text.replace(start, end - start, "***");
    }
    return text;
}

std::unique_ptr<Storage> OpenStorage(const StorageOptions& options) {
    if (IsPostgresLocation(options.location)) {
        return OpenPostgresStorage(options.location, options.maxConnections);
    }
    return OpenSqliteStorage(options.location);
}

}  // namespace folio::GameServer

#pragma once
// IKeyValueStore on one SQLite file. Every Set is its own transaction, written ahead to the
// log and synced before it returns (WAL with full sync), so a crash or power loss keeps
// every completed Set. The file and its side files are owner-only.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/storage/key_value_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace folio::Platform {

struct AppDirectories;

class SqliteKeyValueStore final : public IKeyValueStore {
public:
    static constexpr std::string_view FILE_NAME = "settings.db";

    // Opens or creates the database. A file that is not a readable database is moved aside
    // (to "<name>.broken") and a new one is started, so damaged settings never stop the
    // application from starting. Raises StorageError when no database can be opened.
    explicit SqliteKeyValueStore(const std::filesystem::path& file);
    ~SqliteKeyValueStore() override;
    SqliteKeyValueStore(const SqliteKeyValueStore&) = delete;
    SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

    // The settings database of the application: creates the folders, opens
    // "<settings>/settings.db".
    static std::unique_ptr<SqliteKeyValueStore> OpenSettings(const AppDirectories& directories);

    int32_t GetInt(std::string_view key, int32_t defaultValue) override;
    void SetInt(std::string_view key, int32_t value) override;
    std::optional<std::string> GetString(std::string_view key) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) override;
    void DeleteKey(std::string_view key) override;
    using IKeyValueStore::GetString;

    const std::filesystem::path& path() const { return path_; }

private:
    struct Statement;
    bool TryOpen(std::string& error);
    void Close();
    Statement Prepare(sqlite3_stmt*& cached, const char* sql);
    [[noreturn]] void Fail(std::string_view what);

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
};

}  // namespace folio::Platform

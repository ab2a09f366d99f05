/*
 * Tests the SQLite settings store on real files: defaults and types, persistence across reopening
 * and a process that ends abruptly, recovery from a damaged file, and permissions. Each test gets
 * its own temporary folder through the fixture, and those that check persistence open a second
 * store on the same path. Log listeners catch what the store reports, both to count errors and to
 * search for leaked values.
 */
#include "platform/storage/sqlite_key_value_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "core/log.h"
#include "platform/storage/app_directories.h"
#include "platform/storage/storage_error.h"
#include "tests/platform/storage/temp_dir.h"

namespace folio::testing {
namespace {

using Platform::SqliteKeyValueStore;

// A failed stat is reported as a test failure and gives 0, since info starts zeroed.
mode_t Permissions(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

class SqliteStoreTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return dir.path() / "settings.db"; }
    TempDir dir;
};

TEST_F(SqliteStoreTest, MissingKeysGiveTheDefaults) {
    SqliteKeyValueStore store(File());
    EXPECT_EQ(store.GetInt("uid", 0), 0);
    EXPECT_EQ(store.GetInt("MusicEnabled", 1), 1);
    EXPECT_EQ(store.GetString("token"), std::nullopt);
    EXPECT_EQ(store.GetString("auth", "custom"), "custom");
    // Reading with a default must not create the key.
    EXPECT_FALSE(store.HasKey("auth"));
}

TEST_F(SqliteStoreTest, ValuesKeepTheirTypeAndTheLastWriteWins) {
    SqliteKeyValueStore store(File());
    store.SetInt("uid", 57);
    store.SetInt("uid", -3);
    store.SetString("auth", "google");
    store.SetString("empty", "");
    store.SetInt("max", std::numeric_limits<int32_t>::max());
    EXPECT_EQ(store.GetInt("uid", 0), -3);
    EXPECT_EQ(store.GetInt("max", 0), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(store.GetString("auth"), "google");
    EXPECT_EQ(store.GetString("empty"), "");
    // Read as the other type, a value gives the default.
    EXPECT_EQ(store.GetInt("auth", 9), 9);
    EXPECT_EQ(store.GetString("uid"), std::nullopt);
    // A string key that looks like SQL is only a key.
    store.SetString("x'); DROP TABLE settings; --", "v");
    EXPECT_EQ(store.GetString("x'); DROP TABLE settings; --"), "v");
    EXPECT_EQ(store.GetInt("uid", 0), -3);
    store.DeleteKey("uid");
    EXPECT_FALSE(store.HasKey("uid"));
    EXPECT_TRUE(store.HasKey("auth"));
}

TEST_F(SqliteStoreTest, TextWithZeroBytesAndUnicodeRoundTrips) {
    // The explicit length 3 is needed: without it the string would end at the zero byte and hold
    // only "a".
    const std::string text = std::string("a\0b", 3) + "Привет";
    {
        SqliteKeyValueStore store(File());
        store.SetString("k", text);
    }
    // The first store was closed by its scope, so this value can only come from the file.
    SqliteKeyValueStore reopened(File());
    EXPECT_EQ(reopened.GetString("k"), text);
}

// A process that ends without closing the database (a crash) keeps what it wrote.
TEST_F(SqliteStoreTest, WritesSurviveAProcessThatDiesWithoutClosing) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Created with new and never deleted, so no destructor closes the database before the
        // child exits.
        auto* store = new SqliteKeyValueStore(File());
        store->SetString("token", "secret");
        store->SetInt("uid", 57);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal fails here, before the stored values are compared.
    ASSERT_TRUE(WIFEXITED(status));
    SqliteKeyValueStore store(File());
    EXPECT_EQ(store.GetString("token"), "secret");
    EXPECT_EQ(store.GetInt("uid", 0), 57);
}

TEST_F(SqliteStoreTest, AFileThatIsNotADatabaseIsMovedAsideAndTheStoreStartsEmpty) {
    // 8192 bytes of "x" lack the SQLite header, so the file cannot be read as a database.
    std::ofstream(File(), std::ios::binary) << std::string(8192, 'x');
    std::vector<std::string> errors;
    // Listening starts before the store is opened, because the damaged file is discovered after
    // that point.
    ScopedLogListener listener([&errors](LogLevel level, std::string_view message) {
        if (level == LogLevel::Error) {
            errors.emplace_back(message);
        }
    });
    SqliteKeyValueStore store(File());
    EXPECT_EQ(store.GetInt("uid", 0), 0);
    store.SetInt("uid", 5);
    EXPECT_EQ(store.GetInt("uid", 0), 5);
    std::filesystem::path broken = File();
    broken += ".broken";
    // The damaged file is kept under a new name, settings.db.broken, instead of being deleted.
    EXPECT_TRUE(std::filesystem::exists(broken));
    ASSERT_EQ(errors.size(), 1u);
}

TEST_F(SqliteStoreTest, TheSettingsFolderAndFileAreOwnerOnlyAndValuesAreNeverLogged) {
    std::vector<std::string> lines;
    // Registered before the store opens, so the lines from opening are searched as well as those
    // from the write.
    ScopedLogListener listener(
        [&lines](LogLevel, std::string_view message) { lines.emplace_back(message); });
    Platform::AppDirectories directories{dir.path() / "data", dir.path() / "cache"};
    auto store = SqliteKeyValueStore::OpenSettings(directories);
    store->SetString("token", "do-not-show-me");
    EXPECT_EQ(store->path(), directories.settings() / "settings.db");
    // OpenSettings has to create the data, settings and cache folders itself, as none of them
    // exist yet.
    EXPECT_EQ(Permissions(directories.data), 0700u);
    EXPECT_EQ(Permissions(directories.settings()), 0700u);
    EXPECT_EQ(Permissions(directories.cache), 0700u);
    EXPECT_EQ(Permissions(store->path()), 0600u);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("do-not-show-me"), std::string::npos) << line;
    }
}

TEST_F(SqliteStoreTest, AFolderInPlaceOfTheFileIsAnError) {
    std::filesystem::create_directories(File() / "inner");
    // A non-empty folder already sits at the .broken name, so the folder at the database path
    // cannot be moved onto it. With recovery blocked as well, the constructor has to throw.
    std::filesystem::create_directories(File().string() + ".broken/taken");
    EXPECT_THROW(SqliteKeyValueStore store(File()), Platform::StorageError);
}

}  // namespace
}  // namespace folio::testing

/*
 * Checks where the data and cache folders are placed and how private folders are created.
 * Resolution takes its environment through a reader function, so those tests use a map and never
 * touch the real variables. The folder tests work on the real file system inside a temporary
 * directory and read the permission bits back with stat.
 */
#include "platform/storage/app_directories.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>

#include "platform/storage/storage_error.h"
#include "tests/platform/storage/temp_dir.h"

namespace folio::testing {
namespace {

using Platform::AppDirectories;
using Platform::DirectoryOverrides;
using Platform::ResolveAppDirectories;

using Environment = std::map<std::string, std::string>;

// The lambda holds its own copy of the map, so the reader stays valid after the argument is gone.
// An unset name gives nullopt, which differs from a name set to an empty string.
Platform::EnvironmentReader Reader(const Environment& environment) {
    return [environment](std::string_view name) -> std::optional<std::string> {
        auto value = environment.find(std::string(name));
        if (value == environment.end()) {
            return std::nullopt;
        }
        return value->second;
    };
}

struct ResolveCase {
    const char* name;
    Environment environment;
    DirectoryOverrides overrides;
    const char* data;
    const char* cache;
};

TEST(AppDirectoriesTest, FlagsWinOverTheEnvironmentWhichWinsOverXdgAndHome) {
    // Paths from XDG or HOME get "folio" appended, while the FOLIO_ variables and the flags are
    // used as given. An empty or relative XDG value counts as unset, so "rel" falls back to
    // /home/a/.local/share/folio. The last row has no HOME, showing that the flags are enough
    // without it.
    const ResolveCase cases[] = {
        {"home only",
         {{"HOME", "/home/a"}},
         {},
         "/home/a/.local/share/folio",
         "/home/a/.cache/folio"},
        {"xdg",
         {{"HOME", "/home/a"}, {"XDG_DATA_HOME", "/x/data"}, {"XDG_CACHE_HOME", "/x/cache"}},
         {},
         "/x/data/folio",
         "/x/cache/folio"},
        {"relative xdg is ignored",
         {{"HOME", "/home/a"}, {"XDG_DATA_HOME", "rel"}, {"XDG_CACHE_HOME", ""}},
         {},
         "/home/a/.local/share/folio",
         "/home/a/.cache/folio"},
        {"environment overrides",
         {{"HOME", "/home/a"},
          {"XDG_DATA_HOME", "/x"},
          {"FOLIO_DATA_DIR", "/d"},
          {"FOLIO_CACHE_DIR", "/c"}},
         {},
         "/d",
         "/c"},
        {"flags",
         {{"FOLIO_DATA_DIR", "/d"}, {"FOLIO_CACHE_DIR", "/c"}},
         {std::filesystem::path("/flag/d"), std::filesystem::path("/flag/c")},
         "/flag/d",
         "/flag/c"},
    };
    for (const ResolveCase& c : cases) {
        const AppDirectories directories =
            ResolveAppDirectories(c.overrides, Reader(c.environment));
        EXPECT_EQ(directories.data, c.data) << c.name;
        EXPECT_EQ(directories.cache, c.cache) << c.name;
        EXPECT_EQ(directories.settings(), std::filesystem::path(c.data) / "settings") << c.name;
    }
}

TEST(AppDirectoriesTest, NoHomeAndNothingSetIsAnError) {
    EXPECT_THROW(ResolveAppDirectories({}, Reader({})), Platform::StorageError);
}

TEST(AppDirectoriesTest, PrivateFoldersAreMadeAndTightenedButExistingParentsKeepTheirMode) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const auto leaf = dir.path() / "a" / "b";
    // Both "a" and "b" are missing, so one call has to create two levels, each with mode 0700.
    Platform::EnsurePrivateDirectory(leaf);
    struct stat info {};
    ASSERT_EQ(::stat(leaf.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((dir.path() / "a").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(dir.path().c_str(), &info), 0);
    // The parent existed before the call, so its 0755 must survive.
    EXPECT_EQ(info.st_mode & 0777, 0755u);

    ::chmod(leaf.c_str(), 0777);
    // This time the folder exists with mode 0777, and the call has to tighten it.
    Platform::EnsurePrivateDirectory(leaf);
    ASSERT_EQ(::stat(leaf.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(AppDirectoriesTest, AFileOrALinkInPlaceOfTheFolderIsAnError) {
    TempDir dir;
    std::ofstream(dir.path() / "file") << "x";
    EXPECT_THROW(Platform::EnsurePrivateDirectory(dir.path() / "file"), Platform::StorageError);
    std::filesystem::create_directory(dir.path() / "real");
    std::filesystem::create_directory_symlink(dir.path() / "real", dir.path() / "link");
    // The link leads to a real directory, yet it is refused: the path itself must be the folder.
    EXPECT_THROW(Platform::EnsurePrivateDirectory(dir.path() / "link"), Platform::StorageError);
}

}  // namespace
}  // namespace folio::testing

// The file watchers, kernel notifications and polling alike, on real files: what counts as a
// change of a watched file, what does not, and that a change is reported once.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/file_watcher.h"
#include "platform/files/inotify_file_watcher.h"
#include "tests/platform/storage/temp_dir.h"

namespace folio::testing {
namespace {

namespace fs = std::filesystem;
using Platform::FileWatchKind;

void Write(const fs::path& path, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text has left the
    // stream's buffer before the function returns. An existing file is truncated first.
    std::ofstream(path, std::ios::binary) << text;
}

// One action on the folder, and whether a watcher of chapter.csv and aliases.txt must report it.
struct Case {
    const char* name;
    std::function<void(const fs::path& folder)> act;
    bool changed;
};

// The rewritten text is longer than the initial one, so the size differs even if both writes get
// the same timestamp. The last case touches the same folder under another name, which a watcher of
// the whole folder has to filter out.
const Case CASES[] = {
    {"Rewritten",
     [](const fs::path& f) { Write(f / "chapter.csv", "1,,T,,,,,,,,,,,,,Longer text,\n"); }, true},
    {"ReplacedByRename",
     [](const fs::path& f) {
         // The temporary name is not watched; the change is the rename, which puts a different
         // file under the watched name. A watch tied to the old file instead of its name would
         // lose track here.
         Write(f / "chapter.csv.tmp", "replaced by the editor\n");
         fs::rename(f / "chapter.csv.tmp", f / "chapter.csv");
     },
     true},
    {"Removed", [](const fs::path& f) { fs::remove(f / "chapter.csv"); }, true},
    {"MissingOneCreated", [](const fs::path& f) { Write(f / "aliases.txt", "name = Mara\n"); },
     true},
    {"OtherFileInTheFolder", [](const fs::path& f) { Write(f / "notes.txt", "not watched\n"); },
     false},
};

class FileWatcherTest : public ::testing::TestWithParam<FileWatchKind> {
protected:
    FileWatcherTest() { Write(dir.path() / "chapter.csv", "1,,T,,,,,,,,,,,,,Text,\n"); }
    std::unique_ptr<Platform::IFileWatcher> Watch() {
        // aliases.txt does not exist when the fixture is set up: a watched path may be missing and
        // still be watched for its creation.
        return Platform::CreateFileWatcher({dir.path() / "chapter.csv", dir.path() / "aliases.txt"},
                                           GetParam());
    }
    TempDir dir{"folio-watch-test-"};
};

TEST_P(FileWatcherTest, ReportsChangesOfWatchedFilesOnce) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        // Each case needs the same starting state, since an earlier one may have removed
        // chapter.csv or created aliases.txt. This happens before the watcher is made, so the
        // preparation must not count as a change, which the first check confirms. Removing a file
        // that is not there is no error.
        Write(dir.path() / "chapter.csv", "1,,T,,,,,,,,,,,,,Text,\n");
        fs::remove(dir.path() / "aliases.txt");
        auto watcher = Watch();
        EXPECT_FALSE(watcher->TakeChanges());
        c.act(dir.path());
        EXPECT_EQ(watcher->TakeChanges(), c.changed);
        EXPECT_FALSE(watcher->TakeChanges()) << "a change is reported once";
    }
}

// Covers two edits of one file and one of another: a single look takes all of them, leaving
// nothing for the next.
TEST_P(FileWatcherTest, SeveralChangesBetweenTwoLooksReadAsOne) {
    auto watcher = Watch();
    Write(dir.path() / "chapter.csv", "first edit\n");
    Write(dir.path() / "aliases.txt", "second edit\n");
    Write(dir.path() / "chapter.csv", "third, longer edit\n");
    EXPECT_TRUE(watcher->TakeChanges());
    EXPECT_FALSE(watcher->TakeChanges());
}

// Runs every FileWatcherTest once per kind. The last argument turns the kind into a readable
// ending for the test name.
INSTANTIATE_TEST_SUITE_P(Kinds, FileWatcherTest,
                         ::testing::Values(FileWatchKind::Automatic, FileWatchKind::Polling),
                         [](const auto& param) {
                             return param.param == FileWatchKind::Automatic ? "Notifications"
                                                                            : "Polling";
                         });

TEST(FileWatcherChoice, UsesKernelNotificationsWhereAvailable) {
    TempDir dir{"folio-watch-test-"};
    // With the kind left out, the factory picks the kernel notifications itself.
    auto automatic = Platform::CreateFileWatcher({dir.path() / "chapter.csv"});
    EXPECT_NE(dynamic_cast<Platform::InotifyFileWatcher*>(automatic.get()), nullptr);
    auto polling =
        Platform::CreateFileWatcher({dir.path() / "chapter.csv"}, FileWatchKind::Polling);
    EXPECT_EQ(dynamic_cast<Platform::InotifyFileWatcher*>(polling.get()), nullptr);
}

// The folder is missing when the watcher is made, so there is nothing for inotify to attach to.
// The watcher must still come back usable, and notice the file once both the folder and the file
// exist.
TEST(FileWatcherChoice, AFolderThatCannotBeWatchedFallsBackToPolling) {
    TempDir dir{"folio-watch-test-"};
    auto watcher = Platform::CreateFileWatcher({dir.path() / "no-such-folder" / "chapter.csv"});
    EXPECT_EQ(dynamic_cast<Platform::InotifyFileWatcher*>(watcher.get()), nullptr);
    fs::create_directories(dir.path() / "no-such-folder");
    Write(dir.path() / "no-such-folder" / "chapter.csv", "now it exists\n");
    EXPECT_TRUE(watcher->TakeChanges());
}

}  // namespace
}  // namespace folio::testing

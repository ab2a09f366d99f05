/*
 * Checks the page record that TesterStorage keeps for each novel in a JSON file of its own, in the
 * `tests` folder below the path it is given. The tests look at the answers of the storage and at
 * the text or time of the file itself. A second storage object on the same folder plays the part
 * of a later run, so what it returns must have come from disk and not from memory.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tester/tester_storage.h"
#include "tests/platform/storage/temp_dir.h"
#include "tests/support/file_text.h"
#include "tests/support/log_capture.h"

namespace folio {
namespace {

class TesterStorageTest : public ::testing::Test {
protected:
    // Declared before `storage`, which takes its path while being built; in the reverse order of
    // destruction the folder also outlasts the storage.
    testing::TempDir data;
    Tests::TesterStorage storage{data.path()};
    std::filesystem::path file() const { return data.path() / "tests" / "harbor-light-data.json"; }
};

TEST_F(TesterStorageTest, RecordsEachPageOnceAndWritesOnlyForANewOne) {
    storage.AddChapterPage("harbor-light", 2, 3);
    const std::string afterFirst = testing::ReadFileText(file());
    // Moved back an hour, so that a rewrite would show even where file times are coarse. The time
    // is then read back, as the file system may round what was set.
    std::filesystem::last_write_time(file(), std::filesystem::last_write_time(file()) - std::chrono::hours(1));
    const auto stamped = std::filesystem::last_write_time(file());
    storage.AddChapterPage("harbor-light", 2, 3);
    EXPECT_EQ(std::filesystem::last_write_time(file()), stamped) << "a known page is not written";
    storage.AddChapterPage("harbor-light", 2, 5);
    EXPECT_EQ(afterFirst, R"({"saves":{},"chaptersPath":{"2":[3]}})");
    EXPECT_EQ(testing::ReadFileText(file()), R"({"saves":{},"chaptersPath":{"2":[3,5]}})");

    // Another run reads it back.
    Tests::TesterStorage again(data.path());
    EXPECT_EQ(again.GetPathsJSON("harbor-light"), Json::parse(R"({"2":[3,5]})"));
}

TEST_F(TesterStorageTest, PathTextAndClearingFollowChapterOrder) {
    // Pairs of chapter and page, out of order on purpose. Chapters sort as numbers, since as text
    // "10" would come before "2", and the pages 9 and 1 of chapter 2 come out as "1, 9".
    for (auto [chapter, page] : std::vector<std::pair<int32_t, int32_t>>{{10, 4}, {2, 9}, {2, 1}, {1, 1}, {3, 1}, {5, 2}}) {
        storage.AddChapterPage("harbor-light", chapter, page);
    }
    EXPECT_EQ(storage.PathText("harbor-light"), "1: 1\n2: 1, 9\n3: 1\n5: 2\n10: 4");
    // Chapter 3 goes together with chapter 2, while 1 and also 5 and 10, which lie beyond the
    // missing 4, stay.
    storage.ClearChapterPath("harbor-light", 2);
    EXPECT_EQ(storage.PathText("harbor-light"), "1: 1\n5: 2\n10: 4");
    storage.ClearNovelPaths("harbor-light");
    EXPECT_EQ(storage.PathText("harbor-light"), "");
    // A new storage finds no chapters either, so the clearing reached the file.
    EXPECT_EQ(Tests::TesterStorage(data.path()).GetPathsJSON("harbor-light"), Json::object());
}

TEST_F(TesterStorageTest, DamagedFilesGiveAnEmptyRecordAndAreKeptAside) {
    // The last three are valid JSON of the wrong shape, so parsing alone does not catch them.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"not JSON", "{chaptersPath"},
        {"a chapter that is not a number", R"({"chaptersPath":{"two":[1]}})"},
        {"a page that is not a number", R"({"chaptersPath":{"2":["1"]}})"},
        {"not an object", "[]"},
    };
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        // An ofstream does not create folders, and without this one the write below would fail
        // silently.
        std::filesystem::create_directories(file().parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // `fresh` reads it.
        std::ofstream(file()) << text;
        testing::LogCapture log;
        // A new storage for each case, so no record held in memory from the case before hides the
        // damaged file.
        Tests::TesterStorage fresh(data.path());
        EXPECT_TRUE(fresh.GetChaptersPath("harbor-light").empty());
        EXPECT_EQ(testing::ReadFileText(std::filesystem::path(file()) += ".broken"), text);
        EXPECT_FALSE(log.Lines().empty());
        // Recording goes on in a new file; the next case overwrites it.
        fresh.AddChapterPage("harbor-light", 1, 1);
        EXPECT_EQ(testing::ReadFileText(file()), R"({"saves":{},"chaptersPath":{"1":[1]}})");
    }
}

TEST_F(TesterStorageTest, SavesAreWrittenBackAsReadAndABadRestoreChangesNothing) {
    std::filesystem::create_directories(file().parent_path());
    // Page order 4, 2 and the extra "note" field show whether a save is passed through untouched,
    // unlike the chapter pages, which are sorted.
    const std::string saves = R"({"before storm":{"chaptersPath":{"1":[4,2]},"note":"kept"}})";
    std::ofstream(file()) << R"({"saves":)" << saves << R"(,"chaptersPath":{"1":[1]}})";
    // `storage` was built before the file was written, so the file is read on request and not in
    // the constructor.
    EXPECT_EQ(storage.GetSaveData("harbor-light").saves.at("before storm").chaptersPath.at(1),
              (std::vector<int32_t>{4, 2}));
    // The new page forces the whole file to be written again, saves included.
    storage.AddChapterPage("harbor-light", 1, 2);
    EXPECT_EQ(Json::parse(testing::ReadFileText(file()))["saves"], Json::parse(saves));

    testing::LogCapture log;
    // Chapter "1" is valid but "x" is not a number. The restore is refused as a whole, so the
    // record keeps [1, 2] and does not become [1].
    EXPECT_FALSE(storage.SetPathsJSON("harbor-light", Json::parse(R"({"1":[1],"x":[2]})")));
    EXPECT_EQ(storage.GetPathsJSON("harbor-light"), Json::parse(R"({"1":[1,2]})"));
    EXPECT_EQ(log.Errors().size(), 1u);
    // A valid restore replaces the record: chapter 1 is gone and the pages 7, 5 are stored as 5,
    // 7.
    EXPECT_TRUE(storage.SetPathsJSON("harbor-light", Json::parse(R"({"3":[7,5]})")));
    EXPECT_EQ(Tests::TesterStorage(data.path()).GetPathsJSON("harbor-light"), Json::parse(R"({"3":[5,7]})"));
}

TEST_F(TesterStorageTest, NovelKeysCannotLeaveTheTestsFolder) {
    // A slash becomes %2F anywhere, a dot becomes %2E only at the start of the key. So ".." gives
    // "%2E.", while the dot in "v1.2_night" stays.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"harbor-light", "harbor-light-data.json"},
        {"v1.2_night", "v1.2_night-data.json"},
        {"../../etc/passwd", "%2E.%2F..%2Fetc%2Fpasswd-data.json"},
        {"..", "%2E.-data.json"},
        {".hidden", "%2Ehidden-data.json"},
        {"a/b", "a%2Fb-data.json"},
        {"", "-data.json"},
    };
    for (const auto& [key, name] : names) {
        SCOPED_TRACE(key);
        EXPECT_EQ(storage.FilePath(key), data.path() / "tests" / name);
    }
    // Unescaped, this key would put the file one level above `tests`, which is the second path
    // checked below.
    storage.AddChapterPage("../escape", 1, 1);
    EXPECT_TRUE(std::filesystem::exists(data.path() / "tests" / "%2E.%2Fescape-data.json"));
    EXPECT_FALSE(std::filesystem::exists(data.path() / "escape-data.json"));
}

}  // namespace
}  // namespace folio

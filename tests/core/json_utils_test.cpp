/*
 * Checks how JSONUtils turns C++ values into JSON nodes and how it loads and saves JSON files. The
 * conversion test compares dumped text, so key order and spacing count as well. The file tests
 * share a fixture with a scratch directory that exists only for the length of one test.
 */
#include "core/json_utils.h"

#include "core/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <variant>
#include <vector>

namespace folio {
namespace {

TEST(JSONUtils, ValueToNodeByKind) {
    using Value = std::variant<int32_t, std::string>;
    // The alternative held by the variant decides the JSON kind, not the look of the text: "12" as
    // a string stays quoted while 12 does not.
    std::map<std::string, Value> vars{{"gold", 12}, {"name", "Ann"}, {"digits", "12"}};
    EXPECT_EQ(JSONUtils::ValueToNode(vars).dump(), R"({"digits":"12","gold":12,"name":"Ann"})");
    EXPECT_EQ(JSONUtils::ValueToNode(std::map<std::string, Value>{}).dump(), "{}");

    // The key type decides what an empty optional becomes: under a text key the entry vanishes,
    // under an integer key it stays.
    std::map<std::string, std::optional<int>> textKeys{{"a", 1}, {"b", std::nullopt}};
    EXPECT_EQ(JSONUtils::ValueToNode(textKeys).dump(), R"({"a":1})");  // none is left out
    std::map<int, std::optional<int>> intKeys{{1, 5}, {2, std::nullopt}};
    EXPECT_EQ(JSONUtils::ValueToNode(intKeys).dump(), R"({"1":5,"2":null})");  // none is null

    EXPECT_EQ(JSONUtils::ValueToNode(std::vector<int>{1, 2}).dump(), "[1,2]");
    EXPECT_EQ(JSONUtils::ValueToNode(std::string("[1]")).dump(),
              R"("[1]")");  // text never an array
    EXPECT_EQ(JSONUtils::ValueToNode(std::optional<std::vector<int>>()).dump(), "null");
    EXPECT_EQ(JSONUtils::ValueToNode(true).dump(), "true");
    EXPECT_EQ(JSONUtils::ValueToNode(1.5f).dump(), "1.5");
    // The cast gives the null pointer a C string type, so this checks that a null text becomes
    // null instead of being read.
    EXPECT_EQ(JSONUtils::ValueToNode(static_cast<const char*>(nullptr)).dump(), "null");
    EXPECT_EQ(JSONUtils::ValueToNode(std::nullopt).dump(), "null");
}

class JSONFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's directory.
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("json_utils_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }
    std::filesystem::path dir_;
};

TEST_F(JSONFiles, TryLoadJSON) {
    std::ofstream(Path("null.json")) << "null";
    std::ofstream(Path("bad.json")) << "{\"a\":";
    std::ofstream(Path("ok.json")) << R"({"a": [1, 2]})";
    EXPECT_FALSE(JSONUtils::TryLoadJSON(Path("null.json"), false).has_value());
    // The flag only decides whether a document that is just null counts as a result; broken or
    // absent files give none even when it is set.
    ASSERT_TRUE(JSONUtils::TryLoadJSON(Path("null.json"), true).has_value());
    EXPECT_FALSE(JSONUtils::TryLoadJSON(Path("bad.json"), true).has_value());
    EXPECT_FALSE(JSONUtils::TryLoadJSON(Path("missing.json"), true).has_value());
    EXPECT_EQ(JSONUtils::TryLoadJSON(Path("ok.json"), false)->dump(), R"({"a":[1,2]})");
}

TEST_F(JSONFiles, SaveJSONReplacesTheFileAndLeavesNoTemporaryBehind) {
    const std::string path = Path("save.json");
    std::ofstream(path) << "old content that is longer than the new one";
    // Owner-only access is narrower than what a new file usually gets, so the check below shows
    // that the replacement keeps the old mode.
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    JSONUtils::SaveJSON(path, Json::parse(R"({"b": 1})"));
    EXPECT_EQ(JSONUtils::TryLoadJSON(path, false)->dump(), R"({"b":1})");
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_)) {
        ++files;
    }
    EXPECT_EQ(files, 1u);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The parent directory does not exist, and the save must report that by throwing.
    EXPECT_THROW(JSONUtils::SaveJSON(Path("no-such-dir/x.json"), Json::object()), FileWriteError);
}

}  // namespace
}  // namespace folio

/*
 * Checks the analytics sink through the files it leaves on disk, reading them back as one JSON
 * value per line. Events go in directly or through a tracker that writes to the same sink, and the
 * tests look at their content, file permissions and order. Further tests write from many threads
 * until the file rotates, and ask for the dependency status, which has to arrive from another
 * thread. Each test works in its own temporary folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <future>
#include <thread>

#include "core/json.h"
#include "platform/services/analytics/json_lines_sink.h"
#include "platform/services/analytics/sink_trackers.h"
#include "tests/platform/storage/temp_dir.h"
#include "tests/support/fake_clock.h"

namespace folio {
namespace {

// A file that cannot be opened gives an empty list rather than an error, so callers check the
// number of lines before they index into it.
std::vector<Json> ReadLines(const std::filesystem::path& path) {
    std::vector<Json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(Json::parse(line));  // throws on a torn or mixed line
    }
    return lines;
}

TEST(JsonLinesSinkTest, EventsBecomeOwnerOnlyLinesWithTimeInstanceAndUser) {
    testing::TempDir dir;
    testing::FakeClock clock;
    Platform::JsonLinesAnalyticsSink sink(dir.path(), clock);
    // Set before the first event, because the test expects that event's line to carry the id.
    sink.SetCrashReportUserId("42");
    sink.LogEvent("first_open_directnovel", {{"novel_key", "night-train"}});
    Platform::SinkTracker tracker(sink);
    tracker.Start("12345678901234567890");
    tracker.SetCustomUserId("42");

    const auto path = dir.path() / Platform::JsonLinesAnalyticsSink::FILE_NAME;
    const auto lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["time"], "2027-01-15T08:00:00.000Z");
    EXPECT_EQ(lines[0]["event"], "first_open_directnovel");
    EXPECT_EQ(lines[0]["parameters"]["novel_key"], "night-train");
    EXPECT_EQ(lines[0]["crash_user_id"], "42");
    ASSERT_TRUE(lines[0]["instance_id"].is_string());
    EXPECT_EQ(lines[0]["instance_id"].get<std::string>().size(), 32u);
    EXPECT_EQ(lines[1]["source"], "tracker");
    EXPECT_EQ(lines[2]["parameters"]["id"], "42");
    EXPECT_EQ(std::string(lines[1].dump()).find("12345678901234567890"), std::string::npos) << "keys stay out";

    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions; 0600 lets the owner read and
    // write and gives nobody else access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The install keeps its instance id across runs.
    Platform::JsonLinesAnalyticsSink again(dir.path(), clock);
    std::optional<std::string> id;
    // The id is compared right after this call, so the callback has to run before GetAppInstanceId
    // returns.
    again.GetAppInstanceId([&](std::optional<std::string> value) { id = value; });
    EXPECT_EQ(id, lines[0]["instance_id"].get<std::string>());
}

TEST(JsonLinesSinkTest, WholeLinesFromManyThreadsAndRotationKeepTheCap) {
    testing::TempDir dir;
    Platform::JsonLinesAnalyticsSink sink(dir.path());
    const std::string padding(300, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            // Eight threads with 600 events each write 4800 lines, over 1.4 MB from the padding
            // alone, which has to be enough to pass ROTATE_BYTES. `t` is captured by value because
            // the loop changes it while the threads run.
            for (int i = 0; i < 600; ++i) {
                sink.LogEvent("event", {{"thread", std::to_string(t)}, {"padding", padding}});
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const auto current = dir.path() / Platform::JsonLinesAnalyticsSink::FILE_NAME;
    const auto rotated = dir.path() / Platform::JsonLinesAnalyticsSink::ROTATED_FILE_NAME;
    ASSERT_TRUE(std::filesystem::exists(rotated));
    EXPECT_LE(std::filesystem::file_size(current), Platform::JsonLinesAnalyticsSink::ROTATE_BYTES);
    EXPECT_LE(std::filesystem::file_size(rotated), Platform::JsonLinesAnalyticsSink::ROTATE_BYTES);
    // Reading parses each line, so a line cut by rotation or mixed with another thread's would
    // throw here.
    EXPECT_FALSE(ReadLines(current).empty());
    EXPECT_FALSE(ReadLines(rotated).empty());
}

TEST(JsonLinesSinkTest, TheDependencyCheckOpensTheFileOnAWorkerThread) {
    testing::TempDir dir;
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "writable" : "a file where the folder should be");
        const auto folder = dir.path() / (writable ? "data" : "blocked");
        if (!writable) {
            // An ordinary file at the folder's path means the sink can neither create the folder
            // nor open a file inside it.
            std::ofstream(folder) << "not a folder";
        }
        Platform::JsonLinesAnalyticsSink sink(folder);
        std::promise<std::pair<std::string, std::thread::id>> answer;
        sink.CheckDependencies([&](std::string status) { answer.set_value({status, std::this_thread::get_id()}); });
        // Waits for the callback, which holds a reference to `answer`; leaving the loop body
        // earlier would destroy the promise before it was set.
        const auto [status, thread] = answer.get_future().get();
        EXPECT_NE(thread, std::this_thread::get_id());
        if (writable) {
            EXPECT_EQ(status, "available");
        } else {
            EXPECT_NE(status.find("cannot write"), std::string::npos) << status;
        }
    }
}

}  // namespace
}  // namespace folio

/*
 * Checks the file log handler, and the shared logger built on it, by reading back the text they
 * write. The fixture gives each test an empty directory and a fixed clock, so whole lines can be
 * compared, time stamps included. Some tests read the file while the handler is still alive, so a
 * line has to be in the file by the time the logging call returns. The handler is used directly,
 * through an attachment to the program's log, and through the static logger.
 */
#include "services/app_debug_logger.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/fake_clock.h"

namespace folio::Common {
namespace {

using namespace std::chrono;

class AppDebugLoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test runs that go on at the same time out of each
        // other's files.
        dir = std::filesystem::temp_directory_path() /
              ("folio-log-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left if it ended before
        // TearDown.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // A file that cannot be opened gives an empty list, since the first getline fails.
    std::vector<std::string> Lines() const {
        std::ifstream in(dir / "log.txt");
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) {
            out.push_back(line);
        }
        return out;
    }
    std::filesystem::path dir;
    // 2027-01-15 17:07:09 UTC.
    testing::FakeClock clock{sys_days{year{2027} / January / 15} + hours{17} + minutes{7} + seconds{9}};
};

TEST_F(AppDebugLoggerTest, BothFormsAppendAcrossRuns) {
    {
        // The block destroys this handler before the next one opens the same file, so the first
        // two lines survive only if opening appends. With "UTC" the clock's 17:07:09 is printed
        // unshifted.
        FileLogHandler run(dir / "log.txt", clock, {"ru", "UTC"});
        run.LogFormat("LOG", "started");
        run.LogException("std::runtime_error: boom");
    }
    {
        FileLogHandler next(dir / "log.txt", clock, {"ru", "UTC"});
        next.LogFormat("ERROR", "second run");
    }
    EXPECT_EQ(Lines(), (std::vector<std::string>{"[15.01.2027, 17:07:09][LOG] started",
                                                 "[15.01.2027, 17:07:09][EXCEPTION] std::runtime_error: boom",
                                                 "[15.01.2027, 17:07:09][ERROR] second run"}));
}

TEST_F(AppDebugLoggerTest, TheLogsLinesGoToTheFileWithTheirTypes) {
    FileLogHandler handler(dir / "log.txt", clock, {"ru", "UTC"});
    {
        // Lines reach the handler while this object lives. The handler is declared outside the
        // block so that it outlives the attachment, and the line logged after the block must be
        // absent from the file.
        AppDebugLogger::Attachment attached(handler);
        Log::Info("plain");
        Log::Warning("careful");
        Log::Error("broken");
        Log::Exception(std::invalid_argument("bad value"));
    }
    Log::Info("not any more");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"[15.01.2027, 17:07:09][LOG] plain",
                                                 "[15.01.2027, 17:07:09][WARNING] careful",
                                                 "[15.01.2027, 17:07:09][ERROR] broken",
                                                 "[15.01.2027, 17:07:09][EXCEPTION] std::invalid_argument: bad value"}));
}

TEST_F(AppDebugLoggerTest, EightThreadsWriteWholeLines) {
    FileLogHandler handler(dir / "log.txt", clock, {"en", "UTC"});
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The loop variable is captured by value because it changes while the threads run; the
        // handler can be captured by reference because the threads are joined before it goes out
        // of scope.
        threads.emplace_back([&handler, t] {
            for (int i = 0; i < 50; ++i) {
                // The long run of one letter per thread makes a mixed write visible: a foreign
                // letter or a cut line fails the comparison below.
                handler.LogFormat("LOG", "thread " + std::to_string(t) + " line " + std::to_string(i) + " " +
                                             std::string(200, static_cast<char>('a' + t)));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 400u);
    std::vector<int> perThread(8, 0);
    for (const std::string& line : lines) {
        // "[time][LOG] thread T line I " and 200 times the thread's letter, nothing else.
        const size_t at = line.find("][LOG] thread ");
        ASSERT_TRUE(line.starts_with("[") && at != std::string::npos) << line;
        // "][LOG] thread " is 14 characters, so this is the digit of the thread number. One digit
        // is enough for threads 0 to 7.
        const int t = line[at + 14] - '0';
        ASSERT_TRUE(t >= 0 && t < 8) << line;
        ASSERT_GE(line.size(), 200u);
        EXPECT_EQ(line.substr(line.size() - 201), " " + std::string(200, static_cast<char>('a' + t))) << line;
        ++perThread[static_cast<size_t>(t)];
    }
    // 400 lines in total could still hide one thread's loss behind another's duplicate, so each
    // thread's 50 are counted.
    EXPECT_EQ(perThread, std::vector<int>(8, 50));
}

TEST_F(AppDebugLoggerTest, AnUnwritableFileIsReportedOnceThenSilent) {
    // The directory "missing" does not exist, so the file cannot be opened. Capturing starts after
    // construction, so the single report has to come from the logging calls.
    FileLogHandler handler(dir / "missing" / "log.txt", clock);
    ::testing::internal::CaptureStderr();
    handler.LogFormat("LOG", "one");
    handler.LogFormat("LOG", "two");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(handler.failed());
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("log.txt"), std::string::npos);
}

TEST_F(AppDebugLoggerTest, TheSharedLoggerWritesIntoTheDataDirectory) {
    AppDebugLogger::SetDataDirectory(dir);
    AppDebugLogger::logger().LogFormat("LOG", "hello");
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The shared logger is not given the fixture's clock, so the time stamp is left out of the
    // comparison.
    EXPECT_TRUE(lines[0].ends_with("][LOG] hello")) << lines[0];
    EXPECT_EQ(AppDebugLogger::logger().path(), dir / "log.txt");
}

}  // namespace
}  // namespace folio::Common

/*
 * Checks that log lines reach their listeners with the right level, text, source location and
 * exception type, even when a listener logs or several threads log at once. LogCapture keeps lines
 * for comparison, while the other listeners count or react to them. The entry listener is removed
 * by its handle before its results are read.
 */
#include "core/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/log_capture.h"

namespace folio {
namespace {

TEST(Log, ListenersSeeEveryLevelAndMayLogThemselves) {
    testing::LogCapture capture;
    int nested = 0;
    ScopedLogListener reentrant([&](LogLevel level, std::string_view) {
        // The nested Info line comes back to this listener too, but fails the level test, so there
        // is no endless recursion. It lands third, between the warning and the exception.
        if (level == LogLevel::Warning && nested++ == 0) {
            Log::Info("from a listener");
        }
    });
    Log::Error("e");
    Log::Warning("w");
    Log::Exception(std::runtime_error("boom"));
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_EQ(lines[1].level, LogLevel::Warning);
    EXPECT_EQ(lines[2].message, "from a listener");
    EXPECT_EQ(lines[3].level, LogLevel::Exception);
    EXPECT_EQ(lines[3].message, "boom");
}

TEST(Log, SafeFromManyThreads) {
    std::atomic<int> seen{0};
    ScopedLogListener counter([&](LogLevel, std::string_view) { ++seen; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i) {
                Log::Info("x");
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Four threads with 500 lines each make 2000, so no line may be lost or delivered twice.
    EXPECT_EQ(seen.load(), 2000);
}

}  // namespace
}  // namespace folio

namespace folio {
namespace {

// A type derived from a standard exception shows that the logged name is that of the thrown type,
// not of its base.
class CustomFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

TEST(Log, EntryListenersSeeWhereALineWasLoggedAndTheExceptionsType) {
    std::vector<std::string> seen;
    const Log::Handle handle = Log::AddEntryListener([&](const LogEntry& e) {
        seen.push_back(std::string(LogLevelName(e.level)) + "|" + std::string(e.message) + "|" +
                       DescribeLocation(e.where) + "|" + std::string(e.exceptionType));
    });
    // The two log calls must stay directly below this line, since their expected line numbers are
    // counted from here.
    const int line = __LINE__ + 1;
    Log::Error("bad");
    Log::Exception(std::make_exception_ptr(CustomFailure("boom")));
    Log::RemoveListener(handle);
    ASSERT_EQ(seen.size(), 2u);
    const std::string where = "core/log_test.cpp:" + std::to_string(line);
    EXPECT_TRUE(seen[0].starts_with("ERROR|bad|" + where + " in ")) << seen[0];
    EXPECT_TRUE(seen[0].ends_with("|")) << seen[0];
    EXPECT_TRUE(seen[1].starts_with("EXCEPTION|boom|core/log_test.cpp:" + std::to_string(line + 1))) << seen[1];
    EXPECT_TRUE(seen[1].ends_with("|folio::(anonymous namespace)::CustomFailure")) << seen[1];
}

}  // namespace
}  // namespace folio

/*
 * Runs the analytics facade and the analytics service manager against recording doubles and
 * compares the text those doubles leave behind. The fixture gives each Analytics it makes the same
 * temporary directory and the same journal, so a second object in a test knows about the first one
 * only through the saved record. Checks read the journal for what was sent and in which order, and
 * the record file for what was kept. The manager test does without the fixture: it ticks a frame
 * loop until an answer produced on another thread comes back on the main one.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/frame_loop.h"
#include "services/analytics.h"
#include "services/analytics_service_manager.h"
#include "tests/platform/storage/temp_dir.h"
#include "tests/services/fake_analytics_backends.h"
#include "tests/support/file_text.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

namespace folio {
namespace {

class AnalyticsTest : public ::testing::Test {
protected:
    testing::TempDir data;
    // Declared ahead of the three doubles because each keeps a reference to it; members are built
    // top down and destroyed bottom up.
    testing::AnalyticsJournal journal;
    testing::FakeAnalyticsBackend service{journal};
    testing::FakeAttribution attribution{journal};
    testing::FakeTracker tracker{journal};

    // Each call builds a new object over the same directory and doubles, much as a restart of the
    // application would, so whatever it remembers has to come from the file.
    Common::Analytics Make() { return Common::Analytics(data.path(), service, attribution, tracker); }
    std::filesystem::path file() const { return data.path() / Common::Analytics::FILE_NAME; }

    // Keeps the service's lines and drops the attribution and tracker copies of the same event.
    // "analytics " is 10 characters long, so "analytics first_menu" becomes "first_menu";
    // parameters, if there are some, stay in front of the name.
    std::vector<std::string> Events() const {
        std::vector<std::string> events;
        for (const auto& line : journal.lines) {
            // Searching backwards from position 0 can match at the start alone, which makes this a
            // prefix test.
            if (line.rfind("analytics ", 0) == 0) {
                events.push_back(line.substr(10));
            }
        }
        return events;
    }
};

TEST_F(AnalyticsTest, ReadChapterMilestonesGoOutOnceAndTheRecordKeepsItsOrder) {
    struct Report {
        std::string novel;
        int32_t chapter;
    };
    struct Case {
        const char* name;
        std::vector<Report> reports;
        int32_t count;
        std::vector<std::string> events;
    };
    // The count is the sum of the highest chapter reported per novel: a at 5 and b at 5 make 10,
    // and a at 3 followed by 2 stays 3. A jump to 50 passes the milestones 3, 10 and 50 in one
    // report and sends all three, lowest first.
    const std::vector<Case> cases = {
        {"three chapters of one novel", {{"a", 1}, {"a", 2}, {"a", 3}, {"a", 3}}, 3, {"readed3"}},
        {"five and five", {{"a", 5}, {"b", 5}}, 10, {"readed3", "readed10"}},
        {"an earlier chapter changes nothing", {{"a", 3}, {"a", 2}}, 3, {"readed3"}},
        {"fifty at once", {{"a", 50}}, 50, {"readed3", "readed10", "readed50"}},
        {"chapter 0 is no chapter", {{"a", 0}}, 0, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The cases share one directory, so the record and the journal are reset for each.
        // Removing a file that does not exist is no error, which covers the first case.
        std::filesystem::remove(file());
        journal.lines.clear();
        auto analytics = Make();
        for (const auto& report : test.reports) {
            analytics.ChapterReaded(report.novel, report.chapter);
        }
        EXPECT_EQ(analytics.GetReadedChaptersCount(), test.count);
        EXPECT_EQ(Events(), test.events);
        // A fresh object reads the same record back.
        EXPECT_EQ(Make().GetReadedChaptersCount(), test.count);
    }

    std::filesystem::remove(file());
    auto analytics = Make();
    analytics.ChapterReaded("harbor-light", 3);
    analytics.MenuStarted();
    // The whole text is compared, so the order of the members and the lack of spaces are fixed
    // here too.
    EXPECT_EQ(testing::ReadFileText(file()), R"({"menu":true,"readedSended":[3],"readedNovels":{"harbor-light":3}})");
    const auto before = std::filesystem::last_write_time(file());
    // Moving the write time back an hour makes a rewrite visible even where file times are coarse.
    // Chapter 2 lies below the stored 3, so the time must stay where it was put.
    std::filesystem::last_write_time(file(), before - std::chrono::hours(1));
    analytics.ChapterReaded("harbor-light", 2);
    EXPECT_EQ(std::filesystem::last_write_time(file()), before - std::chrono::hours(1)) << "nothing saved";
}

TEST_F(AnalyticsTest, FirstMenuIsSentOncePerRecordAndAgainAfterTheFileIsGone) {
    // The object is gone at the end of the statement, so the next one can learn from the file
    // alone that the event was sent.
    Make().MenuStarted();
    Make().MenuStarted();
    EXPECT_EQ(Events(), std::vector<std::string>{"first_menu"});
    std::filesystem::remove(file());
    Make().MenuStarted();
    EXPECT_EQ(Events(), (std::vector<std::string>{"first_menu", "first_menu"}));
}

TEST_F(AnalyticsTest, ADamagedRecordReadsAsEmpty) {
    const std::vector<std::pair<const char*, std::string>> files = {
        {"not JSON", "{menu"},
        {"not an object", "[1,2]"},
        {"wrong member types", R"({"menu":"yes","readedSended":{"3":1},"readedNovels":[1]})"},
        {"wrong element types", R"({"menu":1,"readedSended":["3"],"readedNovels":{"a":"7","b":2}})"},
    };
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // Make() runs; opening it also truncates what the previous case left.
        std::ofstream(file()) << text;
        journal.lines.clear();
        auto analytics = Make();
        EXPECT_FALSE(analytics.info().menu);
        EXPECT_TRUE(analytics.info().readedSended.empty());
        // A bound, not an exact count: the last case has a well-formed "b":2 beside the bad
        // "a":"7". Keeping or dropping b both pass, while reading the string as 7 would not.
        EXPECT_LE(analytics.GetReadedChaptersCount(), 2);
        // The event still goes out, so neither "yes" nor 1 was taken as a menu already sent.
        analytics.MenuStarted();
        EXPECT_EQ(Events(), std::vector<std::string>{"first_menu"});
    }
}

TEST_F(AnalyticsTest, EventsReachTheServiceAndBothTrackersInOrder) {
    auto analytics = Make();
    analytics.DirectNovelStart("night-train");
    analytics.RateUsOpen();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{
                                 "analytics novel_key=night-train first_open_directnovel",
                                 "attribution novel_key=night-train first_open_directnovel",
                                 "tracker novel_key=night-train first_open_directnovel",
                                 "analytics rateus_open",
                                 "attribution rateus_open",
                                 "tracker rateus_open",
                             }));

    journal.lines.clear();
    // Registration and login go to the tracker alone, which is why the journal shows no analytics
    // or attribution lines for them.
    analytics.UserRegistered(42);
    analytics.UserAuthenticated(42, "custom");
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"tracker id=42 registration",
                                                       "tracker id=42 service=custom login"}));
    testing::LogCapture log;
    tracker.fails = true;
    analytics.UserRegistered(43);  // logged, not thrown
    EXPECT_FALSE(log.Lines().empty());
}

TEST(AnalyticsServiceManagerTest, ReportsOnceOnTheMainThreadInALaterFrame) {
    struct Case {
        const char* status;
        bool result;
    };
    for (const Case test : {Case{"available", true}, Case{"missing dependencies", false}}) {
        SCOPED_TRACE(test.status);
        testing::AnalyticsJournal journal;
        testing::FakeAnalyticsBackend service(journal);
        // Set before Init, because the double reads it from its worker thread.
        service.status = test.status;
        testing::LogCapture log;
        Common::AnalyticsServiceManager manager(service);
        Engine::FrameLoop loop;
        std::vector<bool> results;
        const auto mainThread = std::this_thread::get_id();
        manager.Init([&](bool ok) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            results.push_back(ok);
        });
        EXPECT_TRUE(results.empty()) << "never inside the call";
        // The answer starts on the double's thread, so the loop is ticked with short pauses until
        // it has crossed over to a frame.
        ASSERT_TRUE(testing::StepUntil([&] { return !results.empty(); }, [&] {
            loop.Tick(1.0f / 60.0f);
            testing::BriefPause();
        }));
        // One frame more than needed, so that a second report would show up as a second element.
        loop.Tick(1.0f / 60.0f);
        EXPECT_EQ(results, std::vector<bool>{test.result});
        EXPECT_EQ(manager.isInitialized(), test.result);
        EXPECT_EQ(manager.appInstanceId(), test.result ? std::optional<std::string>("instance-1") : std::nullopt);
        EXPECT_EQ(log.Errors().empty(), test.result);
    }
}

}  // namespace
}  // namespace folio

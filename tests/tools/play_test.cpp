/*
 * Checks the scripted player at two levels. Script feeds a command string to RunScriptSession
 * through in-memory streams and returns the output cut into lines, so a test compares the whole
 * event log, order included, with a literal list. The last test starts the built program through a
 * shell and looks only at its exit status. Its runs name files under content/sample by relative
 * path, so the working directory has to be the one that holds content.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/story/table_builder.h"
#include "tools/play/play_session.h"

namespace folio::tools {
namespace {

using namespace folio::testing;

// getline drops the line breaks, so expected events are written without them, and a last line
// lacking its break still counts.
std::vector<std::string> Script(const PlayOptions& options, const std::string& commands) {
    std::istringstream in(commands);
    std::ostringstream out;
    RunScriptSession(options, in, out);
    std::vector<std::string> lines;
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Variants keep their table index when a condition hides one: gold is 2, so `gold > 5` drops index
// 1 and page 2 lists 0 and 2. Choosing 0 runs its own THEN, then the ELSE of the free answer left
// untaken, hence paid before skipped.
TEST(PlayScript, WalksAChapterEndToEnd) {
    PlayOptions options;
    options.table = Table({
        Row({{ID, "1"}, {TYPE, "F"}, {THEN, "name = {value}"}, {TITLE, "Name?"}, {BG_IMG, "Hall"}}),
        Row({{ID, "2"}, {TYPE, "DL"}, {TEXT, "Hi"}, {PROMPT, "Answer"}}),
        Row({{TYPE, "V"}, {PRICE, "gem"}, {TEXT, "Pay"}, {THEN, "paid = 1"}}),
        Row({{TYPE, "V"}, {COND, "gold > 5"}, {TEXT, "Rich"}}),
        Row({{TYPE, "V"}, {TEXT, "Free"}, {ELSE, "skipped = yes"}}),
        Row({{ID, "3"}, {THEN, "goto = nowhere"}}),
    });
    options.prices = {{"gem", 3}};
    options.vars = Json::parse(R"({"gold": 2})");
    // The carriage return is cut from the value of `mood`, the empty line yields no event, and the
    // refused commands leave page 2 current. After the failed jump a further `next` repeats the
    // end event, while the one after `quit` yields nothing.
    std::vector<std::string> lines = Script(options,
                                            "type Ann Lee\n"
                                            "next\n"
                                            "choose 0\n"
                                            "choose x\n"
                                            "set mood very good\r\n"
                                            "vars\n"
                                            "\n"
                                            "dance\n"
                                            "choose 9\n"
                                            "next\n"
                                            "next\n"
                                            "quit\n"
                                            "next\n");
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            R"({"event":"param","key":"gold","value":2})",
            R"({"event":"param","key":"bg:img","value":"hall"})",
            R"({"event":"page","id":1,"type":"F","title":"Name?","text":null,"prompt":null,"variants":[]})",
            R"({"event":"param","key":"name","value":"Ann Lee"})",
            R"({"event":"page","id":2,"type":"DL","title":null,"text":"Hi","prompt":"Answer","variants":[{"index":0,"type":"V","text":"Pay","price":3,"priceKey":"gem"},{"index":2,"type":"V","text":"Free","price":0,"priceKey":null}]})",
            R"({"event":"param","key":"paid","value":1})",
            R"({"event":"param","key":"skipped","value":"yes"})",
            R"({"event":"error","message":"choose needs a variant index, as in: choose 0"})",
            R"({"event":"param","key":"mood","value":"very good"})",
            R"({"event":"vars","vars":{"bg:img":"hall","gold":2,"mood":"very good","name":"Ann Lee","paid":1,"skipped":"yes"}})",
            R"({"event":"error","message":"unknown command 'dance'"})",
            R"({"event":"error","message":"the current page has no variant 9"})",
            R"({"event":"log","message":"[Table Error] Label 'nowhere' not found"})",
            R"({"event":"log","message":"[Table Error] Error on page: 3"})",
            R"({"event":"end","noError":false})",
            R"({"event":"end","noError":false})",
        }));
}

// Id 1 after id 2 breaks the ascending order. The failure has to come out as one event, with page
// 2 still reachable afterwards.
TEST(PlayScript, RaisedFailuresAreErrorLinesAndTheSessionGoesOn) {
    PlayOptions options;
    options.table = Table({Row({{ID, "2"}}), Row({{ID, "1"}})});
    EXPECT_EQ(
        Script(options, "next\n"),
        (std::vector<std::string>{
            R"({"event":"error","message":"[Table Error] Invalid page order on line 2"})",
            R"({"event":"page","id":2,"type":"","title":null,"text":null,"prompt":null,"variants":[]})",
        }));
}

TEST(PlayScript, ProgramExitStatus) {
    const std::string program = FOLIO_PLAY_PATH;
    const std::string badVars = ::testing::TempDir() + "play_vars.json";
    // Valid JSON, but an array where named variables are needed. The unnamed stream closes at the
    // end of this statement, so the text is on disk before the program starts.
    std::ofstream(badVars) << "[1, 2]";
    struct Case {
        std::string arguments;
        int status;
    };
    const Case cases[] = {
        {"--script content/sample/first-chapter.csv", 0},
        {"content/sample/first-chapter.csv", 0},
        {"--script no-such-file.csv", 2},
        {"--script --vars " + badVars + " content/sample/first-chapter.csv", 2},
        {"--script --page x content/sample/first-chapter.csv", 2},
        {"--script", 2},
    };
    for (const Case& c : cases) {
        // With /dev/null as input the session meets the end of its commands at once, so a good
        // table exits with 0 without waiting.
        int status =
            std::system((program + " " + c.arguments + " </dev/null >/dev/null 2>&1").c_str());
        // WEXITSTATUS has a meaning only when WIFEXITED holds, so this check must come first.
        ASSERT_TRUE(WIFEXITED(status)) << c.arguments;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.arguments;
    }
}

}  // namespace
}  // namespace folio::tools

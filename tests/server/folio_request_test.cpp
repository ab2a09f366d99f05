// folio-request end to end: the built program against a loopback server.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/json.h"
#include "tests/support/loopback_http_server.h"

namespace folio::testing {
namespace {

struct RunResult {
    // The program's exit code, or -1 when the shell that ran it did not exit normally.
    int status;
    std::vector<Json> lines;
};

// Runs the program with `arguments` (already shell-quoted) and reads its JSON lines.
RunResult RunTool(const std::string& arguments, const std::string& environment = "") {
    // The environment text comes first, so it can be an assignment such as TZ=FOL-1 or a whole env
    // command. Stderr is dropped, which leaves only standard output to be parsed.
    const std::string command =
        environment + " '" FOLIO_REQUEST_PROGRAM "' " + arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    // Read to the end before pclose, which closes the pipe and would lose whatever is still to
    // come.
    while (size_t n = std::fread(buffer, 1, sizeof(buffer), pipe)) {
        output.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    RunResult result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}};
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        // Throws on a line that is not JSON, so stray output fails the test.
        result.lines.push_back(Json::parse(line));
    }
    return result;
}

class FolioRequestTest : public ::testing::Test {
protected:
    std::string Server() const { return "--server '" + server.Url("/novels") + "' "; }
    LoopbackHttpServer server;
};

TEST_F(FolioRequestTest, PrintsListenersThenCallbacksForEveryRepeat) {
    server.Reply(200, R"({"success":true,"result":{"userinfo":{"uid":1},"ping":{"ok":true}}})");
    const auto run =
        RunTool(Server() + R"(--listen userinfo --listen other --repeat 2 )"
                           R"(--user '{"uid":"7"}' ping n=5 s=a\ b j='{"a":1}' q='"5"')");
    EXPECT_EQ(run.status, 0);
    const Json listener =
        Json::parse(R"({"event":"listener","key":"userinfo","record":{"uid":1}})");
    const Json callback =
        Json::parse(R"({"event":"callback","request":"ping","success":true,"record":{"ok":true}})");
    EXPECT_EQ(run.lines, (std::vector<Json>{listener, callback, listener, callback}));
    ASSERT_EQ(server.hits(), 2u);
    const std::string target = server.targets()[0];
    // Compares everything from apptarget to the end, so order and escaping count too. If that part
    // is missing, substr throws on npos and the test fails.
    EXPECT_EQ(target.substr(target.find("&apptarget=googleplay&")),
              "&apptarget=googleplay&user=%7B%22uid%22%3A%227%22%7D&n=5&s=a%20b"
              "&j=%7B%22a%22%3A1%7D&q=5");
}

TEST_F(FolioRequestTest, PrintsErrorsWithTheirDataAndEnds) {
    const struct {
        std::string answer;
        std::string line;
    } cases[] = {
        {R"({"success":false,"error":{"code":2,"message":"who?"}})",
         R"({"event":"error","type":"User","data":"who?"})"},
        {R"({"success":false,"error":{"code":5,"end_time":"2027-01-31 00:00:00"}})",
         R"({"event":"error","type":"Maintenance","data":"2027-01-31T01:00:00+01:00"})"},
        {"", R"({"event":"error","type":"FatalClient","data":"Internal server error"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        server.Reply(200, c.answer);
        // The sign in TZ counts westward, so FOL-1 is one hour ahead of UTC: midnight UTC in the
        // answer prints as 01:00:00+01:00.
        const auto run = RunTool(Server() + "userinfo", "TZ=FOL-1");
        // An error event still ends the run normally, so the status stays 0.
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.lines, std::vector<Json>{Json::parse(c.line)});
    }
}

TEST(FolioRequest, GivesUpAfterItsTimeoutWhileWaitingForTheNetwork) {
    const RefusingPort refusing;
    // Long enough for the refusal to be seen on a busy machine, before the program gives up.
    const auto run =
        RunTool("--timeout 1 userinfo", "FOLIO_SERVER_URL='" + refusing.Url("/novels") + "'");
    // Giving up has its own status, apart from 0 for an answered run and 2 for bad usage.
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(
        run.lines,
        std::vector<Json>{Json::parse(R"({"event":"waiting","text":"Waiting for connection"})")});
}

TEST(FolioRequest, RejectsBadUsage) {
    for (const char* arguments :
         {"userinfo", "--server http://h/novels", "--server http://h/novels userinfo novalue",
          "--server http://h/novels userinfo request=x", "--server http://h/novels --user '{' a",
          "--server ftp://h/novels userinfo", "--server http://h/novels --repeat 0 userinfo"}) {
        SCOPED_TRACE(arguments);
        // An inherited FOLIO_SERVER_URL would supply the address that the first case leaves out,
        // so it is removed.
        const auto run = RunTool(arguments, "env -u FOLIO_SERVER_URL");
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.lines.empty());
    }
}

}  // namespace
}  // namespace folio::testing

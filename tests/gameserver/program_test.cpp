// The folio-server program: its flags, a refused content folder, and a run that serves until
// SIGTERM and then exits cleanly.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tests/gameserver/game_server_fixture.h"
#include "tests/gameserver/server_process.h"
#include "tests/support/source_tree.h"

namespace folio::testing {
namespace {

struct ProgramRun {
    int status = -1;
    std::string output;
};

ProgramRun RunProgram(const std::string& arguments) {
    ProgramRun run;
    FILE* pipe = popen((std::string(FOLIO_SERVER_PROGRAM) + " " + arguments + " 2>&1").c_str(), "r");
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) {
        run.output += buffer;
    }
    const int status = pipe ? pclose(pipe) : -1;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(ServerProgramTest, HelpAndRefusedContent) {
    const ProgramRun help = RunProgram("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* flag : {"--port", "--bind", "--content", "--db", "--service-secret-file"}) {
        EXPECT_NE(help.output.find(flag), std::string::npos) << flag;
    }
    const ProgramRun missing = RunProgram("--content /nonexistent/folio --db /tmp/unused.db --port 0");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("/nonexistent/folio"), std::string::npos) << missing.output;
}

TEST(ServerProgramTest, ServesTheSampleUntilTerminated) {
    const auto dir = MakeTempDir();
    const std::string content = SampleContentDir().string();
    ServerProcess server({"--content", content, "--db", (dir / "p.db").string(), "--port", "0"});
    ASSERT_NE(server.port(), 0) << server.firstLine();
    httplib::Client client("127.0.0.1", server.port());
    auto answer = client.Get(Server::BuildRequestUrl("/novels/request.php", "0.1.0", "loadimg",
                                                     Json::object()).c_str());
    ASSERT_TRUE(answer);
    EXPECT_EQ(Json::parse(answer->body)["result"]["loadimg"],
              server.firstLine() + "/pictures/loading.png");
    EXPECT_EQ(server.Stop(), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace folio::testing

// The folio-server program: its flags, a refused content folder, and a run that serves until
// SIGTERM and then exits cleanly.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tests/gameserver/game_server_fixture.h"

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
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    // Everything the child needs is made before the fork: it only duplicates and executes.
    const char* source = std::getenv("FOLIO_SOURCE_DIR");
    const std::string content = std::string(source ? source : ".") + "/content/sample";
    const std::string db = (dir / "p.db").string();
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        execl(FOLIO_SERVER_PROGRAM, FOLIO_SERVER_PROGRAM, "--content", content.c_str(), "--db",
              db.c_str(), "--port", "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') {
        line.push_back(c);
    }
    close(out[0]);
    ASSERT_EQ(line.rfind("http://127.0.0.1:", 0), 0u) << line;
    const int port = std::stoi(line.substr(17));
    httplib::Client client("127.0.0.1", port);
    auto answer = client.Get(Server::BuildRequestUrl("/novels/request.php", "0.1.0", "loadimg",
                                                     Json::object()).c_str());
    ASSERT_TRUE(answer);
    EXPECT_EQ(Json::parse(answer->body)["result"]["loadimg"],
              line + "/pictures/loading.png");
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace folio::testing

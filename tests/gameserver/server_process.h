#pragma once
// A folio-server program running in a child process: started with its flags, serving at the
// address it prints on its first line, stopped with SIGTERM.

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/wait_until.h"

namespace folio::testing {

class ServerProcess {
public:
    explicit ServerProcess(const std::vector<std::string>& arguments) : child_(FOLIO_SERVER_PROGRAM, arguments) {
        firstLine_ = child_.ReadLine(std::chrono::steady_clock::now() + WAIT_DEADLINE).value_or("");
        child_.CloseOutput();
        constexpr std::string_view PREFIX = "http://127.0.0.1:";
        if (firstLine_.rfind(PREFIX, 0) == 0) {
            port_ = std::stoi(firstLine_.substr(PREFIX.size()));
        }
    }
    ~ServerProcess() { Stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // 0 when the server did not start.
    int port() const { return port_; }
    pid_t pid() const { return child_.pid(); }
    const std::string& firstLine() const { return firstLine_; }

    // Sends SIGTERM (once) and waits; the exit status, or -1 when it did not exit normally.
    int Stop() {
        child_.Terminate();
        return child_.Wait();
    }
    // Waits for an exit already under way.
    int Wait() { return child_.Wait(); }

private:
    ChildProcess child_;
    int port_ = 0;
    std::string firstLine_;
};

}  // namespace folio::testing

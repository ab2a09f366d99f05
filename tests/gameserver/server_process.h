#pragma once
// A folio-server program running in a child process: started with its flags, serving at the
// address it prints on its first line, stopped with SIGTERM.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace folio::testing {

class ServerProcess {
public:
    explicit ServerProcess(const std::vector<std::string>& arguments) {
        // Everything the child needs is made before the fork: it only duplicates and executes.
        std::vector<char*> argv{const_cast<char*>(FOLIO_SERVER_PROGRAM)};
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            execv(FOLIO_SERVER_PROGRAM, argv.data());
            _exit(127);
        }
        close(out[1]);
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n') {
            firstLine_.push_back(c);
        }
        close(out[0]);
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
    pid_t pid() const { return pid_; }
    const std::string& firstLine() const { return firstLine_; }

    // Sends SIGTERM (once) and waits; the exit status, or -1 when it did not exit normally.
    int Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            Wait();
        }
        return status_;
    }
    // Waits for an exit already under way.
    int Wait() {
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pid_ = -1;
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    int status_ = -1;
    std::string firstLine_;
};

}  // namespace folio::testing

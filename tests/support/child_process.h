#pragma once
// A program run in a child process with its standard output on a pipe to the test, read a line
// at a time, and its standard error where the test wants it. Everything the child needs is made before the fork: it only duplicates and
// executes. A child still running when the object goes is killed.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace folio::testing {

struct ChildProcessOptions {
    // The file standard error is written to ("/dev/null" drops it); empty: the test's own.
    std::string errorFile;
    // Variables of the child's environment, over the test's own.
    std::vector<std::pair<std::string, std::string>> environment;
};

class ChildProcess {
public:
    using Options = ChildProcessOptions;

    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const Options& options = {}) {
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        std::vector<std::string> variables = Environment(options.environment);
        std::vector<char*> envp;
        for (auto& variable : variables) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        const int err = options.errorFile.empty()
                            ? -1
                            : open(options.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            if (err >= 0) {
                dup2(err, STDERR_FILENO);
            }
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        close(out[1]);
        if (err >= 0) {
            close(err);
        }
        out_ = out[0];
    }
    ~ChildProcess() {
        Kill();
        CloseOutput();
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // -1 when the child did not start or has been waited for.
    pid_t pid() const { return pid_; }

    // The next line of its output, waiting at most until `deadline`; none at the deadline or at
    // the end of the output.
    std::optional<std::string> ReadLine(std::chrono::steady_clock::time_point deadline) {
        while (true) {
            const size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (out_ < 0 || ended_ || left.count() <= 0) {
                return std::nullopt;
            }
            pollfd fd{out_, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
                continue;
            }
            char chunk[4096];
            const ssize_t got = read(out_, chunk, sizeof chunk);
            if (got <= 0) {
                ended_ = true;
            } else {
                buffer_.append(chunk, static_cast<size_t>(got));
            }
        }
    }
    // Stops reading: what the child writes after this finds no reader.
    void CloseOutput() {
        if (out_ >= 0) {
            close(out_);
            out_ = -1;
        }
    }

    // Kills it with SIGKILL and waits; true when it was still running.
    bool Kill() {
        if (pid_ <= 0) {
            return false;
        }
        int status = 0;
        const bool running = waitpid(pid_, &status, WNOHANG) == 0;
        if (running) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        Reaped(status);
        return running;
    }
    // Asks it to stop with SIGTERM.
    void Terminate() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
        }
    }
    // Waits for the exit; its status, -1 when it ended by a signal or never started.
    int Wait() {
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
            Reaped(status);
        }
        return exitStatus_;
    }

private:
    static std::vector<std::string> Environment(const std::vector<std::pair<std::string, std::string>>& over) {
        std::vector<std::string> variables;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string variable = *entry;
            bool replaced = false;
            for (const auto& [name, value] : over) {
                replaced = replaced || variable.rfind(name + "=", 0) == 0;
            }
            if (!replaced) {
                variables.push_back(variable);
            }
        }
        for (const auto& [name, value] : over) {
            variables.push_back(name + "=" + value);
        }
        return variables;
    }
    void Reaped(int status) {
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int exitStatus_ = -1;
    std::string buffer_;
    bool ended_ = false;
};

}  // namespace folio::testing

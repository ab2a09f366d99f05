#pragma once
// A PostgreSQL cluster of a program's own, for tests and benchmarks: initdb into a temporary
// folder (trust authentication on loopback only), started with pg_ctl on a free loopback port
// and stopped, folder and all, when the object goes. Run as the "postgres" user when the
// program runs as root (PostgreSQL refuses root). Debian's server programs are found under
// /usr/lib/postgresql/<version>/bin.

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "gameserver/database.h"

namespace folio::testing {

namespace postgres_detail {

// The newest PostgreSQL server programs Debian installs.
inline std::optional<std::filesystem::path> ServerBinaries() {
    std::error_code error;
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        if (std::filesystem::exists(entry.path() / "bin" / "initdb") &&
            std::filesystem::exists(entry.path() / "bin" / "pg_ctl")) {
            found.push_back(entry.path() / "bin");
        }
    }
    if (found.empty()) {
        return std::nullopt;
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::stoi(a.parent_path().filename().string()) <
               std::stoi(b.parent_path().filename().string());
    });
    return found.back();
}

inline int FreePort() {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(sock);
    return port;
}

// Runs a program (as `user` when the tests run as root: PostgreSQL refuses to run as root),
// its output going to `log`; returns its exit status.
inline int Run(const std::vector<std::string>& argv, const passwd* user,
               const std::filesystem::path& log) {
    std::vector<char*> args;
    for (const auto& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        if (user && (setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 ||
                     setuid(user->pw_uid) != 0)) {
            _exit(126);
        }
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace postgres_detail

class PostgresCluster {
public:
    // Starts the cluster; on failure `reason` says why. A durable one flushes its log at
    // every commit, as a real database does (for measurements); tests skip the flushes.
    explicit PostgresCluster(bool durable = false) {
        const auto bin = postgres_detail::ServerBinaries();
        if (!bin) {
            reason = "PostgreSQL is not installed (no /usr/lib/postgresql/<version>/bin/initdb)";
            return;
        }
        bin_ = *bin;
        const passwd* user = geteuid() == 0 ? getpwnam("postgres") : nullptr;
        if (geteuid() == 0 && !user) {
            reason = "running as root and there is no 'postgres' user to run PostgreSQL as";
            return;
        }
        std::random_device random;
        dir_ = std::filesystem::temp_directory_path() /
               ("folio-pg-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(dir_);
        if (user && chown(dir_.c_str(), user->pw_uid, user->pw_gid) != 0) {
            reason = "cannot give the cluster folder to the 'postgres' user";
            return;
        }
        const auto data = dir_ / "data";
        const auto log = dir_ / "log";
        if (postgres_detail::Run({(bin_ / "initdb").string(), "-D", data.string(), "-U", "postgres",
                                  "-A", "trust", "-E", "UTF8", "--locale=C", "-N"},
                                 user, dir_ / "initdb.log") != 0) {
            reason = "initdb failed; see " + (dir_ / "initdb.log").string();
            return;
        }
        // A port found free may be taken before the server binds it: a few tries.
        for (int attempt = 0; attempt < 3 && port_ == 0; ++attempt) {
            const int port = postgres_detail::FreePort();
            const std::string settings = "-p " + std::to_string(port) + " -k " + dir_.string() +
                                         " -c listen_addresses=127.0.0.1 -c max_connections=300" +
                                         (durable ? "" : " -c fsync=off -c synchronous_commit=off");
            if (postgres_detail::Run({(bin_ / "pg_ctl").string(), "-D", data.string(), "-l",
                                      log.string(), "-w", "-t", "60", "-o", settings, "start"},
                                     user, dir_ / "pg_ctl.log") == 0) {
                port_ = port;
            }
        }
        if (port_ == 0) {
            reason = "pg_ctl could not start the cluster; see " + log.string();
            return;
        }
        user_ = user;
        started_ = true;
    }

    ~PostgresCluster() {
        if (!dir_.empty()) {
            if (started_) {
                postgres_detail::Run({(bin_ / "pg_ctl").string(), "-D", (dir_ / "data").string(),
                                      "-m", "immediate", "-w", "stop"},
                                     user_, dir_ / "pg_ctl.log");
            }
            std::filesystem::remove_all(dir_);
        }
    }
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    std::string Url(const std::string& database) const {
        return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + database;
    }

    // Runs fixed administrative SQL on the "postgres" database (CREATE DATABASE, ...).
    void Admin(const std::string& sql) {
        std::lock_guard lock(mutex_);
        if (!admin_) {
            admin_ = GameServer::OpenStorage({Url("postgres"), 1});
        }
        admin_->Acquire()->ExecuteScript(sql);
    }

    // Why the cluster could not start; empty when it runs.
    std::string reason;

private:
    std::filesystem::path bin_;
    std::filesystem::path dir_;
    const passwd* user_ = nullptr;
    int port_ = 0;
    bool started_ = false;
    std::mutex mutex_;
    std::unique_ptr<GameServer::Storage> admin_;
};

}  // namespace folio::testing

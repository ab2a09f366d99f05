#pragma once
// A loopback HTTP proxy that stands between a client and a real server and breaks requests by
// a seeded schedule. Every request the client sends draws one outcome: passed through, or one
// of the faults below. Faults marked "reached the server" let the server run the request and
// lose or spoil its answer, so a client that sends it again tests the server's handling of
// resends. Plain sockets towards the client (so connections can be reset and bodies cut),
// cpp-httplib towards the server. Link PkgConfig::HTTPLIB to use it.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace folio::testing {

enum class Fault : int {
    None = 0,
    // The connection is reset as soon as the request arrives, and the next connection
    // attempt is refused the same way.
    Refuse,
    // The request is read and the connection reset; the server never sees it.
    ResetBeforeServer,
    // The server answers; the connection is reset instead of passing the answer on.
    ResetAfterServer,
    // The server answers; the answer is held back past the client's timeout.
    Delay,
    // The server answers; only half of the body is passed on before the connection closes.
    Truncate,
    // The server answers; the client gets a 500 instead.
    Status500,
    // The server is not asked; the client gets a 503.
    Status503,
    // The server answers; the client gets a 502 with an HTML page instead of JSON.
    NotJson,
    // The server answers; the client gets a 200 whose body is not JSON (a client error).
    NotJsonSuccess,
    COUNT,
};

inline constexpr std::array<std::string_view, static_cast<size_t>(Fault::COUNT)> FAULT_NAMES = {
    "none",     "refuse",   "reset before server", "reset after server",  "delay",
    "truncate", "HTTP 500", "HTTP 503",            "not JSON (HTTP 502)", "not JSON (HTTP 200)"};

inline std::string_view FaultName(Fault fault) {
    return FAULT_NAMES[static_cast<size_t>(fault)];
}

struct FaultSchedule {
    uint64_t seed = 1;
    // The share of requests that get a fault.
    double rate = 0.3;
    // Relative weights of the faults, by Fault value; None is ignored.
    std::array<double, static_cast<size_t>(Fault::COUNT)> weights{0, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    // How long a delayed answer is held back; longer than the client's timeout.
    std::chrono::milliseconds delay{1'500};
    // After this many faults every request passes through.
    uint64_t maxFaults = UINT64_MAX;
};

class FaultProxy {
public:
    using Counts = std::array<uint64_t, static_cast<size_t>(Fault::COUNT)>;

    FaultProxy(int serverPort, FaultSchedule schedule)
        : serverPort_(serverPort), schedule_(schedule), random_(schedule.seed) {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listenFd_, 64) != 0 ||
            ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            if (listenFd_ >= 0) {
                ::close(listenFd_);
            }
            throw std::runtime_error("the fault proxy could not listen");
        }
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    ~FaultProxy() {
        stop_ = true;
        acceptor_.join();
        for (auto& connection : connections_) {
            connection.thread.join();
        }
        ::close(listenFd_);
    }

    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    int port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Faults may be switched off and on while the proxy runs (the draws go on either way,
    // so a schedule stays the same whatever is switched).
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // Requests that arrived, by the outcome drawn for them (None: passed through).
    Counts counts() const {
        std::lock_guard lock(mutex_);
        return counts_;
    }
    uint64_t requests() const {
        std::lock_guard lock(mutex_);
        uint64_t total = 0;
        for (auto count : counts_) {
            total += count;
        }
        return total;
    }
    uint64_t faults() const { return requests() - counts()[0]; }
    // Requests passed on to the server.
    uint64_t forwarded() const { return forwarded_.load(); }

private:
    static constexpr int POLL_MS = 20;

    struct Connection {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    // Joins the connections that ended, so a long run does not keep their threads.
    void Reap() {
        for (auto it = connections_.begin(); it != connections_.end();) {
            if (it->done) {
                it->thread.join();
                it = connections_.erase(it);
            } else {
                ++it;
            }
        }
    }

    void AcceptLoop() {
        while (!stop_) {
            Reap();
            pollfd entry{listenFd_, POLLIN, 0};
            if (::poll(&entry, 1, POLL_MS) <= 0) {
                continue;
            }
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            if (refuseNext_.exchange(false)) {
                Reset(fd);
                continue;
            }
            const int yes = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            Connection& connection = connections_.emplace_back();
            connection.thread = std::thread([this, fd, &connection] {
                Serve(fd);
                connection.done = true;
            });
        }
    }

    Fault Draw() {
        std::lock_guard lock(mutex_);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const bool faulty = unit(random_) < schedule_.rate;
        std::discrete_distribution<int> kind(schedule_.weights.begin() + 1, schedule_.weights.end());
        const auto drawn = static_cast<Fault>(kind(random_) + 1);
        const Fault fault =
            faulty && enabled_ && faultsDrawn_ < schedule_.maxFaults ? drawn : Fault::None;
        faultsDrawn_ += fault != Fault::None ? 1 : 0;
        ++counts_[static_cast<size_t>(fault)];
        return fault;
    }

    // Reads one request head; false when the client went away or the proxy stops.
    bool ReadRequest(int fd, std::string& buffer, std::string& target) {
        size_t end;
        while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (stop_) {
                return false;
            }
            pollfd entry{fd, POLLIN, 0};
            const int ready = ::poll(&entry, 1, POLL_MS);
            if (ready == 0) {
                continue;
            }
            char chunk[4096];
            const ssize_t got = ready > 0 ? ::recv(fd, chunk, sizeof chunk, 0) : -1;
            if (got <= 0) {
                return false;
            }
            buffer.append(chunk, static_cast<size_t>(got));
        }
        const std::string_view head(buffer.data(), end);
        const size_t space = head.find(' ');
        const size_t space2 = head.find(' ', space + 1);
        if (space == std::string_view::npos || space2 == std::string_view::npos) {
            return false;
        }
        target.assign(head.substr(space + 1, space2 - space - 1));
        buffer.erase(0, end + 4);
        return true;
    }

    void Serve(int fd) {
        httplib::Client server("127.0.0.1", serverPort_);
        server.set_keep_alive(true);
        server.set_read_timeout(std::chrono::seconds(30));
        std::string buffer;
        std::string target;
        while (ReadRequest(fd, buffer, target)) {
            const Fault fault = Draw();
            if (fault == Fault::Refuse || fault == Fault::ResetBeforeServer) {
                if (fault == Fault::Refuse) {
                    refuseNext_ = true;
                }
                Reset(fd);
                return;
            }
            if (fault == Fault::Status503) {
                if (!Send(fd, Answer(503, "text/plain", "Service Unavailable", "unavailable"))) {
                    break;
                }
                continue;
            }
            ++forwarded_;
            auto result = server.Get(target);
            if (!result) {
                Reset(fd);
                return;
            }
            const std::string type = result->get_header_value("Content-Type");
            std::string answer;
            switch (fault) {
                case Fault::ResetAfterServer:
                    Reset(fd);
                    return;
                case Fault::Delay:
                    Hold(schedule_.delay);
                    answer = Answer(result->status, type, "OK", result->body);
                    break;
                case Fault::Truncate: {
                    const std::string whole = Answer(result->status, type, "OK", result->body);
                    answer = whole.substr(0, whole.size() - (result->body.size() + 1) / 2);
                    Send(fd, answer);
                    Reset(fd);
                    return;
                }
                case Fault::Status500:
                    answer = Answer(500, "text/plain", "Internal Server Error", "failed");
                    break;
                case Fault::NotJson:
                    answer = Answer(502, "text/html", "Bad Gateway",
                                    "<html><body><h1>502 Bad Gateway</h1></body></html>");
                    break;
                case Fault::NotJsonSuccess:
                    answer = Answer(200, "text/html", "OK", "<html><body>Welcome</body></html>");
                    break;
                default:
                    answer = Answer(result->status, type, "OK", result->body);
                    break;
            }
            if (!Send(fd, answer)) {
                break;
            }
        }
        ::close(fd);
    }

    void Hold(std::chrono::milliseconds delay) {
        const auto until = std::chrono::steady_clock::now() + delay;
        while (!stop_ && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
        }
    }

    static std::string Answer(int status, const std::string& type, std::string_view reason,
                              const std::string& body) {
        std::string text = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
                           "\r\nContent-Type: " + (type.empty() ? "text/plain" : type) +
                           "\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\nConnection: keep-alive\r\n\r\n";
        return text + body;
    }

    static bool Send(int fd, std::string_view data) {
        while (!data.empty()) {
            const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (sent <= 0) {
                return false;
            }
            data.remove_prefix(static_cast<size_t>(sent));
        }
        return true;
    }

    // Closes with a TCP reset instead of an orderly end.
    static void Reset(int fd) {
        const linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(fd);
    }

    int serverPort_;
    FaultSchedule schedule_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> enabled_{true};
    std::atomic<bool> refuseNext_{false};
    std::atomic<uint64_t> forwarded_{0};
    mutable std::mutex mutex_;
    std::mt19937_64 random_;
    Counts counts_{};
    uint64_t faultsDrawn_ = 0;
    // Touched by the accepting thread only (and by the destructor once it has stopped).
    std::list<Connection> connections_;
    std::thread acceptor_;
};

}  // namespace folio::testing

#pragma once
// A real HTTP server on 127.0.0.1 inside the test process (cpp-httplib on its own threads).
// Every GET goes to one handler the test may replace at any time; every request target is
// recorded in arrival order. Link PkgConfig::HTTPLIB to use it.

#include <httplib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/refusing_port.h"
#include "tests/support/wait_until.h"

namespace folio::testing {

class LoopbackHttpServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // Port 0 picks a free port. `server` lets a test bring its own (an SSLServer).
    explicit LoopbackHttpServer(int port = 0, std::unique_ptr<httplib::Server> server = nullptr)
        : server_(server ? std::move(server) : std::make_unique<httplib::Server>()) {
        server_->set_tcp_nodelay(true);
        // Stopping waits for idle kept-alive connections; keep that wait short.
        server_->set_keep_alive_timeout(1);
        // Clients that send many requests keep one connection, as a real deployment does.
        server_->set_keep_alive_max_count(1u << 20);
        server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            Handler handler;
            {
                std::lock_guard lock(mutex_);
                targets_.push_back(request.target);
                handler = handler_;
            }
            const int inFlight = ++inFlight_;
            int seen = maxInFlight_.load();
            while (inFlight > seen && !maxInFlight_.compare_exchange_weak(seen, inFlight)) {
            }
            if (handler) {
                handler(request, response);
            } else {
                response.status = 404;
            }
            --inFlight_;
        });
        port_ = port == 0 ? server_->bind_to_any_port("127.0.0.1")
                          : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
        if (port_ <= 0) {
            throw std::runtime_error("the loopback server could not bind its port");
        }
        // Called once an answer is written out (or its connection found gone).
        server_->set_logger([this](const httplib::Request&, const httplib::Response&) {
            ++answered_;
        });
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // stop() only reaches a server that already runs its accept loop.
        while (!server_->is_running()) {
            BriefPause();
        }
    }

    ~LoopbackHttpServer() {
        server_->stop();
        thread_.join();
    }

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // A port that was free a moment ago and has nothing listening on it. RefusingPort keeps
    // it from other sockets for as long as the test needs it refused.
    static int FreePort() { return RefusingPort().port(); }

    int port() const { return port_; }
    std::string Url(const std::string& path, const std::string& scheme = "http") const {
        return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
    }

    void Handle(Handler handler) {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }
    // Answers every request with `status` and `body` (JSON content type).
    void Reply(int status, std::string body) {
        Handle([status, body = std::move(body)](const httplib::Request&, httplib::Response& r) {
            r.status = status;
            r.set_content(body, "application/json");
        });
    }

    std::vector<std::string> targets() const {
        std::lock_guard lock(mutex_);
        return targets_;
    }
    size_t hits() const {
        std::lock_guard lock(mutex_);
        return targets_.size();
    }
    // The most requests the server was ever answering at once.
    int maxInFlight() const { return maxInFlight_.load(); }
    // How many answers the server has finished sending.
    size_t answered() const { return answered_.load(); }

private:
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    Handler handler_;
    std::vector<std::string> targets_;
    std::atomic<int> inFlight_{0};
    std::atomic<int> maxInFlight_{0};
    std::atomic<size_t> answered_{0};
};

}  // namespace folio::testing

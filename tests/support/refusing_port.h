#pragma once
// A loopback port that refuses connections: bound but never listening, so a connection to it
// is refused at once, and no other socket (another test's server on port 0) can take the port
// while this lives. Release() frees it, for a server the test starts on it later.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace folio::testing {

class RefusingPort {
public:
    RefusingPort() {
        // Close-on-exec, so a program the test starts does not hold the port.
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        const bool bound =
            fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        if (!bound) {
            Release();
            throw std::runtime_error("no free loopback port");
        }
        port_ = ntohs(address.sin_port);
    }
    ~RefusingPort() { Release(); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void Release() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace folio::testing

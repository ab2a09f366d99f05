#pragma once
// A session bus of the test's own (dbus-daemon in a temporary folder) and a notification
// server on it that records what it is asked, so desktop notifications are tested on the real
// protocol without touching the machine's desktop.

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GDBusMethodInvocation GDBusMethodInvocation;

namespace folio::testing {

class PrivateSessionBus {
public:
    // Starts dbus-daemon and points DBUS_SESSION_BUS_ADDRESS at it.
    PrivateSessionBus();
    ~PrivateSessionBus();
    const std::string& address() const { return address_; }

private:
    std::string folder_;
    std::string address_;
    int pid_ = -1;
};

class FakeNotificationServer {
public:
    struct Notify {
        std::string appName, summary, body;
        std::vector<std::string> actions;
        int urgency = -1;
        uint32_t id = 0;
    };

    // Connects to the bus and takes the notification service's name.
    explicit FakeNotificationServer(const std::string& address, bool answers = true);
    ~FakeNotificationServer();

    std::vector<Notify> notifies() const;
    std::vector<uint32_t> closes() const;
    // Emits the click of the notification's default action.
    void Click(uint32_t id);

    // Called on the server's thread.
    void OnCall(const std::string& method, void* parameters, GDBusMethodInvocation* invocation);

private:
    void Run(const std::string& address);

    bool answers_;
    mutable std::mutex mutex_;
    std::vector<Notify> notifies_;
    std::vector<uint32_t> closes_;
    std::vector<GDBusMethodInvocation*> unanswered_;
    uint32_t nextId_ = 100;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    bool ready_ = false;
    std::thread thread_;
};

}  // namespace folio::testing

/*
 * Runs a dbus-daemon on a socket in a temporary folder and answers org.freedesktop.Notifications
 * on it from a second thread. The bus must be up first, because the server connects to its
 * address. The server thread owns a GLib main context and loop: calls arrive there, OnCall records
 * them under the mutex, and the test thread reads copies. On teardown the loop is told to quit,
 * the thread releases its GLib objects and is joined; the bus then stops the daemon and deletes
 * the folder.
 */
#include "tests/platform/services/notify/private_session_bus.h"

#include <gio/gio.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace folio::testing {

namespace {

// GLib checks incoming calls against these signatures, so OnCall can unpack arguments with fixed
// formats. A changed argument here needs the same change in the format strings there.
constexpr const char* INTERFACE_XML = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";

constexpr const char* PATH = "/org/freedesktop/Notifications";
constexpr const char* INTERFACE = "org.freedesktop.Notifications";

}  // namespace

PrivateSessionBus::PrivateSessionBus() {
    // mkdtemp writes the final name over the X's, so this has to be a writable array. The short
    // folder also keeps the socket path small: 21 characters plus "/bus" makes 25, well inside
    // sun_path.
    char folderTemplate[] = "/tmp/folio-bus-XXXXXX";
    if (!mkdtemp(folderTemplate)) {
        throw std::runtime_error("no temporary folder for the bus");
    }
    folder_ = folderTemplate;
    const std::string socket = folder_ + "/bus";
    const std::string config = folder_ + "/bus.conf";
    // The stream is a temporary that closes at the end of this statement, so the config is
    // complete on disk before the daemon is started. The policy lets a connection own any name,
    // which the fake server needs for its RequestName.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:path="
                          << socket
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                             "<allow own=\"*\"/></policy></busconfig>\n";
    pid_ = fork();
    if (pid_ == 0) {
        // With --nofork the daemon keeps the pid of this child, so the later kill and waitpid
        // reach the daemon itself.
        execlp("dbus-daemon", "dbus-daemon", ("--config-file=" + config).c_str(), "--nofork", nullptr);
        // Reached only if exec fails. _exit skips the exit handlers and stream buffers copied from
        // the test process, and the parent notices the ended child in its wait loop.
        _exit(127);
    }
    address_ = "unix:path=" + socket;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The socket file appears at bind, a moment before the daemon listens: wait until a
    // connection is accepted.
    const auto accepts = [&socket] {
        // Each attempt uses a new socket, as one whose connect has failed should not be reused.
        // The probe is closed at once, connected or not.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
        const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        return connected;
    };
    while (!accepts()) {
        // With WNOHANG, waitpid gives 0 while the daemon runs and its pid once it has ended, so a
        // missing dbus-daemon fails within a poll or so instead of after 20 seconds.
        if (std::chrono::steady_clock::now() > deadline || waitpid(pid_, nullptr, WNOHANG) == pid_) {
            throw std::runtime_error("dbus-daemon did not start");
        }
        usleep(10'000);
    }
    // Set only when the daemon accepts connections, and replacing an inherited value, so code here
    // that finds the session bus through the variable reaches this one.
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

PrivateSessionBus::~PrivateSessionBus() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Waits for the daemon to end, so it leaves no zombie and no longer uses the folder when
        // that is deleted.
        waitpid(pid_, nullptr, 0);
    }
    std::error_code error;
    // The overload with an error code reports a failed removal there instead of throwing out of
    // the destructor.
    std::filesystem::remove_all(folder_, error);
}

FakeNotificationServer::FakeNotificationServer(const std::string& address, bool answers) : answers_(answers) {
    // Started in the body, when the other members are initialized. The address is captured by
    // value because the thread outlives the constructor's reference.
    thread_ = std::thread([this, address] { Run(address); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (true) {
        {
            // The inner scope frees the mutex before the sleep, so Run can take it to set ready_.
            // Seeing ready_ under the lock also makes context_, loop_ and connection_, written
            // earlier by Run, visible to this thread.
            std::lock_guard lock(mutex_);
            if (ready_) {
                break;
            }
        }
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("the fake notification server did not start");
        }
        usleep(5'000);
    }
}

FakeNotificationServer::~FakeNotificationServer() {
    // ready_ is set just before the loop starts, so a direct quit could come too early and be
    // lost. Posted to the context, it is dispatched only once the loop is running.
    g_main_context_invoke(context_, [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
    }, loop_);
    thread_.join();
}

void FakeNotificationServer::Run(const std::string& address) {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    // GDBus delivers calls to the context that is the thread's default at registration. Without
    // this push they would go to the global context, which this thread does not run.
    g_main_context_push_thread_default(context_);
    GError* error = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(INTERFACE_XML, nullptr);
    // Lambdas without captures convert to C callbacks, so the object comes back through the user
    // data given at registration. The property handlers stay null because the interface declares
    // no properties.
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
           GDBusMethodInvocation* invocation, gpointer self) {
            static_cast<FakeNotificationServer*>(self)->OnCall(method, parameters, invocation);
        },
        nullptr, nullptr, {}};
    const guint registration =
        g_dbus_connection_register_object(connection_, PATH, node->interfaces[0], &vtable, this, nullptr, nullptr);
    // The name is requested after the object is registered, so a client that sees the name owned
    // finds the methods already there.
    GVariant* owned = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", INTERFACE, 4u), nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (owned) {
        g_variant_unref(owned);
    }
    {
        std::lock_guard lock(mutex_);
        ready_ = true;
    }
    g_main_loop_run(loop_);
    // Withheld calls get an error, so their callers stop waiting and each invocation is finished
    // and released. No lock is needed: OnCall runs on this thread and the loop has stopped.
    for (GDBusMethodInvocation* invocation : unanswered_) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "gone");
    }
    g_dbus_connection_unregister_object(connection_, registration);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
    g_dbus_node_info_unref(node);
    g_main_context_pop_thread_default(context_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void FakeNotificationServer::OnCall(const std::string& method, void* rawParameters,
                                    GDBusMethodInvocation* invocation) {
    auto* parameters = static_cast<GVariant*>(rawParameters);
    if (method == "GetCapabilities") {
        const gchar* caps[] = {"actions", "body", nullptr};
        // The ^as format reads the array up to its null entry. Replies are tuples, hence the
        // parentheses even around one value.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
    } else if (method == "GetServerInformation") {
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "fake", "folio", "1", "1.2"));
    } else if (method == "Notify") {
        Notify notify;
        const gchar *appName = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
        guint32 replaces = 0;
        GVariantIter* actions = nullptr;
        GVariant* hints = nullptr;
        gint32 timeout = 0;
        // Strings read with & still belong to parameters and are copied below, while the iterator
        // and the hints must be released here. The replaced id, icon and timeout are unpacked only
        // because the format has to cover the whole tuple.
        g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &appName, &replaces, &icon, &summary, &body, &actions,
                      &hints, &timeout);
        notify.appName = appName;
        notify.summary = summary;
        notify.body = body;
        const gchar* action = nullptr;
        while (g_variant_iter_next(actions, "&s", &action)) {
            notify.actions.emplace_back(action);
        }
        g_variant_iter_free(actions);
        guchar urgency = 0;
        // The lookup fails if the hint is absent or is not a byte, and urgency then stays -1,
        // distinct from a sent 0.
        if (g_variant_lookup(hints, "urgency", "y", &urgency)) {
            notify.urgency = urgency;
        }
        g_variant_unref(hints);
        // Recorded before the reply goes out, so a client that has its answer will find its call
        // in notifies().
        std::lock_guard lock(mutex_);
        // Ids run 100, 101 and so on, and a call that names an id to replace gets a new one too.
        notify.id = nextId_++;
        notifies_.push_back(notify);
        if (answers_) {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", notify.id));
        } else {
            // The invocation is kept unfinished, so the caller waits until it gives up or Run
            // fails the call at shutdown.
            unanswered_.push_back(invocation);
        }
    } else if (method == "CloseNotification") {
        guint32 id = 0;
        g_variant_get(parameters, "(u)", &id);
        {
            std::lock_guard lock(mutex_);
            closes_.push_back(id);
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
        // Sent after the reply and outside the lock. The null destination makes it a broadcast.
        g_dbus_connection_emit_signal(connection_, nullptr, PATH, INTERFACE, "NotificationClosed",
                                      g_variant_new("(uu)", id, 3u), nullptr);
    }
}

// Returns a copy made under the lock, so the test can inspect it while the server thread goes on
// recording.
std::vector<FakeNotificationServer::Notify> FakeNotificationServer::notifies() const {
    std::lock_guard lock(mutex_);
    return notifies_;
}

std::vector<uint32_t> FakeNotificationServer::closes() const {
    std::lock_guard lock(mutex_);
    return closes_;
}

// Runs on the caller's thread, which GDBusConnection allows. The id is not compared with the
// recorded ones, so a test can also click an unknown notification.
void FakeNotificationServer::Click(uint32_t id) {
    g_dbus_connection_emit_signal(connection_, nullptr, PATH, INTERFACE, "ActionInvoked",
                                  g_variant_new("(us)", id, "default"), nullptr);
}

}  // namespace folio::testing

// GLib keeps per-thread and type-system caches until exit; LeakSanitizer reads this list in
// builds that have it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libglib-2.0.so\n"; }

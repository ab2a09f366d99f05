/*
 * Shows desktop notifications from a worker thread that runs its own GLib main loop. Start checks
 * that a notification service can be reached and launches the worker; Show, Close and CloseAll
 * then queue tasks with Worker::Post, and Drain runs them in order on the loop. Clicks and
 * closings arrive as libnotify callbacks on that same thread, so the map of shown notifications
 * needs no lock. A click's data goes back through ToMain. The destructor stops the callbacks
 * first, then the loop, and waits a limited time for the thread.
 */
#include "platform/services/notify/libnotify_notifier.h"

#include <gio/gio.h>
#include <libnotify/notify.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "core/log.h"

namespace folio::Platform {

namespace {

constexpr const char* SERVICE_NAME = "org.freedesktop.Notifications";
constexpr int BUS_QUERY_TIMEOUT_MS = 2000;

// A session bus address without autolaunching one: the environment's, else the user's
// runtime socket. None when neither exists.
bool HasSessionBus() {
    // An empty variable counts as unset. With a runtime folder of /run/user/1000 the socket looked
    // for is /run/user/1000/bus.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

// On true the caller owns the reply and must unref it; on false there is none. A floating `args`
// value is consumed by the call, so callers do not free it.
bool AskBus(GDBusConnection* bus, const char* method, GVariant* args, GVariant** reply) {
    GError* error = nullptr;
    *reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                         "org.freedesktop.DBus", method, args, nullptr,
                                         G_DBUS_CALL_FLAGS_NONE, BUS_QUERY_TIMEOUT_MS, nullptr, &error);
    if (error) {
        g_error_free(error);
        return false;
    }
    return true;
}

// True when someone serves notifications now or the bus can start a server on demand.
bool ServiceAvailable(GDBusConnection* bus) {
    GVariant* reply = nullptr;
    bool available = false;
    if (AskBus(bus, "NameHasOwner", g_variant_new("(s)", SERVICE_NAME), &reply)) {
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        available = owned;
        g_variant_unref(reply);
    }
    // Asked only when nobody owns the name now: a service that the bus starts on demand has no
    // owner until its first use.
    if (!available && AskBus(bus, "ListActivatableNames", nullptr, &reply)) {
        GVariantIter* names = nullptr;
        g_variant_get(reply, "(as)", &names);
        const char* name = nullptr;
        // "&s" lends a pointer into the reply, so the names are not freed one by one, and the
        // reply must outlive the loop. Only the iterator needs its own free.
        while (g_variant_iter_next(names, "&s", &name)) {
            available = available || g_strcmp0(name, SERVICE_NAME) == 0;
        }
        g_variant_iter_free(names);
        g_variant_unref(reply);
    }
    return available;
}

}  // namespace

// Owned jointly by the notifier and its thread, so a thread stuck in a call to a service that
// never answers can be left behind at shutdown without touching freed memory.
struct LibnotifyNotifier::Worker {
    struct Shown {
        // The map entry holds one reference to the notification, which Forget gives back.
        NotifyNotification* notification = nullptr;
        std::string data;
    };
    // User data of the click callback. Each one is made in ShowNow and deleted by the destroy
    // function registered with the action.
    struct ActionTarget {
        Worker* worker;
        Id id;
    };

    std::string appName;
    PostToMain postToMain;
    std::function<void(const std::string&)> activated;  // runs on the main thread

    // Held for the worker's life so libnotify shares this connection, set not to end the process.
    GDBusConnection* bus = nullptr;
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    std::thread thread;

    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
    // True from the moment a drain is attached to the loop until it takes the queue; guarded by
    // `mutex`, like the queue itself.
    bool drainScheduled = false;
    std::condition_variable finishedChanged;
    bool finished = false;
    // Set when the notifier is gone: from then on nothing reaches the main thread.
    bool abandoned = false;

    // Worker thread only.
    std::map<Id, Shown> shown;
    // Set in Run before the loop starts, so it is settled before the first ShowNow.
    bool actions = false;

    ~Worker() {
        if (bus) {
            g_object_unref(bus);
        }
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    // Any thread. The task always runs later from the worker's loop, never inside the caller
    // (a libnotify callback must not have its notification closed under it).
    void Post(std::function<void()> task) {
        {
            std::lock_guard lock(mutex);
            tasks.push_back(std::move(task));
            // One drain serves the whole queue. If three tasks are posted before the loop gets to
            // it, the first attaches the source, the other two are only queued, and a single Drain
            // runs all three in order.
            if (drainScheduled) {
                return;
            }
            drainScheduled = true;
        }
        GSource* source = g_idle_source_new();
        g_source_set_callback(source, &Worker::Drain, this, nullptr);
        g_source_attach(source, context);
        g_source_unref(source);
    }

    static gboolean Drain(gpointer self) {
        auto* worker = static_cast<Worker*>(self);
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(worker->mutex);
            // The queue is taken out and the flag cleared under the lock, but the tasks run
            // without it: a task may itself Post, which would otherwise lock the same mutex twice.
            // Such a task lands in the emptied queue and schedules a new drain.
            batch.swap(worker->tasks);
            worker->drainScheduled = false;
        }
        for (auto& task : batch) {
            task();
        }
        return G_SOURCE_REMOVE;
    }

    void Run() {
        // GDBus delivers signals to the context that is the thread's default when they are
        // subscribed to. This must come before notify_init, so that clicks and closings arrive in
        // the loop run below.
        g_main_context_push_thread_default(context);
        const bool inited = notify_init(appName.c_str());
        if (inited) {
            GList* caps = notify_get_server_caps();
            for (GList* cap = caps; cap; cap = cap->next) {
                actions = actions || g_strcmp0(static_cast<const char*>(cap->data), "actions") == 0;
            }
            g_list_free_full(caps, g_free);
        } else {
            Warn("Desktop notifications: libnotify could not start");
        }
        // Runs even when libnotify did not start, since the quit request from the destructor is
        // itself a task that needs the loop.
        g_main_loop_run(loop);
        for (auto& [id, entry] : shown) {
            // Drops the handlers and references but does not ask the service to close anything, so
            // notifications may stay on the screen after shutdown.
            Forget(entry.notification);
        }
        shown.clear();
        // libnotify keeps one connection per process, tied to this thread's context: let the
        // next notifier make its own.
        if (inited) {
            notify_uninit();
        }
        g_main_context_pop_thread_default(context);
        std::lock_guard lock(mutex);
        // Set last, after all libnotify work: the destructor takes it as the sign that joining
        // will not block on a service call.
        finished = true;
        finishedChanged.notify_all();
    }

    void ToMain(std::function<void()> action) {
        // The lock is held while posting, so once the destructor has set `abandoned` no post is
        // under way and none follows. For the same reason postToMain must queue the action and not
        // run it at once: a click handler that called Close would come back to this mutex through
        // Post.
        std::lock_guard lock(mutex);
        if (!abandoned) {
            postToMain(std::move(action));
        }
    }

    void Warn(std::string message) {
        ToMain([message = std::move(message)] { Log::Warning(message); });
    }

    static void Forget(NotifyNotification* notification) {
        // Matches the handler by its function, whatever its user data. Without this, a "closed"
        // signal could still reach OnClosed while someone else holds the notification.
        g_signal_handlers_disconnect_matched(notification, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                             reinterpret_cast<gpointer>(&Worker::OnClosed), nullptr);
        g_object_unref(notification);
    }

    void ShowNow(Id id, const std::string& title, const std::string& text, std::string data) {
        NotifyNotification* notification = notify_notification_new(title.c_str(), text.c_str(), nullptr);
        notify_notification_set_app_name(notification, appName.c_str());
        notify_notification_set_urgency(notification, NOTIFY_URGENCY_NORMAL);
        // The click action is added only if the server announced that it supports actions.
        // "default" is the key for a click on the notification itself.
        if (actions) {
            notify_notification_add_action(notification, "default", "Open", &Worker::OnAction,
                                           new ActionTarget{this, id},
                                           [](gpointer target) { delete static_cast<ActionTarget*>(target); });
        }
        // The signal's user data already carries the id, so the worker travels as object data for
        // OnClosed to find.
        g_object_set_data(G_OBJECT(notification), "folio-worker", this);
        g_signal_connect(notification, "closed", G_CALLBACK(&Worker::OnClosed),
                         reinterpret_cast<gpointer>(static_cast<uintptr_t>(id)));
        GError* error = nullptr;
        if (!notify_notification_show(notification, &error)) {
            Warn(std::string("Desktop notifications: showing failed: ") +
                 (error ? error->message : "unknown error"));
            if (error) {
                g_error_free(error);
            }
            // The notification never entered `shown`, so its reference is given back here. The
            // caller of Show already has an id; later calls to Close with it find nothing.
            Forget(notification);
            return;
        }
        shown[id] = {notification, std::move(data)};
    }

    void CloseNow(Id id) {
        auto found = shown.find(id);
        if (found == shown.end()) {
            return;
        }
        NotifyNotification* notification = found->second.notification;
        // Erased before closing, so a "closed" signal caused by our own call finds no entry and
        // OnClosed does not release the notification a second time.
        shown.erase(found);
        notify_notification_close(notification, nullptr);
        Forget(notification);
    }

    void CloseAllNow() {
        while (!shown.empty()) {
            // CloseNow removes the entry it is given, so taking the first one each time ends with
            // an empty map and no iterator is kept across an erase.
            CloseNow(shown.begin()->first);
        }
    }

    static void OnAction(NotifyNotification*, char* action, gpointer target) {
        auto* where = static_cast<ActionTarget*>(target);
        Worker* worker = where->worker;
        auto found = worker->shown.find(where->id);
        // Other action keys are ignored, and so is a click on a notification whose entry is
        // already gone.
        if (g_strcmp0(action, "default") != 0 || found == worker->shown.end()) {
            return;
        }
        // The callback and the data are copied into the action, as the entry is erased by the
        // close below and the main thread may run this much later.
        worker->ToMain([activated = worker->activated, data = found->second.data] { activated(data); });
        // Closed after libnotify's dispatch has returned: it still uses the notification.
        const Id id = where->id;
        worker->Post([worker, id] { worker->CloseNow(id); });
    }

    static void OnClosed(NotifyNotification* notification, gpointer idValue) {
        // The desktop closed it (expired, dismissed): the notification is gone, so is our entry.
        auto* worker = static_cast<Worker*>(g_object_get_data(G_OBJECT(notification), "folio-worker"));
        if (!worker) {
            return;
        }
        auto found = worker->shown.find(static_cast<Id>(reinterpret_cast<uintptr_t>(idValue)));
        // Comparing the pointer too makes sure that the entry belongs to this very notification.
        if (found != worker->shown.end() && found->second.notification == notification) {
            worker->shown.erase(found);
            // Released from the loop later, not here, because the signal is still being emitted on
            // this object.
            worker->Post([notification] { Forget(notification); });
        }
    }
};

LibnotifyNotifier::LibnotifyNotifier(std::string appName, PostToMain postToMain)
    : appName_(std::move(appName)), postToMain_(std::move(postToMain)), alive_(std::make_shared<bool>(true)) {}

LibnotifyNotifier::~LibnotifyNotifier() {
    // Goes first: a click already queued for the main thread finds its weak pointer expired and
    // does not touch this object. That check holds as long as the notifier is destroyed on the
    // main thread, where `activated` runs.
    alive_.reset();
    if (!worker_) {
        return;
    }
    std::shared_ptr<Worker> worker = worker_;
    {
        std::lock_guard lock(worker->mutex);
        worker->abandoned = true;
    }
    // Quitting goes through the queue because g_main_loop_run marks the loop as running when it
    // starts, so a direct quit before that moment would be lost. The task also keeps the worker
    // alive.
    worker->Post([worker] { g_main_loop_quit(worker->loop); });
    std::unique_lock lock(worker->mutex);
    // A service that never answers holds the thread in its call; give up on it after a second.
    if (worker->finishedChanged.wait_for(lock, std::chrono::seconds(1), [&] { return worker->finished; })) {
        lock.unlock();
        worker->thread.join();
    } else {
        lock.unlock();
        // The thread's own shared pointer keeps the Worker alive until its call returns. The
        // thread must be joined or detached before that, as destroying a joinable std::thread ends
        // the process.
        worker->thread.detach();
    }
}

bool LibnotifyNotifier::Start() {
    // The first attempt decides: after a failure later calls return false without asking the bus
    // again, and after a success no second worker is made. The bus queries below run on the
    // calling thread, each with a limit of 2000 ms.
    if (started_ || failed_) {
        return started_;
    }
    GDBusConnection* bus = nullptr;
    if (HasSessionBus()) {
        GError* error = nullptr;
        bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (error) {
            g_error_free(error);
        }
        // GLib ends the whole process with SIGTERM when the shared session connection drops;
        // a reader must outlive a restarted desktop bus.
        if (bus) {
            g_dbus_connection_set_exit_on_close(bus, FALSE);
        }
    }
    const bool available = bus && ServiceAvailable(bus);
    if (!available) {
        const bool hasBus = bus != nullptr;
        if (bus) {
            // Without a worker nobody else would release this reference; on success it passes to
            // the Worker, whose destructor does so.
            g_object_unref(bus);
        }
        failed_ = true;
        Log::Warning(hasBus ? "Desktop notifications are off: no notification service on the session bus"
                         : "Desktop notifications are off: no session bus");
        return false;
    }
    auto worker = std::make_shared<Worker>();
    worker->bus = bus;
    worker->appName = appName_;
    worker->postToMain = postToMain_;
    worker->activated = [this, alive = std::weak_ptr<bool>(alive_)](const std::string& data) {
        if (!alive.expired()) {
            onActivated.Invoke(data);
        }
    };
    // The thread holds a shared pointer of its own, which is why the queued tasks can make do with
    // a raw one: they run only on this thread.
    worker->thread = std::thread([worker] { worker->Run(); });
    worker_ = std::move(worker);
    started_ = true;
    return true;
}

std::optional<IDesktopNotifier::Id> LibnotifyNotifier::Show(std::string_view title, std::string_view text,
                                                            std::string_view data) {
    if (!started_) {
        return std::nullopt;
    }
    // Ids start at 1 and are given before the notification exists, so an id means "queued", not
    // "shown". A failure to show is only logged. Since tasks run in order, a Close right after
    // Show still finds its entry.
    const Id id = nextId_++;
    Worker* worker = worker_.get();
    worker->Post([worker, id, title = std::string(title), text = std::string(text), data = std::string(data)]() mutable {
        worker->ShowNow(id, title, text, std::move(data));
    });
    return id;
}

void LibnotifyNotifier::Close(Id id) {
    if (worker_) {
        Worker* worker = worker_.get();
        worker->Post([worker, id] { worker->CloseNow(id); });
    }
}

void LibnotifyNotifier::CloseAll() {
    if (worker_) {
        Worker* worker = worker_.get();
        worker->Post([worker] { worker->CloseAllNow(); });
    }
}

}  // namespace folio::Platform

#pragma once
// The application's life as the long-lived services see it. Losing focus or going to the
// background is a pause: the local notifications are scheduled (the chapter controller saves
// on its own); focus or foreground back is a resume; quitting runs the notifications' quit.
// SIGTERM and SIGINT become a quit request that the frame loop reads once a frame.
#include "core/event.h"

namespace folio::Engine {
class ApplicationEvents;
}
namespace folio::NNotification {
class Notification;
}

namespace folio::App {

class Lifecycle {
public:
    Lifecycle(Engine::ApplicationEvents& application, NNotification::Notification& notification);
    ~Lifecycle();
    Lifecycle(const Lifecycle&) = delete;
    Lifecycle& operator=(const Lifecycle&) = delete;

private:
    void Away(bool away);

    Engine::ApplicationEvents& application_;
    NNotification::Notification& notification_;
    EventHandle focus_ = 0;
    EventHandle pause_ = 0;
    EventHandle quit_ = 0;
    bool away_ = false;
};

// Catches SIGTERM and SIGINT for the life of the object.
class TerminationSignals {
public:
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;
    // A signal came since the start.
    static bool received();
};

}  // namespace folio::App

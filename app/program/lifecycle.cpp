/*
 * Folds focus and pause changes into one away flag, so the notifications hear OnPause and OnResume
 * only when that flag flips, and passes quit straight through. Signals take a separate path: the
 * handler only sets a flag, which received() reads later.
 */
#include "app/program/lifecycle.h"

#include <atomic>
#include <csignal>

#include "engine/application_events.h"
#include "services/notification.h"

namespace folio::App {
namespace {

volatile std::sig_atomic_t g_signalled = 0;

extern "C" void OnTerminationSignal(int) { g_signalled = 1; }

}  // namespace

Lifecycle::Lifecycle(Engine::ApplicationEvents& application, NNotification::Notification& notification)
    : application_(application), notification_(notification) {
    // Each handler takes its own value from the argument and the other from application_: losing
    // focus and then being paused gives one OnPause, and regaining focus while still paused gives
    // no OnResume.
    focus_ = application_.onFocus.Add([this](bool focus) { Away(!focus || application_.isPaused()); });
    pause_ = application_.onPause.Add([this](bool paused) { Away(paused || !application_.hasFocus()); });
    quit_ = application_.onQuit.Add([this] { notification_.OnQuit(); });
}

Lifecycle::~Lifecycle() {
    application_.onFocus.Remove(focus_);
    application_.onPause.Remove(pause_);
    application_.onQuit.Remove(quit_);
}

void Lifecycle::Away(bool away) {
    if (away == away_) {
        return;
    }
    away_ = away;
    if (away) {
        notification_.OnPause();
    } else {
        notification_.OnResume();
    }
}

TerminationSignals::TerminationSignals() {
    g_signalled = 0;
    std::signal(SIGTERM, OnTerminationSignal);
    std::signal(SIGINT, OnTerminationSignal);
}

TerminationSignals::~TerminationSignals() {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

bool TerminationSignals::received() { return g_signalled != 0; }

}  // namespace folio::App

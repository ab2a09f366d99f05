/*
 * Stores each new state before invoking its event, so listeners read the current value and a
 * nested identical call returns early; quitting is not undone.
 */
#include "engine/application_events.h"

namespace folio::Engine {

void ApplicationEvents::RaiseFocus(bool focus) {
    if (focus == hasFocus_) {
        return;
    }
    hasFocus_ = focus;
    onFocus.Invoke(focus);
}

void ApplicationEvents::RaisePause(bool pause) {
    if (pause == paused_) {
        return;
    }
    paused_ = pause;
    onPause.Invoke(pause);
}

void ApplicationEvents::RaiseQuit() {
    if (quitting_) {
        return;
    }
    quitting_ = true;
    onQuit.Invoke();
}

}  // namespace folio::Engine

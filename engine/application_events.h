#pragma once
// What the operating system tells the application about itself: the window gaining or losing
// focus, the application going to the background and coming back (pause), and the request to
// quit. The host raises them; components that must save or stop listen. Each event is raised
// only on a change, so a host that hears the same news twice does not repeat it.
#include "core/event.h"

namespace folio::Engine {

class ApplicationEvents {
public:
    // true when the application gained focus, false when it lost it.
    Event<bool> onFocus;
    // true when it went to the background, false when it came back.
    Event<bool> onPause;
    // Once, when the application is about to end.
    Event<> onQuit;

    bool hasFocus() const { return hasFocus_; }
    bool isPaused() const { return paused_; }
    bool isQuitting() const { return quitting_; }

    void RaiseFocus(bool focus);
    void RaisePause(bool pause);
    void RaiseQuit();

private:
    bool hasFocus_ = true;
    bool paused_ = false;
    bool quitting_ = false;
};

}  // namespace folio::Engine

#pragma once
// Windows wait for the player as a screen: its name, and the control autoplay presses to close
// it or go on. A window posts once its show has ended (before that the fade lets presses pass
// to what lies behind) and takes the wait back when it hides.

#include <string>
#include <vector>

#include "ui/player_waits.h"

namespace folio::Engine {
class Button;
}

namespace folio::UI {

class WindowBase;

// Posts `owner`'s screen wait; nothing without a registry or a control.
void PostScreenWait(PlayerWaits* waits, const void* owner, std::string screen, const Engine::Button* control,
                    std::vector<WaitOption> options = {});
// A window without a show animation is usable as soon as it shows (and gets no OnShow): it
// posts right away.
bool ShowsAtOnce(const WindowBase& window);

}  // namespace folio::UI

/*
 * Fills a PlayerWait of the screen kind with a single control and posts it under its owner.
 */
#include "ui/screen_wait.h"

#include "engine/button.h"
#include "engine/rect_transform.h"
#include "ui/window_base.h"

namespace folio::UI {

void PostScreenWait(PlayerWaits* waits, const void* owner, std::string screen, const Engine::Button* control,
                    std::vector<WaitOption> options) {
    if (waits == nullptr || control == nullptr) {
        return;
    }
    PlayerWait wait;
    wait.kind = PlayerWait::SCREEN;
    wait.screen = std::move(screen);
    // Only the rectangle's address is kept, so the button must outlive the posted wait.
    wait.controls = {&control->rectTransform()};
    wait.options = std::move(options);
    waits->Post(owner, std::move(wait));
}

bool ShowsAtOnce(const WindowBase& window) { return !window.showToggle; }

}  // namespace folio::UI

#pragma once
// Windows of the menu tell the player-wait registry that they are up ("screen" waits): the
// screen's name and the control that closes it or goes on.

#include <string>

#include "ui/player_waits.h"

namespace folio::Engine {
class RectTransform;
}

namespace folio::Menu::UI {

inline void PostScreenWait(folio::UI::PlayerWaits* waits, const void* owner, std::string screen,
                           const Engine::RectTransform* control) {
    if (waits == nullptr) {
        return;
    }
    folio::UI::PlayerWait wait;
    wait.kind = folio::UI::PlayerWait::SCREEN;
    wait.screen = std::move(screen);
    wait.controls.push_back(control);
    waits->Post(owner, std::move(wait));
}

inline void WithdrawScreenWait(folio::UI::PlayerWaits* waits, const void* owner) {
    if (waits != nullptr) {
        waits->Withdraw(owner);
    }
}

}  // namespace folio::Menu::UI

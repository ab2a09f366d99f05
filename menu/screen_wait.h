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
    // Every member named: assigning texts to a default-made wait trips a false
    // uninitialised-use warning of the optimiser.
    waits->Post(owner, folio::UI::PlayerWait{.kind = folio::UI::PlayerWait::SCREEN,
                                             .page = 0,
                                             .type = {},
                                             .view = {},
                                             .text = {},
                                             .screen = std::move(screen),
                                             .novel = std::nullopt,
                                             .chapter = std::nullopt,
                                             .controls = {control},
                                             .options = {},
                                             .field = nullptr,
                                             .value = {},
                                             .serial = 0});
}

inline void WithdrawScreenWait(folio::UI::PlayerWaits* waits, const void* owner) {
    if (waits != nullptr) {
        waits->Withdraw(owner);
    }
}

}  // namespace folio::Menu::UI

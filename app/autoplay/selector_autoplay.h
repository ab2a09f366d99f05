#pragma once
// Autoplay on a selector page: in each tab as it opens, the first picture the player can pay
// for, browsed to with the right button (one press a frame; the wait lists the tab's pictures
// from the one on screen), then taken with the select button, which writes the "choose" line.
// The confirmation that follows is a tap wait of its own.
#include <cstdint>
#include <functional>

#include "app/autoplay/autoplay_output.h"
#include "ui/player_waits.h"

namespace folio::Engine {
class RectTransform;
}

namespace folio::App {

class SelectorAutoplay {
public:
    using Press = std::function<void(const Engine::RectTransform& control)>;

    // Whether this part acts on the wait: a selector's choice of pictures.
    static bool Handles(const UI::PlayerWait& wait);
    // One step for this frame; false when the tab offers nothing the player can pay for.
    bool Step(const UI::PlayerWait& wait, const Press& press, AutoplayOutput& output);

private:
    uint64_t serial_ = 0;
    // Right-button presses made for the wait; -1 once its pick was pressed.
    int presses_ = 0;
};

}  // namespace folio::App

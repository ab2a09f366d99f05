#pragma once
// Turns the pages that wait only for a tap by themselves: a window that waits goes on
// BASE_DELAY plus DELAY_PER_CODE_POINT for each code point of its text after its typing ended. Answers, pictures and fields wait for the player; a tap still works at any time. While
// the reader menu or the history is open the count holds. The switch is stored in the settings
// ("AutoAdvance", off by default).
#include <string_view>
#include <vector>

#include "engine/component.h"

namespace folio::Reader::UI {

class HistoryWindow;
class ITapToContinue;
class MenuUI;

class AutoAdvance : public Engine::Component {
public:
    static constexpr float BASE_DELAY = 1.0f;
    static constexpr float DELAY_PER_CODE_POINT = 0.06f;

    AutoAdvance() : Component(Engine::Tick::Update) {}

    // Set in the scene: the windows to watch and what pauses the count (each may be absent).
    std::vector<ITapToContinue*> windows;
    const MenuUI* menu = nullptr;
    const HistoryWindow* history = nullptr;

    static float DelayFor(std::string_view text);

    bool enabled() const { return enabled_; }
    // Stores the switch when there are settings.
    void SetEnabled(bool on);
    // A page is counting down to its turn (held while paused).
    bool isCountingDown() const { return enabled_ && counting_ != nullptr; }
    bool isPaused() const;
    float remaining() const { return remaining_; }

protected:
    void OnEnable() override;
    void Update(float dt) override;

private:
    ITapToContinue* FindWaiting() const;

    bool enabled_ = false;
    ITapToContinue* counting_ = nullptr;
    // Turned by us and not yet gone on to its next page.
    ITapToContinue* continued_ = nullptr;
    // The window that waited in the last frame.
    ITapToContinue* lastWaiting_ = nullptr;
    float remaining_ = 0;
};

}  // namespace folio::Reader::UI

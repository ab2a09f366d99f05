/*
 * Moves the shutter's bar from a routine that reads the public fields afresh each frame, so a load
 * steers it just by changing them.
 */
#include "loading/load_progress_display.h"

#include "ui/shutter.h"

namespace folio::Loading {

std::optional<float> LoadProgressDisplay::Bar() const {
    // The index test also keeps a count of 0 from reaching the division.
    if (curProgress == nullptr || progressIndex >= progressCount) {
        return std::nullopt;
    }
    // With 4 slots, index 1 and a step at 0.5, this gives 0.25 * 1.5 = 0.375.
    return 1.0f / static_cast<float>(progressCount) *
           (curProgress->progress() + static_cast<float>(progressIndex));
}

void LoadProgressDisplay::Start(Engine::Component& owner, UI::Shutter& shutter) {
    Stop(owner);
    routine_ = owner.StartRoutine(Run(shutter));
}

void LoadProgressDisplay::Stop(Engine::Component& owner) {
    if (routine_.isRunning()) {
        owner.StopRoutine(routine_);
    }
    routine_ = {};
}

Engine::Routine LoadProgressDisplay::Run(UI::Shutter& shutter) {
    for (;;) {
        const std::optional<float> bar = Bar();
        if (!bar) {
            break;
        }
        shutter.SetProgress(*bar);
        co_await Engine::NextFrame();
    }
    shutter.SetProgress(1.0f);
}

}  // namespace folio::Loading

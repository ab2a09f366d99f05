#pragma once
// The shutter's bar during a load: slot `progressIndex` of `progressCount` fills with the running
// step's fraction, once per frame, until no step is running or the last slot is passed; the bar
// then reads 1 and the display ends. The menu and the novel loaders share it.
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/component.h"
#include "engine/routine.h"
#include "server/progress_handle.h"

namespace folio::UI {
class Shutter;
}

namespace folio::Loading {

class LoadProgressDisplay {
public:
    int32_t progressIndex = 0;
    int32_t progressCount = 0;
    std::shared_ptr<Server::IProgressHandle> curProgress;

    // Starts the display on `owner` (a running one is restarted); its first frame is shown at once.
    void Start(Engine::Component& owner, UI::Shutter& shutter);
    void Stop(Engine::Component& owner);
    bool isRunning() const { return routine_.isRunning(); }
    // The bar for the current state, or none when the display has ended.
    std::optional<float> Bar() const;

private:
    Engine::Routine Run(UI::Shutter& shutter);
    Engine::RoutineHandle routine_;
};

}  // namespace folio::Loading

#pragma once
// Base of the widgets the player operates. A selectable reacts only while it is interactable:
// its own flag, enabled and active, and every control group above it interactable.

#include "engine/component.h"
#include "engine/pointer_events.h"

namespace folio::Engine {

class Selectable : public Component {
public:
    bool interactable = true;
    bool IsInteractable() const;

protected:
    explicit Selectable(Tick ticks = Tick::None) : Component(ticks) {}
};

}  // namespace folio::Engine

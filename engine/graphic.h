#pragma once
// Something drawn: it has a colour and may catch the pointer. Pointer input hits only enabled
// graphics with `raycastTarget` set, on active objects whose control groups block raycasts.

#include "engine/component.h"
#include "engine/math.h"

namespace folio::Engine {

class Graphic : public Component {
public:
    Color color;
    bool raycastTarget = true;

protected:
    Graphic() : Component(Tick::None) {}
    // A graphic that changes by itself every frame (a particle effect) asks for its ticks.
    explicit Graphic(Tick ticks) : Component(ticks) {}
};

}  // namespace folio::Engine

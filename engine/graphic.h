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
};

}  // namespace folio::Engine

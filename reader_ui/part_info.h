#pragma once
// What every figure part carries: where it sits in the full character picture it was cut from.

#include <cstdint>

#include "engine/component.h"
#include "engine/math.h"

namespace folio::Reader::UI {

class PartInfo : public Engine::Component {
public:
    PartInfo() : Engine::Component(Engine::Tick::None) {}

    // Stacking priority: parts stack in ascending order, later ones drawn on top.
    int32_t transformOffset = 0;
    // Pixels of the full character picture.
    Engine::Vec2 imageSize;
    // The part's place in that picture, in pixels from the top-left corner, y down
    // (min = x, y; size = width, height).
    Engine::Rect partRect;
};

}  // namespace folio::Reader::UI

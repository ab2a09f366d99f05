/*
 * Turns a control's world corners into one press at its centre.
 */
#include "app/autoplay/tap.h"

#include "engine/pointer_input.h"
#include "engine/rect_transform.h"

namespace folio::App {
namespace {
constexpr int POINTER_ID = 1;
}

void Tap(Engine::PointerInput& pointers, const Engine::RectTransform& control) {
    Engine::Vec3 corners[4];
    control.GetWorldCorners(corners);
    // Averages opposite corners: (100, 40) and (300, 80) give (200, 60).
    const Engine::Vec2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    pointers.PointerDown(POINTER_ID, centre);
    pointers.PointerUp(POINTER_ID, centre);
}

}  // namespace folio::App

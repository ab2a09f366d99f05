#pragma once
// Finds what the pointer is over: the front-most enabled Graphic with raycastTarget set whose
// rectangle holds the point, on an active object that no control group keeps from blocking
// raycasts. Front-most is last in drawing order: later scenes, later siblings, children after
// their parent.

#include "engine/math.h"

namespace folio::Engine {

class SceneObject;
class World;

SceneObject* RaycastFrontMost(const World& world, Vec2 screenPosition);

}  // namespace folio::Engine

#pragma once
// What pointer input tells the components it reaches. A handler is the first component, on the
// hit object or its nearest ancestor, that implements the interface.

#include "engine/math.h"

namespace folio::Engine {

class SceneObject;

struct PointerEventData {
    int pointerId = 0;
    // Screen pixels, y up.
    Vec2 position;
    Vec2 pressPosition;
    // Movement since the previous event of this pointer, in pixels.
    Vec2 delta;
    bool dragging = false;
    // The front-most object under the pointer, if any.
    SceneObject* hit = nullptr;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};

// A press and a release on the same handler, without a drag in between.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData& e) = 0;
    virtual void OnEndDrag(const PointerEventData&) {}
};

}  // namespace folio::Engine

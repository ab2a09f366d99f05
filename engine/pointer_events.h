#pragma once
// What pointer input tells the components it reaches. A handler is the first component, on the
// hit object or its nearest ancestor, that implements the interface.

#include "engine/math.h"

namespace folio::Engine {

class SceneObject;

enum class PointerButton { Left, Right, Middle };

struct PointerEventData {
    int pointerId = 0;
    // Touches are always Left, the primary button.
    PointerButton button = PointerButton::Left;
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

// Receives the drags of presses on it or below it. A drag begins on the move that carries the
// pointer DRAG_THRESHOLD pixels from the press; that move is also the first OnDrag.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    // At the press: a drag may follow.
    virtual void OnInitializePotentialDrag(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData& e) = 0;
    virtual void OnEndDrag(const PointerEventData&) {}
};

}  // namespace folio::Engine

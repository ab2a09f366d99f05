#pragma once
// A scroll view: dragging moves the content (a child of the viewport) inside the viewport,
// kept in bounds: content larger than the viewport always covers it, smaller content stays at
// the top-left. With inertia the content glides on after a drag and slows down by
// `decelerationRate` per second. Positions are in the viewport's units.

#include "core/event.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/pointer_events.h"

namespace folio::Engine {

class RectTransform;

class ScrollRect : public Component, public IDragHandler {
public:
    ScrollRect() : Component(Tick::Update) {}

    RectTransform* content = nullptr;
    // Defaults to this object's own rectangle.
    RectTransform* viewport = nullptr;
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;
    folio::Event<Vec2> onValueChanged;

    // 0 is the left (or bottom) end, 1 the right (or top) end; 0 on an axis that does not scroll.
    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 position);
    Vec2 velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {}; }

    // Only the primary button scrolls. A press stops the glide.
    void OnInitializePotentialDrag(const PointerEventData& e) override;
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;

protected:
    void Update(float dt) override;

private:
    struct Bounds {
        Vec2 contentMin;
        Vec2 contentSize;
        Vec2 viewMin;
        Vec2 viewSize;
    };
    RectTransform& View() const;
    Bounds Measure() const;
    // Moves the content by `offset` (viewport units) on the axes that scroll, then back into
    // bounds; returns what was corrected.
    Vec2 MoveContent(Vec2 offset);
    Vec2 Clamp();

    bool dragging_ = false;
    Vec2 pointerStart_;
    Vec2 contentStart_;
    Vec2 velocity_;
};

}  // namespace folio::Engine

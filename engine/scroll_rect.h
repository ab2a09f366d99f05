#pragma once
// A scroll view: dragging moves the content (a child of the viewport) inside the viewport,
// kept in bounds: content larger than the viewport always covers it, smaller content stays at
// the top-left. With inertia the content glides on after a drag and slows down by
// `decelerationRate` per second. Positions are in the viewport's units. Children of the content
// that lie wholly outside the viewport are neither drawn nor hit (ScrollCulling), so a long list
// costs what its visible part costs.

#include "core/event.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/pointer_events.h"

namespace folio::Engine {

class RectTransform;
class SceneObject;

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

// Walks that visit the interface (drawing, hit testing) pass over the children of a scroll view's
// content that lie wholly outside its viewport. A walk keeps the innermost enabled scroll view
// above it (`Enter`) and asks `Cull` when it reaches that view's content.
class ScrollCulling {
public:
    // The scroll view `object` holds, when it is enabled and has content; else `outer`.
    static const ScrollRect* Enter(const SceneObject& object, const ScrollRect* outer);
    // Set up for `scroll`'s content when `object` is it; false (nothing to pass over) otherwise.
    bool Begin(const SceneObject& object, const ScrollRect* scroll);
    // A child of the content reached by Begin is wholly outside the viewport.
    bool Outside(const SceneObject& child) const;

private:
    float minX_ = 0;
    float minY_ = 0;
    float maxX_ = 0;
    float maxY_ = 0;
};

}  // namespace folio::Engine

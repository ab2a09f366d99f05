/*
 * Reshapes each drag before the scroll views see it. Rewrite weights the delta through DirectDelta
 * and moves a made-up pointer by the result, and the same rewritten event then goes to this view
 * and to the enclosing one. OnInitializePotentialDrag has to come first, since it puts that
 * pointer where the press landed.
 */
#include "ui/nested_scroll_rect.h"

#include <cmath>

#include "engine/scene_object.h"

namespace folio::UI {
namespace {

Engine::Vec2 Normalized(Engine::Vec2 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 1e-5f ? v / length : Engine::Vec2{};
}

}  // namespace

void NestedScrollRect::Awake() {
    ScrollRect::Awake();
    // The search starts one object up, so this view cannot find itself.
    Engine::SceneObject* parent = sceneObject().parent();
    parentScroll = parent != nullptr ? parent->GetComponentInParent<Engine::ScrollRect>() : nullptr;
}

// Even powers drop the sign, so the direction comes from `delta` alone. A delta of (10, 5) gives
// fourth powers 0.64 and 0.04, weights of about 0.998 and 0.062, and a result near (9.98, 0.31). A
// zero delta stays zero.
Engine::Vec2 NestedScrollRect::DirectDelta(Engine::Vec2 delta) {
    const Engine::Vec2 n = Normalized(delta);
    const Engine::Vec2 w = Normalized({n.x * n.x * n.x * n.x, n.y * n.y * n.y * n.y});
    return {delta.x * w.x, delta.y * w.y};
}

Engine::PointerEventData NestedScrollRect::Rewrite(const Engine::PointerEventData& e) {
    savedPosition = e.position;
    savedDelta = e.delta;
    const Engine::Vec2 directed = DirectDelta(e.delta);
    // The position is the press point plus the directed deltas so far, so it agrees with the
    // rewritten delta.
    lastPosition = lastPosition + directed;
    Engine::PointerEventData rewritten = e;
    rewritten.position = lastPosition;
    rewritten.delta = directed;
    return rewritten;
}

void NestedScrollRect::OnInitializePotentialDrag(const Engine::PointerEventData& e) {
    if (e.button != Engine::PointerButton::Left) {
        return;
    }
    startPosition = e.position;
    lastPosition = e.position;
    ScrollRect::OnInitializePotentialDrag(e);
    if (parentScroll != nullptr) {
        parentScroll->StopMovement();
    }
}

void NestedScrollRect::OnBeginDrag(const Engine::PointerEventData& e) {
    if (e.button != Engine::PointerButton::Left) {
        return;
    }
    if (parentScroll == nullptr) {
        ScrollRect::OnBeginDrag(e);
        return;
    }
    const Engine::PointerEventData rewritten = Rewrite(e);
    ScrollRect::OnBeginDrag(rewritten);
    parentScroll->OnBeginDrag(rewritten);
}

void NestedScrollRect::OnDrag(const Engine::PointerEventData& e) {
    if (e.button != Engine::PointerButton::Left) {
        return;
    }
    if (parentScroll == nullptr) {
        ScrollRect::OnDrag(e);
        return;
    }
    const Engine::PointerEventData rewritten = Rewrite(e);
    ScrollRect::OnDrag(rewritten);
    parentScroll->OnDrag(rewritten);
}

void NestedScrollRect::OnEndDrag(const Engine::PointerEventData& e) {
    if (e.button != Engine::PointerButton::Left) {
        return;
    }
    ScrollRect::OnEndDrag(e);
    if (parentScroll != nullptr) {
        parentScroll->OnEndDrag(e);
    }
}

}  // namespace folio::UI

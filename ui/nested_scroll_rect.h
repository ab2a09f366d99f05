#pragma once
// A scroll view inside another: a drag moves both, each along its own axis, with the drag's
// dominant direction kept and the other nearly dropped (a sideways drag in a horizontal list
// inside a vertical list scrolls the list and barely moves the page). Only the primary button
// counts. Without an enclosing scroll view it is an ordinary scroll view.

#include "engine/scroll_rect.h"

namespace folio::UI {

class NestedScrollRect : public Engine::ScrollRect {
public:
    Engine::ScrollRect* parentScroll = nullptr;
    Engine::Vec2 startPosition;
    Engine::Vec2 lastPosition;
    Engine::Vec2 savedPosition;
    Engine::Vec2 savedDelta;

    void OnInitializePotentialDrag(const Engine::PointerEventData& e) override;
    void OnBeginDrag(const Engine::PointerEventData& e) override;
    void OnDrag(const Engine::PointerEventData& e) override;
    void OnEndDrag(const Engine::PointerEventData& e) override;

    // The delta with each axis weighted by the fourth power of its share.
    static Engine::Vec2 DirectDelta(Engine::Vec2 delta);

protected:
    void Awake() override;

private:
    Engine::PointerEventData Rewrite(const Engine::PointerEventData& e);
};

}  // namespace folio::UI

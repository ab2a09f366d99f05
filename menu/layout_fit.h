#pragma once
// Sizes a rectangle to the preferred size of its own layout group, on the axes asked for, in
// every Layout phase: the content of a scroll view grows with what is put into it.

#include "engine/component.h"

namespace folio::Menu::UI {

class FitToLayout : public Engine::Component {
public:
    FitToLayout() : Component(Engine::Tick::Layout) {}
    bool fitWidth = false;
    bool fitHeight = true;
    // Sizes it now (the Layout phase does it every frame).
    void Apply();

protected:
    void LayoutUpdate() override { Apply(); }
};

}  // namespace folio::Menu::UI

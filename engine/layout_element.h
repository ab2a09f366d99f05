#pragma once
// Preferred sizes, as layout groups read them. Components that know their natural size (a label
// from its text, a layout group from its children) implement ILayoutElement; a LayoutElement
// component overrides them or takes its object out of the layout.

#include <optional>

#include "engine/component.h"

namespace folio::Engine {

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual float preferredWidth() const = 0;
    virtual float preferredHeight() const = 0;
};

class LayoutElement : public Component {
public:
    LayoutElement() : Component(Tick::None) {}
    std::optional<float> preferredWidth;
    std::optional<float> preferredHeight;
    bool ignoreLayout = false;
};

// The preferred size of a child: a LayoutElement's override, else the largest preference of
// its enabled ILayoutElement components, else its current size.
float PreferredSize(SceneObject& object, int axis);
bool IgnoresLayout(const SceneObject& object);

}  // namespace folio::Engine

#pragma once
// Vertical and horizontal layout groups: they place their active children one after the other
// (top to bottom, or left to right) inside the padding, `spacing` apart, in the Layout phase.
// A child's size along an axis is set to its preferred size when the group controls that axis,
// and stretched to the free space when it is forced to expand.

#include "engine/alignment.h"
#include "engine/layout_element.h"
#include "engine/math.h"

namespace folio::Engine {

class LayoutGroup : public Component, public ILayoutElement {
public:
    float spacing() const { return spacing_; }
    void SetSpacing(float spacing) { spacing_ = spacing; }
    Padding padding;
    // Where the children sit when they do not fill the group.
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;

    float preferredWidth() const override { return Preferred(0); }
    float preferredHeight() const override { return Preferred(1); }
    // Places the children now (the Layout phase does it every frame).
    void Apply();

protected:
    // 0 lays out along x (horizontal), 1 along y (vertical).
    explicit LayoutGroup(int mainAxis) : Component(Tick::Layout), mainAxis_(mainAxis) {}
    void LayoutUpdate() override { Apply(); }

private:
    float Preferred(int axis) const;

    int mainAxis_;
    float spacing_ = 0;
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    VerticalLayoutGroup() : LayoutGroup(1) {}
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    HorizontalLayoutGroup() : LayoutGroup(0) {}
};

}  // namespace folio::Engine

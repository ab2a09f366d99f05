/*
 * Works out how large the children of a layout group want to be and places them in a row or
 * column. Preferred sizes are gathered from the bottom up: a group asks its children, and a child
 * that is itself a group asks its own. Apply then goes through the children twice, first to find
 * the space left over and then to set sizes and positions. Both passes must skip the same
 * children, or the count and the free space would not match what is placed.
 */
#include "engine/layout_group.h"

#include <algorithm>

#include "engine/scene_object.h"

namespace folio::Engine {

bool IgnoresLayout(const SceneObject& object) {
    if (!object.activeSelf()) {
        return true;
    }
    if (!object.HasRole(SceneObject::HAS_LAYOUT_OVERRIDE)) {
        return false;
    }
    const LayoutElement* element = object.GetComponent<LayoutElement>();
    return element != nullptr && element->enabled() && element->ignoreLayout;
}

float PreferredSize(SceneObject& object, int axis) {
    // An override that is disabled, or that leaves this axis unset, falls through to the other
    // components, so one axis can be overridden alone.
    if (object.HasRole(SceneObject::HAS_LAYOUT_OVERRIDE)) {
        if (const LayoutElement* element = object.GetComponent<LayoutElement>(); element != nullptr && element->enabled()) {
            const std::optional<float>& wanted = axis == 0 ? element->preferredWidth : element->preferredHeight;
            if (wanted) {
                return *wanted;
            }
        }
    }
    // Tells a component that prefers 0 from having no such component at all: the first gives 0,
    // the second the object's current size.
    bool found = false;
    float best = 0;
    object.ForEachLayoutElement([&](const ILayoutElement& e, const Component& c) {
        if (!c.enabled()) {
            return;
        }
        best = std::max(best, axis == 0 ? e.preferredWidth() : e.preferredHeight());
        found = true;
    });
    if (found) {
        return best;
    }
    const Vec2 size = object.rectTransform().size();
    return axis == 0 ? size.x : size.y;
}

namespace {

float Axis(Vec2 v, int axis) { return axis == 0 ? v.x : v.y; }

// The alignment as fractions of the free space, measured from the left and from the top.
Vec2 AlignmentFractions(TextAnchor anchor) {
    // Relies on the anchors being numbered row by row from the top, three to a row. Index 5 gives
    // 5 % 3 = 2 and 5 / 3 = 1, so {1, 0.5}: right edge, middle height.
    const int index = static_cast<int>(anchor);
    return {static_cast<float>(index % 3) * 0.5f, static_cast<float>(index / 3) * 0.5f};
}

}  // namespace

float LayoutGroup::Preferred(int axis) const {
    const SceneObject& self = sceneObject();
    const float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
    float total = 0;
    int count = 0;
    for (size_t i = 0; i < self.childCount(); ++i) {
        SceneObject& child = self.GetChild(i);
        if (IgnoresLayout(child)) {
            continue;
        }
        const float size = PreferredSize(child, axis);
        // Sizes add up along the main axis, but across it the largest child decides. Children of
        // 30, 50 and 20 with spacing 10 need 120 along the main axis, or 50 across it, before
        // padding.
        total = axis == mainAxis_ ? total + size : std::max(total, size);
        ++count;
    }
    if (axis == mainAxis_ && count > 1) {
        total += spacing_ * static_cast<float>(count - 1);
    }
    return total + pad;
}

void LayoutGroup::Apply() {
    SceneObject& self = sceneObject();
    const Vec2 size = rectTransform().size();
    const Vec2 inner{size.x - padding.left - padding.right, size.y - padding.top - padding.bottom};
    const Vec2 align = AlignmentFractions(childAlignment);
    const int cross = 1 - mainAxis_;
    const bool control[2] = {childControlWidth, childControlHeight};
    const bool expand[2] = {childForceExpandWidth, childForceExpandHeight};

    // First pass: sizes along the main axis and what is left over.
    int count = 0;
    float used = 0;
    for (size_t i = 0; i < self.childCount(); ++i) {
        SceneObject& child = self.GetChild(i);
        if (IgnoresLayout(child)) {
            continue;
        }
        used += control[mainAxis_] ? PreferredSize(child, mainAxis_) : Axis(child.rectTransform().size(), mainAxis_);
        ++count;
    }
    if (count == 0) {
        return;
    }
    used += spacing_ * static_cast<float>(count - 1);
    // With 200 inside, two children of 50 and spacing 20, 80 is free: forced expansion gives each
    // child 40, otherwise the alignment shifts the whole run. Children that need too much are not
    // shrunk; they run past the trailing edge.
    const float free = std::max(0.0f, Axis(inner, mainAxis_) - used);
    const float extraEach = expand[mainAxis_] ? free / static_cast<float>(count) : 0;
    // Distance along the main axis from the leading edge (left, or top).
    float cursor = (mainAxis_ == 0 ? padding.left : padding.top) + (expand[mainAxis_] ? 0 : free * Axis(align, mainAxis_));

    for (size_t i = 0; i < self.childCount(); ++i) {
        SceneObject& child = self.GetChild(i);
        if (IgnoresLayout(child)) {
            continue;
        }
        RectTransform& rt = child.rectTransform();
        float sizes[2];
        for (int axis = 0; axis < 2; ++axis) {
            sizes[axis] = control[axis] ? PreferredSize(child, axis) : Axis(rt.size(), axis);
        }
        sizes[mainAxis_] += extraEach;
        if (expand[cross]) {
            sizes[cross] = std::max(sizes[cross], Axis(inner, cross));
        }
        // Children hang from the group's top-left corner.
        rt.SetAnchors({0, 1}, {0, 1});
        rt.SetSizeDelta({sizes[0], sizes[1]});
        // Negative when the child is larger than the group: a centred child then sticks out
        // equally on both sides.
        const float crossFree = Axis(inner, cross) - sizes[cross];
        const float crossLead = (cross == 0 ? padding.left : padding.top) + crossFree * Axis(align, cross);
        const float left = mainAxis_ == 0 ? cursor : crossLead;
        const float top = mainAxis_ == 0 ? crossLead : cursor;
        const Vec2 pivot = rt.pivot();
        // The position is that of the pivot, and y points up, so distances from the top turn
        // negative. A 100 by 40 child with a centred pivot, at left 10 and top 20, goes to {60,
        // -40}.
        rt.SetAnchoredPosition({left + pivot.x * sizes[0], -(top + (1 - pivot.y) * sizes[1])});
        cursor += sizes[mainAxis_] + spacing_;
    }
}

}  // namespace folio::Engine

/*
 * Fits rectangles to their surroundings. RectAspect and RectScaler remember the parent size they
 * last handled and do nothing until it changes, while SafeAreaPadding sets its offsets from the
 * canvas on each Apply.
 */
#include "ui/layout_components.h"

#include "engine/canvas.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"

namespace folio::UI {
namespace {

// The parent's size when it changed since `previous` (which is then updated).
bool ParentSizeChanged(const Engine::SceneObject& object, Engine::Vec2& previous, Engine::Vec2& size) {
    const Engine::SceneObject* parent = object.parent();
    if (parent == nullptr) {
        return false;
    }
    size = parent->rectTransform().size();
    const Engine::Vec2 d = size - previous;
    // Compares squared lengths, so changes under 0.00001 units count as none. The caller stores
    // the new size, which lets RectScaler put that off until it has a scale.
    return d.x * d.x + d.y * d.y >= 1e-10f;
}

}  // namespace

void RectAspect::Refresh() {
    Engine::Vec2 parentSize;
    if (!ParentSizeChanged(sceneObject(), prevParentSize, parentSize)) {
        return;
    }
    prevParentSize = parentSize;
    Engine::RectTransform& rt = rectTransform();
    const Engine::Vec2 own = rt.size();
    // The aspect multiplies the side that is kept: by width, 200 wide with an aspect of 0.5
    // becomes 100 high.
    if (sizeMode == SizeMode::ByWidth) {
        rt.SetSizeWithCurrentAnchors(1, own.x * aspect);
    } else {
        rt.SetSizeWithCurrentAnchors(0, own.y * aspect);
    }
}

void RectScaler::Refresh() {
    Engine::Vec2 parentSize;
    if (!ParentSizeChanged(sceneObject(), prevParentSize, parentSize)) {
        return;
    }
    const Engine::Vec2 own = rectTransform().sizeDelta();
    // A rectangle without a size has no scale that fits; it is tried again next frame.
    if (own.x == 0 || own.y == 0) {
        return;
    }
    prevParentSize = parentSize;
    const float a = parentSize.x / own.x;
    float scale = 1;
    if (scaleByHeight) {
        const float c = parentSize.y / own.y;
        // The smaller ratio fits both ways: 400 x 200 in a parent of 800 x 600 gives 2 and 3, so 2
        // is used.
        scale = scaleByWidth && a < c ? a : c;
    } else if (scaleByWidth) {
        scale = a;
    }
    rectTransform().SetLocalScale({scale, scale, 1});
}

void SafeAreaPadding::Apply() {
    const Engine::Canvas* canvas = sceneObject().GetComponentInParent<Engine::Canvas>();
    if (canvas == nullptr) {
        return;
    }
    // The canvas's own scale turns pixels into units on every screen shape.
    const Engine::Rect safe = canvas->safeAreaInCanvas();
    const Engine::Vec2 size = canvas->size();
    // Zero or negative while the safe area lies inside the canvas: ending at 960 of 1000 gives
    // -40. Offsets count from the anchors, so these values suit a rectangle stretched over the
    // whole canvas.
    const float right = applyRight ? safe.max().x - size.x : 0;
    const float top = applyTop ? safe.max().y - size.y : 0;
    const float left = applyLeft ? safe.min.x : 0;
    const float bottom = applyBottom ? safe.min.y : 0;
    Engine::RectTransform& rt = rectTransform();
    rt.SetOffsetMax({right, top});
    rt.SetOffsetMin({left, bottom});
}

}  // namespace folio::UI

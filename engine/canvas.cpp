/*
 * Derives the canvas scale from the screen and a CanvasScaler on the same object, and applies it
 * to the canvas rectangle; without an enabled scaler the scale is 1.
 */
#include "engine/canvas.h"

#include <cmath>

#include "engine/scene_object.h"

namespace folio::Engine {

float CanvasScaler::ScaleFactor(Vec2 screen) const {
    if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) {
        return 1;
    }
    const float w = std::log2(screen.x / referenceResolution.x);
    const float h = std::log2(screen.y / referenceResolution.y);
    // Twice the reference width at the reference height gives w = 1 and h = 0; matched at 0.5, the
    // scale is 2^0.5, about 1.41.
    return std::exp2(Lerp(w, h, Clamp01(matchWidthOrHeight)));
}

void Canvas::SetScreen(Vec2 pixels, Rect safeArea) {
    screen_ = pixels;
    safeArea_ = safeArea;
    Apply();
}

float Canvas::scaleFactor() const {
    const CanvasScaler* scaler = sceneObject().GetComponent<CanvasScaler>();
    return scaler != nullptr && scaler->enabled() ? scaler->ScaleFactor(screen_) : 1.0f;
}

Vec2 Canvas::size() const { return screen_ / scaleFactor(); }

Rect Canvas::safeAreaInCanvas() const {
    const float s = scaleFactor();
    return Rect{safeArea_.min / s, safeArea_.size / s};
}

void Canvas::Apply() {
    RectTransform& rt = rectTransform();
    const float s = scaleFactor();
    rt.SetAnchors({0, 0}, {0, 0});
    rt.SetPivot({0, 0});
    rt.SetAnchoredPosition({0, 0});
    // Size times scale gives back the screen: 1440 pixels at scale 2 are 720 units.
    rt.SetSizeDelta(screen_ / s);
    rt.SetLocalScale({s, s, 1});
    rt.SetLocalRotation(0);
}

}  // namespace folio::Engine

#pragma once
// The root of an interface: a Canvas on a root object turns the window's pixels into layout
// units. Its CanvasScaler scales a reference resolution (portrait 720 x 1280 units) to the
// screen, blending between matching the width and matching the height in log space; the canvas
// rectangle is then the screen in units, (0, 0) at its bottom-left, and world space stays pixels.

#include "engine/component.h"
#include "engine/math.h"

namespace folio::Engine {

class CanvasScaler : public Component {
public:
    CanvasScaler() : Component(Tick::None) {}
    Vec2 referenceResolution{720, 1280};
    // 0 matches the width, 1 the height.
    float matchWidthOrHeight = 0.5f;
    // Pixels per layout unit for a screen of `screen` pixels.
    float ScaleFactor(Vec2 screen) const;
};

class Canvas : public Component {
public:
    Canvas() : Component(Tick::Layout) {}

    // The window in pixels and the part of it not covered by notches or bars (pixels too).
    void SetScreen(Vec2 pixels, Rect safeArea);
    void SetScreen(Vec2 pixels) { SetScreen(pixels, Rect{{}, pixels}); }
    Vec2 screenSize() const { return screen_; }
    float scaleFactor() const;
    // The canvas in layout units.
    Vec2 size() const;
    Vec2 ScreenToCanvas(Vec2 pixels) const { return pixels / scaleFactor(); }
    Rect safeAreaInCanvas() const;
    // Applies the screen to the canvas rectangle (done in every Layout phase).
    void Apply();

protected:
    void Awake() override { Apply(); }
    void LayoutUpdate() override { Apply(); }

private:
    Vec2 screen_{720, 1280};
    Rect safeArea_{{}, {720, 1280}};
};

}  // namespace folio::Engine

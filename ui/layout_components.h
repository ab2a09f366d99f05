#pragma once
// Components that size or pad a rectangle from its parent or the screen. RectAspect and
// RectScaler recompute when enabled and in every Layout phase, but only act when the parent's
// size changed; SafeAreaPadding pads once, when enabled, to keep clear of notches and bars.

#include "engine/component.h"
#include "engine/math.h"

namespace folio::UI {

// Keeps the height a multiple of the width (or the width of the height).
class RectAspect : public Engine::Component {
public:
    enum class SizeMode : int32_t { ByWidth = 0, ByHeight = 1 };
    RectAspect() : Component(Engine::Tick::Layout) {}
    SizeMode sizeMode = SizeMode::ByWidth;
    float aspect = 1;
    Engine::Vec2 prevParentSize{};

protected:
    void OnEnable() override { Refresh(); }
    void LayoutUpdate() override { Refresh(); }

private:
    void Refresh();
};

// Scales the rectangle (as set, not as laid out) to fit its parent: by the width, the
// height, or whichever fits inside.
class RectScaler : public Engine::Component {
public:
    RectScaler() : Component(Engine::Tick::Layout) {}
    bool scaleByWidth = true;
    bool scaleByHeight = true;
    Engine::Vec2 prevParentSize{};
    bool scaleWidth() const { return scaleByWidth; }
    void SetScaleWidth(bool on) { scaleByWidth = on; }
    bool scaleHeight() const { return scaleByHeight; }
    void SetScaleHeight(bool on) { scaleByHeight = on; }

protected:
    void OnEnable() override { Refresh(); }
    void LayoutUpdate() override { Refresh(); }

private:
    void Refresh();
};

// Moves the rectangle's edges in by the parts of the screen outside the safe area, in the
// units of the canvas above it.
class SafeAreaPadding : public Engine::Component {
public:
    SafeAreaPadding() : Component(Engine::Tick::None) {}
    bool applyLeft = true;
    bool applyRight = true;
    bool applyTop = true;
    bool applyBottom = true;
    // Pads again (done when enabled).
    void Apply();

protected:
    void OnEnable() override { Apply(); }
};

}  // namespace folio::UI

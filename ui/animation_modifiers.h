#pragma once
// The modifiers of the interface animations. Each maps the normalized time t to one property
// of the animated object; the wrappers (FadingAnimation, PlayTime, SkipTime) reshape the time
// of another modifier. Values interpolate linearly in t and are not clamped unless stated.
// A modifier whose object lacks the part it drives (a control group, a layout group) logs an
// error when it starts and then does nothing.

#include <memory>
#include <optional>

#include "engine/math.h"
#include "ui/animation_modifier.h"

namespace folio::Engine {
class CanvasGroup;
class LayoutGroup;
class RectTransform;
}  // namespace folio::Engine

namespace folio::Animation::Modifiers {

using Engine::Vec2;
using Engine::Vec3;

// Switches its object off when the animation reaches its end.
class DisableOnEnd : public IAnimationModifier {
public:
    void Init(Engine::SceneObject& obj, float time) override;
    void Evaluate(float t) override;
    Engine::SceneObject* target = nullptr;
};

// Fades the control group and lets it take input only once a show has fully ended.
class DisplayState : public IAnimationModifier {
public:
    // Showing rises from alpha 0 by 1, hiding falls from 1 by 1.
    explicit DisplayState(bool showing) : show(showing), fromAlpha(showing ? 0.0f : 1.0f), alphaChange(showing ? 1.0f : -1.0f) {}
    DisplayState(bool showing, float startAlpha, float change) : show(showing), fromAlpha(startAlpha), alphaChange(change) {}
    void Init(Engine::SceneObject& obj, float time) override;
    void Evaluate(float t) override;
    bool show;
    float fromAlpha;
    float alphaChange;
    Engine::CanvasGroup* group = nullptr;
};

// Eases another modifier: it is evaluated at clamp(2t, 0, 1) * (1 - (1 - t)^3).
class FadingAnimation : public IAnimationModifier {
public:
    explicit FadingAnimation(std::shared_ptr<IAnimationModifier> inner) : other(std::move(inner)) {}
    void Init(Engine::SceneObject& obj, float time) override;
    void Evaluate(float t) override;
    std::shared_ptr<IAnimationModifier> other;
};

class LayoutGroupSpacing : public IAnimationModifier {
public:
    LayoutGroupSpacing(float start, float end) : from(start), to(end) {}
    void Init(Engine::SceneObject& obj, float time) override;
    void Evaluate(float t) override;
    float from;
    float to;
    Engine::LayoutGroup* group = nullptr;
};

// Scales between two local scales; a given lossy (world) scale is turned into the local scale
// that produces it on x and y.
class LinearScale : public IAnimationModifier {
public:
    LinearScale(std::optional<Vec3> lossyStart, std::optional<Vec3> lossyEnd)
        : lossyScaleStart(lossyStart), lossyScaleEnd(lossyEnd) {}
    LinearScale(float lossyStart, float lossyEnd)
        : lossyScaleStart(Vec3{lossyStart, lossyStart, lossyStart}), lossyScaleEnd(Vec3{lossyEnd, lossyEnd, lossyEnd}) {}
    void Init(Engine::SceneObject& obj, float time) override;
    void Evaluate(float t) override;
    Vec3 scaleStart{1, 1, 1};
    Vec3 scaleEnd{1, 1, 1};
    std::optional<Vec3> lossyScaleStart;
    std::optional<Vec3> lossyScaleEnd;
    Engine::RectTransform* transform = nullptr;
};

// Runs another modifier during the first `playTime` seconds, then holds its end state.
class PlayTime : public IAnimationModifier {
public:
    PlayTime(std::shared_ptr<IAnimationModifier> inner, float time) : other(std::move(inner)), playTime(time) {}
    void Init(Engine::SceneObject& obj, float time) override;
    void Evaluate(float t) override;
    std::shared_ptr<IAnimationModifier> other;
    float playTime;
    float playDelta = 1;
};

class RTAnchorOffset : public IAnimationModifier {
public:
    RTAnchorOffset(float fromMinX, float fromMinY, float fromMaxX, float fromMaxY, float toMinX, float toMinY,
                   float toMaxX, float toMaxY)
        : fromAnchorMin{fromMinX, fromMinY}, fromAnchorMax{fromMaxX, fromMaxY}, toAnchorMin{toMinX, toMinY},
          toAnchorMax{toMaxX, toMaxY} {}
    void Init(Engine::SceneObject& obj, float time) override;
    void Evaluate(float t) override;
    Vec2 fromAnchorMin;
    Vec2 fromAnchorMax;
    Vec2 toAnchorMin;
    Vec2 toAnchorMax;
    Engine::RectTransform* rt = nullptr;
};

class RTPivotOffset : public IAnimationModifier {
public:
    RTPivotOffset(float fromX, float fromY, float toX, float toY) : from{fromX, fromY}, to{toX, toY} {}
    void Init(Engine::SceneObject& obj, float time) override;
    void Evaluate(float t) override;
    Vec2 from;
    Vec2 to;
    Engine::RectTransform* rt = nullptr;
};

class RTPosition : public IAnimationModifier {
public:
    RTPosition(float fromX, float fromY, float toX, float toY) : from{fromX, fromY}, to{toX, toY} {}
    void Init(Engine::SceneObject& obj, float time) override;
    void Evaluate(float t) override;
    Vec2 from;
    Vec2 to;
    Engine::RectTransform* rt = nullptr;
};

// Scales x and y; the z scale is set to 0 (the interface is flat).
class Scaling : public IAnimationModifier {
public:
    Scaling() = default;
    Scaling(float fromX, float fromY, float fromZ, float toX, float toY, float toZ)
        : fromScale{fromX, fromY, fromZ}, toScale{toX, toY, toZ} {}
    void Init(Engine::SceneObject& obj, float time) override;
    void Evaluate(float t) override;
    Vec3 fromScale{1, 1, 1};
    Vec3 toScale{1, 1, 1};
    Engine::RectTransform* transform = nullptr;
};

// Shakes the object sideways around where it stood: a swing of `amplitude` units that dies
// away over the animation, computed from t alone, `swings` times back and forth, and back in
// place at t = 1.
class Shake : public IAnimationModifier {
public:
    Shake(Vec2 swing, float count, float decay = 4) : amplitude(swing), swings(count), damping(decay) {}
    void Init(Engine::SceneObject& obj, float time) override;
    void Evaluate(float t) override;
    // The offset from the rest position at t.
    Vec2 OffsetAt(float t) const;
    Vec2 amplitude;
    float swings;
    float damping;
    Vec2 rest{};
    Engine::RectTransform* rt = nullptr;
};

// Lets another modifier wait `skipTime` seconds, then run during the rest of the animation.
class SkipTime : public IAnimationModifier {
public:
    SkipTime(std::shared_ptr<IAnimationModifier> inner, float time) : other(std::move(inner)), skipTime(time) {}
    void Init(Engine::SceneObject& obj, float time) override;
    void Evaluate(float t) override;
    std::shared_ptr<IAnimationModifier> other;
    float skipTime;
    float skipDelta = 0;
};

// A curved flight in world space from `startPos` to `endPos` that bulges to one side,
// perpendicular to the flight in the screen plane.
class WaveMotion : public IAnimationModifier {
public:
    WaveMotion(Vec3 start, Vec3 end, bool randomVelocity) : startPos(start), endPos(end), isRandomVelocity(randomVelocity) {}
    void Init(Engine::SceneObject& obj, float time) override;
    void Evaluate(float t) override;
    // Makes the random speeds repeatable (tests).
    static void SeedRandom(uint32_t seed);

    Vec3 startPos;
    Vec3 endPos;
    bool isRandomVelocity;
    Engine::RectTransform* transform = nullptr;
    Vec3 initialVelocity{};
    float time = 0;
};

}  // namespace folio::Animation::Modifiers

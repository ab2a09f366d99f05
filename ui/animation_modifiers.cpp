/*
 * Implements the individual effects that an animation plays. Init finds the part of the object to
 * drive and keeps a raw pointer to it, and Evaluate writes the value for t through that pointer,
 * so Init must run first and the object must outlive the playing. FadingAnimation, PlayTime and
 * SkipTime own an inner modifier and pass it a remapped t. The random wave speeds come from one
 * generator shared by all WaveMotion objects.
 */
#include "ui/animation_modifiers.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "core/log.h"
#include "engine/canvas_group.h"
#include "engine/layout_group.h"
#include "engine/scene_object.h"

namespace folio::Animation::Modifiers {
namespace {

using Engine::Clamp01;
using Engine::Lerp;

template <class T>
T* RequireComponent(Engine::SceneObject& obj, const char* modifier, const char* part) {
    T* found = obj.GetComponent<T>();
    if (found == nullptr) {
        Log::Error(std::string(modifier) + ": '" + obj.name() + "' has no " + part);
    }
    return found;
}

// Seeded from the device on first use; WaveMotion::SeedRandom reseeds this same engine.
std::mt19937& Random() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

}  // namespace

void DisableOnEnd::Init(Engine::SceneObject& obj, float) { target = &obj; }

void DisableOnEnd::Evaluate(float t) {
    if (target != nullptr && ApproximatelyEqual(t, 1)) {
        target->SetActive(false);
    }
}

void DisplayState::Init(Engine::SceneObject& obj, float) {
    group = RequireComponent<Engine::CanvasGroup>(obj, "DisplayState", "control group");
}

void DisplayState::Evaluate(float t) {
    if (group == nullptr) {
        return;
    }
    group->SetAlpha(std::clamp(fromAlpha + alphaChange * t, 0.0f, 1.0f));
    // Input stays off through the whole fade, and a hide never turns it on, not even at t = 1.
    const bool acceptsInput = show && ApproximatelyEqual(t, 1);
    group->SetInteractable(acceptsInput);
    group->SetBlocksRaycasts(acceptsInput);
}

void FadingAnimation::Init(Engine::SceneObject& obj, float time) { other->Init(obj, time); }

// The first factor ramps up over the first half and the second eases out. At t = 0.25 the inner
// modifier gets 0.5 * 0.578 = 0.289, and at t = 0.5 it gets 0.875.
void FadingAnimation::Evaluate(float t) {
    const float rest = 1 - t;
    other->Evaluate(Clamp01(2 * t) * (1 - rest * rest * rest));
}

void LayoutGroupSpacing::Init(Engine::SceneObject& obj, float) {
    group = RequireComponent<Engine::LayoutGroup>(obj, "LayoutGroupSpacing", "layout group");
}

void LayoutGroupSpacing::Evaluate(float t) {
    if (group != nullptr) {
        group->SetSpacing(from + Clamp01(t) * (to - from));
    }
}

void LinearScale::Init(Engine::SceneObject& obj, float) {
    transform = &obj.rectTransform();
    // Both scales are read before SetLocalScale below changes them. Local divided by world cancels
    // the parents' scale: with local 0.5 and world 1, a wanted world scale of 2 becomes local 1.
    const Vec3 local = transform->localScale();
    const Vec3 world = transform->lossyScale();
    // A zero world scale cannot be divided out; the wanted value is then taken as local.
    auto toLocal = [&](Vec3 wanted) {
        auto axis = [](float l, float w, float want) { return w != 0 ? l / w * want : want; };
        return Vec3{axis(local.x, world.x, wanted.x), axis(local.y, world.y, wanted.y), local.z};
    };
    scaleStart = lossyScaleStart ? toLocal(*lossyScaleStart) : local;
    scaleEnd = lossyScaleEnd ? toLocal(*lossyScaleEnd) : local;
    transform->SetLocalScale(scaleStart);
}

void LinearScale::Evaluate(float t) { transform->SetLocalScale(Lerp(scaleStart, scaleEnd, t)); }

void PlayTime::Init(Engine::SceneObject& obj, float time) {
    // The inner modifier is told its own playing time, not the length of the whole animation.
    other->Init(obj, playTime);
    // The share of the animation the inner modifier uses. Playing 0.5 of 2 seconds gives 0.25, so
    // t = 0.125 is its halfway point and from t = 0.25 on it gets 1.
    playDelta = time > 0 ? playTime / time : 0;
}

void PlayTime::Evaluate(float t) {
    // No time to play in: the inner modifier is at its end from the start.
    other->Evaluate(playDelta > 0 ? std::min(playDelta, t) / playDelta : 1.0f);
}

void RTAnchorOffset::Init(Engine::SceneObject& obj, float) { rt = &obj.rectTransform(); }

void RTAnchorOffset::Evaluate(float t) {
    rt->SetAnchorMin(Lerp(fromAnchorMin, toAnchorMin, t));
    rt->SetAnchorMax(Lerp(fromAnchorMax, toAnchorMax, t));
}

void RTPivotOffset::Init(Engine::SceneObject& obj, float) { rt = &obj.rectTransform(); }
void RTPivotOffset::Evaluate(float t) { rt->SetPivot(Lerp(from, to, t)); }

void RTPosition::Init(Engine::SceneObject& obj, float) { rt = &obj.rectTransform(); }
void RTPosition::Evaluate(float t) { rt->SetAnchoredPosition(Lerp(from, to, t)); }

void Scaling::Init(Engine::SceneObject& obj, float) { transform = &obj.rectTransform(); }

void Scaling::Evaluate(float t) {
    transform->SetLocalScale(Vec3{Lerp(fromScale.x, toScale.x, t), Lerp(fromScale.y, toScale.y, t), 0});
}

void Shake::Init(Engine::SceneObject& obj, float) {
    rt = &obj.rectTransform();
    // The offsets are added to this stored position and not to the current one, so they do not
    // pile up from frame to frame.
    rest = rt->anchoredPosition();
}

Vec2 Shake::OffsetAt(float t) const {
    // The damped swing does not reach 0 by itself, for instance with a fractional count of swings,
    // so the ends are forced to the rest position.
    if (t <= 0 || t >= 1) {
        return {};
    }
    constexpr float TWO_PI = 6.28318530718f;
    const float swing = std::exp(-damping * t) * std::sin(TWO_PI * swings * t);
    return amplitude * swing;
}

void Shake::Evaluate(float t) { rt->SetAnchoredPosition(rest + OffsetAt(t)); }

void SkipTime::Init(Engine::SceneObject& obj, float time) {
    other->Init(obj, time - skipTime);
    // Skipping 1 of 4 seconds gives 0.25: the inner modifier gets 0 until t = 0.25, 0.5 at t =
    // 0.625 and 1 at the end.
    skipDelta = time > 0 ? skipTime / time : 0;
}

void SkipTime::Evaluate(float t) {
    // Skipping the whole animation (or more) leaves the inner modifier at its start until the end.
    if (skipDelta >= 1) {
        other->Evaluate(t >= 1 ? 1.0f : 0.0f);
        return;
    }
    other->Evaluate(std::max(t - skipDelta, 0.0f) / (1 - skipDelta));
}

void WaveMotion::SeedRandom(uint32_t seed) { Random().seed(seed); }

void WaveMotion::Init(Engine::SceneObject& obj, float animationTime) {
    time = animationTime;
    transform = &obj.rectTransform();
    const Vec3 d = startPos - endPos;
    const float length = d.Length();
    // When start and end nearly coincide there is no direction to normalize; a zero vector avoids
    // the division and gives a flight without a bulge.
    const Vec3 n = length > 1e-5f ? d / length : Vec3{};
    const float speed = isRandomVelocity ? static_cast<float>(std::uniform_int_distribution<int>(70, 149)(Random())) : 120.0f;
    // The flight direction turned a quarter in the screen plane, so a flight along +x bulges
    // towards +y. Multiplying by time turns units per second into units per whole animation, which
    // is what t measures.
    initialVelocity = Vec3{-n.y * speed * time, n.x * speed * time, 0};
    transform->SetPosition(startPos);
}

void WaveMotion::Evaluate(float t) {
    // The part along the flight grows with t squared, so it starts slowly, while the sideways part
    // is t * (1 - t) * initialVelocity. That is 0 at both ends and largest at t = 0.5: speed 120
    // over 1 second bulges by 30 units.
    transform->SetPosition(startPos + t * ((endPos - startPos) * t + (1 - t) * initialVelocity));
}

}  // namespace folio::Animation::Modifiers

#pragma once
// The small icon that flies between the resource panel and a control: a pooled object that
// plays one curved flight and switches itself off at the end, which gives it back to its pool.
// Its modifiers are made once and reused by every flight.

#include <functional>
#include <memory>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object_template.h"
#include "ui/animation_modifier.h"

namespace folio::Engine {
class ObjectTemplate;
class RectTransform;
}  // namespace folio::Engine

namespace folio::Animation {
class AnimatedObject;
namespace Modifiers {
class WaveMotion;
}
}  // namespace folio::Animation

namespace folio::Menu::UI {

// The centre of a rectangle in world space.
Engine::Vec3 WorldCentre(const Engine::RectTransform& rect);

class FlyParticle final : public Engine::Component {
public:
    FlyParticle() : Component(Engine::Tick::None) {}
    // From `start` to `end` (world space) over `flyTime` seconds; `onEnd` once it is there.
    void Fly(Engine::Vec3 start, Engine::Vec3 end, float flyTime, std::function<void()> onEnd);
    bool isFlying() const;

private:
    Animation::AnimatedObject* animated_ = nullptr;
    std::shared_ptr<Animation::Modifiers::WaveMotion> wave_;
    Animation::ModifierList modifiers_;
};

// Keeps the templates of the flying icons for as long as the panel that flies them.
class FlyTemplates final : public Engine::Component {
public:
    FlyTemplates() : Component(Engine::Tick::None) {}
    std::unique_ptr<Engine::ObjectTemplate> gem;
    std::unique_ptr<Engine::ObjectTemplate> key;
};

}  // namespace folio::Menu::UI

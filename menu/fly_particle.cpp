/*
 * Flies a pooled icon along a curved path between two world points. The animated object and the
 * modifiers are set up on the first flight and only given new end points after that.
 */
#include "menu/fly_particle.h"

#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "ui/animated_object.h"
#include "ui/animation_modifiers.h"

namespace folio::Menu::UI {

namespace Mods = Animation::Modifiers;

Engine::Vec3 WorldCentre(const Engine::RectTransform& rect) {
    Engine::Vec3 c[4];
    // Corners 0 and 2 are opposite, so their average is the centre; z is dropped.
    rect.GetWorldCorners(c);
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2, 0};
}

void FlyParticle::Fly(Engine::Vec3 start, Engine::Vec3 end, float flyTime, std::function<void()> onEnd) {
    if (animated_ == nullptr) {
        animated_ = sceneObject().GetComponent<Animation::AnimatedObject>();
        if (animated_ == nullptr) {
            animated_ = &sceneObject().AddComponent<Animation::AnimatedObject>();
        }
        wave_ = std::make_shared<Mods::WaveMotion>(start, end, true);
        modifiers_ = {std::make_shared<Mods::DisableOnEnd>(), wave_};
    }
    // `modifiers_` shares this object, so new ends set here reach the flight.
    wave_->startPos = start;
    wave_->endPos = end;
    animated_->PlayOneShot(flyTime, std::move(onEnd), modifiers_);
}

bool FlyParticle::isFlying() const { return animated_ != nullptr && animated_->isPlaying(); }

}  // namespace folio::Menu::UI

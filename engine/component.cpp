/*
 * Keeps a component's active state in step with its own flag and its object's state in the
 * hierarchy. Changes go through RefreshActive, which does nothing unless the combined state
 * differs from the stored one. Routines run in the world's scheduler with this component as their
 * owner.
 */
#include "engine/component.h"

#include "core/log.h"
#include "engine/safe_call.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace folio::Engine {

RectTransform& Component::rectTransform() const { return object_->rectTransform(); }
World& Component::world() const { return object_->world(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    // Without an object there is no world to register with, so only the flag is kept.
    if (object_ != nullptr) {
        RefreshActive();
    }
}

void Component::RefreshActive() {
    const bool active = enabled_ && object_->activeInHierarchy();
    if (active == activeAndEnabled_) {
        return;
    }
    // Stored before the callbacks, so that OnEnable can already start routines and a nested
    // SetEnabled compares against the new state.
    activeAndEnabled_ = active;
    World& w = object_->world();
    if (active) {
        w.AddTicks(*this);
        SafeCall([this] { OnEnable(); });
    } else {
        w.RemoveTicks(*this);
        w.routines().StopAll(this);
        SafeCall([this] { OnDisable(); });
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!activeAndEnabled_) {
        Log::Error("StartRoutine: the component on '" + (object_ != nullptr ? object_->name() : std::string()) +
                   "' is not active; the routine does not run");
        return {};
    }
    return object_->world().routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { object_->world().routines().Stop(handle); }

void Component::StopAllRoutines() { object_->world().routines().StopAll(this); }

}  // namespace folio::Engine

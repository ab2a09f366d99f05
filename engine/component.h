#pragma once
// Behaviour attached to a SceneObject. The lifecycle, in order:
//   Awake      once, when added to the object;
//   OnEnable   whenever the component becomes enabled while its object is active in the
//              hierarchy (including right after Awake when both already hold);
//   Update / AnimationUpdate / LayoutUpdate
//              once per frame in the Components, Animation and Layout phases, while enabled
//              and active, for the ticks the component asked for;
//   OnDisable  when it stops being enabled-and-active; its routines stop first;
//   OnDestroy  once, when its object is destroyed (after OnDisable when it was enabled).
// A failure in any of them ends only that call and goes to the log.

#include <cstdint>
#include <memory>

#include "engine/routine.h"

namespace folio::Engine {

class ILayoutElement;
class SceneObject;
class RectTransform;
class World;

enum class Tick : uint8_t { None = 0, Update = 1, Animation = 2, Layout = 4 };
constexpr Tick operator|(Tick a, Tick b) { return static_cast<Tick>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b)); }
constexpr bool HasTick(Tick set, Tick one) { return (static_cast<uint8_t>(set) & static_cast<uint8_t>(one)) != 0; }

class Component {
public:
    // Components written by the application usually update every frame; the built-in widgets
    // pass the ticks they need (often none) so that idle objects cost nothing per frame.
    explicit Component(Tick ticks = Tick::Update) : ticks_(ticks) {}
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& sceneObject() const { return *object_; }
    RectTransform& rectTransform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return activeAndEnabled_; }

    // The routine stops when this component is disabled or destroyed. Starting one on a
    // component that is not active and enabled is an error: nothing runs.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Guards callbacks that may outlive this component (expired once it is destroyed).
    std::weak_ptr<const void> LivenessToken() const { return alive_; }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Update(float /*dt*/) {}
    virtual void AnimationUpdate(float /*dt*/) {}
    virtual void LayoutUpdate() {}
    virtual void OnDestroy() {}

private:
    friend class SceneObject;
    friend class World;
    // Called by the object when enabled-and-active may have changed.
    void RefreshActive();

    SceneObject* object_ = nullptr;
    Tick ticks_;
    bool enabled_ = true;
    bool activeAndEnabled_ = false;
    bool awoken_ = false;
    // This component as a layout element, looked up once when it is added (the layout pass
    // asks every frame, and a cross-cast each time would dominate it).
    ILayoutElement* layoutRole_ = nullptr;
    // Slot in the world's tick lists, or -1.
    int32_t tickSlot_[3] = {-1, -1, -1};
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace folio::Engine

#pragma once
// The base of every window: a panel that fades in when shown and out when hidden, and tells
// its listeners once when a hide starts (`onHide`) and once when it has finished (`onHided`).
// There is no window stack; callers chain windows through the hide events.
//
// Lifecycle: hidden -> BaseShow -> showing -> shown (OnShow) -> Hide -> hiding (onHide,
// isActive false) -> hidden (OnHide: object inactive, onHided). A forced hide goes straight to
// hidden and fires nothing; its listeners stay for a later hide. A window without an animated
// root shows and hides at once (OnShow is not called for it).

#include <memory>

#include "core/event.h"
#include "engine/canvas_group.h"
#include "engine/component.h"
#include "ui/animated_object.h"
#include "ui/toggle_state.h"

namespace folio::UI {

class WindowBase : public Engine::Component {
public:
    WindowBase() : Component(Engine::Tick::None) {}

    // The animated root; it needs a control group for the fade. Set by the window's builder.
    Animation::AnimatedObject* windowAO = nullptr;
    // Shown or showing; false from the moment a hide starts.
    bool isActive() const { return isActive_; }
    // One-shot: listeners are removed as the event fires.
    folio::Event<> onHide;
    folio::Event<> onHided;
    // Whether the current hide fires the events (set by each hide).
    bool fireEvents = true;
    std::unique_ptr<Animation::ToggleState> showToggle;
    bool isAnimationsInited = false;

    static constexpr float SHOW_TIME = 0.2f;
    static constexpr float HIDE_TIME = 0.15f;

    // Builds the animations once.
    void InitAnimations();
    virtual void BaseShow();
    virtual void Hide(bool forceHide);
    void Hide() { Hide(false); }
    // The show animation has ended.
    virtual void OnShow() {}
    // A hide has ended: the object goes inactive, then `onHided` fires (unless forced).
    virtual void OnHide();

protected:
    // The show and hide fades of the animated root; subclasses call this first.
    virtual void OnInitAnimations();

private:
    bool isActive_ = false;
};

// A window with controls: its interactable flag survives the show animation, which would
// otherwise make the controls usable at its end.
class InteractableWindowBase : public WindowBase {
public:
    // The group whose controls the flag governs. Set by the window's builder.
    Engine::CanvasGroup* interactableGroup = nullptr;
    // True only while the window is also shown.
    bool isInteractable() const { return isInteractable_ && isActive(); }
    virtual void SetInteractable(bool value);
    void OnShow() override;

private:
    bool isInteractable_ = true;
};

}  // namespace folio::UI

#pragma once
// The gems and keys panel at the top of the screen, as the screens and windows that use it see
// it (the menu's ResourcesPanel implements it). Visibility works as a stack: every change a
// screen makes is given back by exactly one pop from the same screen. A counter can freeze its
// number while a reward is on its way (preview) and fly a small icon between itself and a
// control.

#include <functional>

namespace folio::Engine {
class RectTransform;
}

namespace folio::UI {

class IResourceCounter {
public:
    virtual ~IResourceCounter() = default;
    // While set the shown count stays as it is; turning it off shows the current count.
    virtual bool preview() const = 0;
    virtual void SetPreview(bool enabled) = 0;
    // Flies an icon from this counter to `target` (`resToTarget`), or from `target` to this
    // counter, over `flyTime` seconds; `onFlyEnd` runs once when it lands (not at all when the
    // target's object was destroyed meanwhile).
    virtual void CreateFlyParticle(const Engine::RectTransform& target, bool resToTarget, float flyTime,
                                   std::function<void()> onFlyEnd) = 0;
};

class IResourcesPanel {
public:
    virtual ~IResourcesPanel() = default;
    // Pushes the shown (or hidden) state on both counters.
    virtual void SetStateAll(bool showed) = 0;
    // Pushes shown gems and hidden keys; KeysOnly the other way round.
    virtual void GemsOnly() = 0;
    virtual void KeysOnly() = 0;
    // Both counters give back their previous state.
    virtual void PopStateAll() = 0;
    virtual IResourceCounter& gemsIcon() = 0;
    virtual IResourceCounter& keysIcon() = 0;
};

}  // namespace folio::UI

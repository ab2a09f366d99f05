#pragma once
// The gems and keys counters at the top of the screen, as the reader's overlay and its
// end-of-chapter window drive them. Visibility works as a stack: whoever pushes a state pops it
// again when it closes. A counter in preview keeps showing its old count while a reward is on
// its way, and a small icon can fly between a counter and a point on screen.
#include <functional>

namespace folio::Engine {
class RectTransform;
}

namespace folio::Reader::UI {

class IResourceCounter {
public:
    virtual ~IResourceCounter() = default;
    virtual bool preview() const = 0;
    // Off refreshes the count shown with the real one.
    virtual void SetPreview(bool enabled) = 0;
    // Flies one icon over `flyTime` seconds: from the counter to `target` when `resToTarget`,
    // else from `target` to the counter; `onFlyEnd` runs when it lands.
    virtual void CreateFlyParticle(const Engine::RectTransform& target, bool resToTarget,
                                   float flyTime, std::function<void()> onFlyEnd) = 0;
};

class IResourceCounters {
public:
    virtual ~IResourceCounters() = default;
    // Each of these pushes one state on both counters; PopStateAll gives it back.
    virtual void SetStateAll(bool showed) = 0;
    virtual void GemsOnly() = 0;
    virtual void PopStateAll() = 0;
    virtual IResourceCounter& gemsCounter() = 0;
    virtual IResourceCounter& keysCounter() = 0;
};

}  // namespace folio::Reader::UI

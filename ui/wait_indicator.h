#pragma once
// What the waiting panel listens to: whether the player has to wait now and what to say.
// The wait indicator of the platform services implements it.

#include <memory>
#include <string>

#include "core/event.h"

namespace folio::UI {

class IWaitIndicator {
public:
    virtual ~IWaitIndicator() = default;
    // (isShowed, text): raised when the waiting state or its text changes; the text is
    // empty when there is nothing to say.
    virtual folio::Event<bool, const std::string&>& onStateChanged() = 0;
    // Show only a small indicator instead of covering the screen.
    virtual bool dontDisturb() const = 0;
    // Expires when the indicator goes: a listener that outlives it must not unsubscribe.
    virtual std::weak_ptr<const void> IndicatorAlive() const = 0;
};

}  // namespace folio::UI

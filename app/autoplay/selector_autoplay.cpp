/*
 * Picks a picture over several frames by counting the presses made for one wait until the first
 * affordable option is reached.
 */
#include "app/autoplay/selector_autoplay.h"

#include <algorithm>

#include "story/narrative.h"

namespace folio::App {

bool SelectorAutoplay::Handles(const UI::PlayerWait& wait) {
    return wait.kind == UI::PlayerWait::CHOOSE && wait.type == Reader::Narrative::PAGE_SELECTOR;
}

bool SelectorAutoplay::Step(const UI::PlayerWait& wait, const Press& press, AutoplayOutput& output) {
    if (wait.serial != serial_) {
        serial_ = wait.serial;
        presses_ = 0;
    }
    // After the pick, later frames with the same serial do nothing; true keeps the caller from
    // failing the run.
    if (presses_ < 0 || wait.controls.size() < 2) {
        return true;
    }
    const auto found = std::find_if(wait.options.begin(), wait.options.end(),
                                    [](const UI::WaitOption& option) { return option.affordable; });
    if (found == wait.options.end()) {
        return false;
    }
    const auto target = static_cast<int>(found - wait.options.begin());
    // If the first affordable option has index 2, two frames press right and the third selects.
    if (presses_ < target) {
        press(*wait.controls[1]);
        ++presses_;
        return true;
    }
    output.Choose(wait.page, found->tab.empty() ? std::nullopt : std::optional<std::string>(found->tab), found->index,
                  found->price, found->paid);
    press(*wait.controls[0]);
    presses_ = -1;
    return true;
}

}  // namespace folio::App

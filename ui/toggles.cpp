/*
 * Keeps a group of child toggles exclusive by index, and mirrors an on/off state into an image's
 * override sprite. A toggle's change event leads to a handler that moves the selection and then
 * tells listeners. The group's own switching uses the non-notifying setter, so that it does not
 * re-enter that handler.
 */
#include "ui/toggles.h"

#include <algorithm>

#include "engine/image.h"
#include "engine/scene_object.h"
#include "engine/toggle.h"

namespace folio::UI {

void Toggles::Init() {
    inited_ = true;
    toggles.clear();
    std::vector<Engine::Toggle*> found;
    sceneObject().GetComponentsInChildren(found, true);
    std::weak_ptr<const void> alive = LivenessToken();
    for (Engine::Toggle* toggle : found) {
        // A toggle on the group's own object is not one of the choices.
        if (&toggle->sceneObject() == &sceneObject()) {
            continue;
        }
        toggles.push_back(toggle);
        // Init may run again, and a second subscription would handle each change twice.
        const bool known = std::any_of(subscriptions_.begin(), subscriptions_.end(),
                                       [toggle](const auto& s) { return s.first == toggle; });
        if (!known) {
            subscriptions_.emplace_back(toggle, toggle->onValueChanged.Add([this, alive](bool value) {
                if (!alive.expired()) {
                    OnToggleChanged(value);
                }
            }));
        }
        toggle->SetIsOnWithoutNotify(false);
    }
    lastToggle = 0;
    if (!toggles.empty()) {
        toggles[0]->SetIsOnWithoutNotify(true);
    }
}

void Toggles::SetActive(int index, bool fireEvent) {
    if (!inited_) {
        Init();
    }
    if (index < 0 || index >= static_cast<int>(toggles.size())) {
        return;
    }
    // Off before on: with index equal to the last one, the reverse order would leave it off.
    toggles[static_cast<size_t>(lastToggle)]->SetIsOnWithoutNotify(false);
    toggles[static_cast<size_t>(index)]->SetIsOnWithoutNotify(true);
    lastToggle = index;
    if (fireEvent) {
        onChange.Invoke(index);
    }
}

void Toggles::OnToggleChanged(bool value) {
    if (lastToggle < 0 || lastToggle >= static_cast<int>(toggles.size())) {
        return;
    }
    Engine::Toggle* last = toggles[static_cast<size_t>(lastToggle)];
    if (!value) {
        // The player tapped the one that is on: it stays on.
        last->SetIsOnWithoutNotify(true);
        return;
    }
    // The event carries no index, so the new choice is found as the toggle that is on besides the
    // last one.
    for (size_t i = 0; i < toggles.size(); ++i) {
        if (toggles[i]->isOn() && static_cast<int>(i) != lastToggle) {
            last->SetIsOnWithoutNotify(false);
            toggles[i]->SetIsOnWithoutNotify(true);
            lastToggle = static_cast<int>(i);
            onChange.Invoke(lastToggle);
            return;
        }
    }
}

void ImageToggle::SetActive(bool state) {
    state_ = state;
    if (image != nullptr) {
        image->overrideSprite = state ? sprite : nullptr;
    }
}

}  // namespace folio::UI

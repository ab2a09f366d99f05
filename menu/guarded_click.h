#pragma once
// Connects a button to an action of a component that may be gone by the time of the click: the
// action runs only while `owner` lives.

#include "engine/button.h"
#include "engine/component.h"

namespace folio::Menu::UI {

template <class F>
void OnClick(Engine::Button* button, const Engine::Component& owner, F action) {
    if (button == nullptr) {
        return;
    }
    button->onClick.Add([alive = owner.LivenessToken(), action] {
        if (!alive.expired()) {
            action();
        }
    });
}

}  // namespace folio::Menu::UI

#pragma once
// An on/off switch; a click flips it. An optional graphic (the check mark) is shown while on.

#include "core/event.h"
#include "engine/graphic.h"
#include "engine/selectable.h"

namespace folio::Engine {

class Toggle : public Selectable, public IPointerClickHandler {
public:
    folio::Event<bool> onValueChanged;
    Graphic* graphic = nullptr;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    void OnPointerClick(const PointerEventData&) override {
        if (IsInteractable()) {
            SetIsOn(!isOn_);
        }
    }

private:
    void Set(bool on, bool notify) {
        if (graphic != nullptr) {
            graphic->SetEnabled(on);
        }
        if (on == isOn_) {
            return;
        }
        isOn_ = on;
        if (notify) {
            onValueChanged.Invoke(on);
        }
    }
    bool isOn_ = false;
};

}  // namespace folio::Engine

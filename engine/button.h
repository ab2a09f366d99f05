/*
 * Raises onClick for a pointer click, provided the button is interactable at that moment; other
 * clicks are dropped.
 */
#pragma once

#include "core/event.h"
#include "engine/selectable.h"

namespace folio::Engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    folio::Event<> onClick;
    void OnPointerClick(const PointerEventData&) override {
        if (IsInteractable()) {
            onClick.Invoke();
        }
    }
};

}  // namespace folio::Engine

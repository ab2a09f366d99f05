#pragma once
// Swaps a button's picture while it is held (pressed) or cannot be used (disabled), over the
// image's own picture, which stays as set (a paid button changes it).

#include <memory>

#include "engine/component.h"
#include "engine/image.h"
#include "engine/pointer_events.h"

namespace folio::Engine {
class Selectable;
}

namespace folio::UI {

class ButtonLook : public Engine::Component, public Engine::IPointerDownHandler, public Engine::IPointerUpHandler {
public:
    // Checks every frame whether the control became usable or unusable.
    ButtonLook() : Component(Engine::Tick::Update) {}
    Engine::Image* image = nullptr;
    Engine::Selectable* control = nullptr;
    std::shared_ptr<const Engine::Sprite> pressedSprite;
    std::shared_ptr<const Engine::Sprite> disabledSprite;

    void OnPointerDown(const Engine::PointerEventData& e) override;
    void OnPointerUp(const Engine::PointerEventData& e) override;
    bool pressed() const { return pressed_; }

protected:
    void Update(float dt) override;
    void OnDisable() override;

private:
    void Refresh();
    bool pressed_ = false;
    bool disabled_ = false;
};

}  // namespace folio::UI

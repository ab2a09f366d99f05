#pragma once
// A radio group over the toggles among its children (one is always on), and an image that
// shows an override picture while on.

#include <memory>
#include <vector>

#include "core/event.h"
#include "engine/component.h"

namespace folio::Engine {
class Image;
class Toggle;
struct Sprite;
}  // namespace folio::Engine

namespace folio::UI {

class Toggles : public Engine::Component {
public:
    Toggles() : Component(Engine::Tick::None) {}
    // The index of the toggle switched on by the player (or by SetActive with fireEvent).
    folio::Event<int> onChange;
    std::vector<Engine::Toggle*> toggles;
    int lastToggle = 0;

    // Collects the toggles (inactive ones too), all off but the first.
    void Init();
    // Switches `index` on and the previous one off; an index outside the toggles is ignored.
    void SetActive(int index, bool fireEvent);
    int GetActive() const { return lastToggle; }

private:
    void OnToggleChanged(bool value);
    bool inited_ = false;
    std::vector<std::pair<Engine::Toggle*, folio::EventHandle>> subscriptions_;
};

class ImageToggle : public Engine::Component {
public:
    ImageToggle() : Component(Engine::Tick::None) {}
    Engine::Image* image = nullptr;
    std::shared_ptr<const Engine::Sprite> sprite;
    bool isActive() const { return state_; }
    void SetActive(bool state);

private:
    bool state_ = false;
};

}  // namespace folio::UI

#pragma once
// Shares the application's link: the share sheet gets the title "Share title" and the text
// "Share link text" with the link in {0} (both through the interface texts).

#include "engine/component.h"

namespace folio::Engine {
class Button;
}
namespace folio::Platform {
class IShareSheet;
}

namespace folio::Menu::UI {

class ShareButton : public Engine::Component {
public:
    ShareButton() : Component(Engine::Tick::None) {}
    Engine::Button* btn = nullptr;
    Platform::IShareSheet* shareSheet = nullptr;

    // Connects the button.
    void Init();
    void Share();
};

}  // namespace folio::Menu::UI

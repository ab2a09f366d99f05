#pragma once
// The promotion window: offered once per promotion while it runs. It hides both resource
// icons while up and gives them back when closed.

#include "ui/window_base.h"

namespace folio::Engine {
class Button;
class SceneObject;
}  // namespace folio::Engine
namespace folio::UI {
class IResourcesPanel;
class PlayerWaits;
class Skin;
}  // namespace folio::UI

namespace folio::Menu::UI {

class PromotionWindow final : public folio::UI::WindowBase {
public:
    static constexpr const char* SCREEN_NAME = "promotion";
    Engine::Button* closeBtn = nullptr;
    folio::UI::IResourcesPanel* resourcesPanel = nullptr;
    folio::UI::PlayerWaits* waits = nullptr;

    void Init();
    void Show();
    void Close();
    void OnHide() override;
    void Hide(bool forceHide) override;
};

PromotionWindow& BuildPromotionWindow(Engine::SceneObject& parent, const folio::UI::Skin& skin,
                                      folio::UI::IResourcesPanel* resourcesPanel, folio::UI::PlayerWaits* waits);

}  // namespace folio::Menu::UI

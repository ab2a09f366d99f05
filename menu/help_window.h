#pragma once
// The help window: how to reach the team, with the player's user id to quote.

#include "ui/window_base.h"

namespace folio::Engine {
class Button;
class Label;
class SceneObject;
}  // namespace folio::Engine
namespace folio::User {
class UserStorage;
}
namespace folio::UI {
class PlayerWaits;
class Skin;
}  // namespace folio::UI

namespace folio::Menu::UI {

class HelpWindow : public folio::UI::WindowBase {
public:
    static constexpr const char* SCREEN = "help";

    // Set in the scene.
    Engine::Button* closeBtn = nullptr;
    // A second way to close it, at the bottom (optional).
    Engine::Button* okBtn = nullptr;
    User::UserStorage* user = nullptr;
    Engine::Label* text = nullptr;
    folio::UI::PlayerWaits* waits = nullptr;

    void Init();
    void Show();
    void OnShow() override;
    void Hide(bool forceHide) override;
    using WindowBase::Hide;

protected:
    void OnDestroy() override;
};

HelpWindow& BuildHelpWindow(Engine::SceneObject& parent, const folio::UI::Skin& skin);

}  // namespace folio::Menu::UI

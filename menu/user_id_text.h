#pragma once
// The signed-in user's id in small print; hidden while nobody is signed in.

#include "core/event.h"
#include "engine/component.h"

namespace folio::Engine {
class Label;
class SceneObject;
}  // namespace folio::Engine
namespace folio::UI {
class Skin;
}
namespace folio::User {
class UserStorage;
}

namespace folio::Menu::UI {

class UserIDText final : public Engine::Component {
public:
    UserIDText() : Component(Engine::Tick::None) {}
    User::UserStorage* userStorage = nullptr;
    Engine::Label* text = nullptr;

    void OnStatus(bool loggedIn);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    EventHandle handle_ = 0;
};

// The text along the bottom of `parent`.
UserIDText& BuildUserIDText(Engine::SceneObject& parent, User::UserStorage& user);

}  // namespace folio::Menu::UI

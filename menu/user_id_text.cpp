/*
 * Keeps a label in step with the login status: while the component is enabled, a subscription
 * shows the label with the user's id on login and hides it otherwise. BuildUserIDText creates the
 * object, fills in its pointers and then enables it a second time, because subscribing needs
 * `userStorage`.
 */
#include "menu/user_id_text.h"

#include "core/format.h"
#include "engine/label.h"
#include "engine/scene_object.h"
#include "ui/build.h"
#include "user/local.h"
#include "user/user_storage.h"

namespace folio::Menu::UI {

namespace Theme = folio::UI::Theme;

void UserIDText::OnEnable() {
    // Handle 0 means "not subscribed", so a repeated enable adds no second handler.
    if (userStorage != nullptr && handle_ == 0) {
        handle_ = userStorage->SubscribeLoginStatus([this](bool loggedIn) { OnStatus(loggedIn); });
    }
}

void UserIDText::OnDisable() {
    if (userStorage != nullptr && handle_ != 0) {
        userStorage->UnsubscribeLoginStatus(handle_);
    }
    handle_ = 0;
}

void UserIDText::OnStatus(bool loggedIn) {
    if (text == nullptr) {
        return;
    }
    text->SetEnabled(loggedIn);
    if (loggedIn && userStorage != nullptr) {
        text->SetText(Format(Lang::Local::Tr("User ID: {0}"), {static_cast<int64_t>(userStorage->id())}));
    }
}

UserIDText& BuildUserIDText(Engine::SceneObject& parent, User::UserStorage& user) {
    using namespace folio::UI::Build;
    Engine::SceneObject& o = Anchor(parent, "UserID", {0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {-2 * Theme::MARGIN, 32});
    auto& id = o.AddComponent<UserIDText>();
    // Small, on the menu's dark background.
    id.text = &Write(o, "", Theme::FONT_SMALL, Engine::TextAnchor::MiddleCenter, Theme::TEXT_MUTED_ON_DARK);
    // Hidden until a login status arrives through OnStatus.
    id.text->SetEnabled(false);
    id.userStorage = &user;
    // Bound again now that it knows the user (it was enabled as it was added).
    id.SetEnabled(false);
    id.SetEnabled(true);
    return id;
}

}  // namespace folio::Menu::UI

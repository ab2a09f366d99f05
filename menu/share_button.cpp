/*
 * Connects a button to the platform's share sheet. Init needs `btn` to be set first; each click
 * then runs Share, which passes on the translated title and text.
 */
#include "menu/share_button.h"

#include <string>

#include "core/format.h"
#include "engine/button.h"
#include "platform/device/share_sheet.h"
#include "user/common_info.h"
#include "user/local.h"

namespace folio::Menu::UI {

void ShareButton::Init() {
    if (btn != nullptr) {
        // The handler may outlive this component, so the token is tested before `this` is used.
        btn->onClick.Add([this, alive = LivenessToken()] {
            if (!alive.expired()) {
                Share();
            }
        });
    }
}

void ShareButton::Share() {
    if (shareSheet == nullptr) {
        return;
    }
    const std::string link = User::CommonInfo::shareLink().value_or("");
    shareSheet->Share(Lang::Local::Tr("Share title"),
                      Format(Lang::Local::Tr("Share link text"), {std::string_view(link)}));
}

}  // namespace folio::Menu::UI

/*
 * Hands a link to the platform's opener and logs a warning when the opener refuses it or none is
 * set.
 */
#include "menu/open_url.h"

#include "core/log.h"
#include "platform/sdl/services.h"

namespace folio::Menu::UI {

bool OpenLink(Platform::IUrlOpener* urls, const std::string& url) {
    if (urls != nullptr && urls->OpenUrl(url)) {
        return true;
    }
    Log::Warning("Link not opened (only http and https links are): " + url);
    return false;
}

void OpenURL::Open() { OpenLink(urls, url); }

}  // namespace folio::Menu::UI

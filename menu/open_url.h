#pragma once
// A control's link: pressing the control opens `url` in the system browser. Only http and
// https addresses are opened; the opener refuses the rest and the refusal is logged.

#include <string>

#include "engine/component.h"

namespace folio::Platform {
class IUrlOpener;
}

namespace folio::Menu::UI {

class OpenURL : public Engine::Component {
public:
    OpenURL() : Component(Engine::Tick::None) {}
    std::string url;
    Platform::IUrlOpener* urls = nullptr;
    void Open();
};

// Opens `url` through `urls`; false (with a warning naming the link) when it was not opened.
bool OpenLink(Platform::IUrlOpener* urls, const std::string& url);

}  // namespace folio::Menu::UI

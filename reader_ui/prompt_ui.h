#pragma once
// The strip above a page's window that shows the page's prompt (a hint such as what to do).
#include <string>

#include "ui/window_base.h"

namespace folio::Engine {
class Label;
}

namespace folio::Reader::UI {

class PromptUI : public folio::UI::WindowBase {
public:
    Engine::Label* text = nullptr;
    void Show(const std::string& value);
};

}  // namespace folio::Reader::UI

/*
 * Writes the prompt into the label, if there is one, before showing the window.
 */
#include "reader_ui/prompt_ui.h"

#include "engine/label.h"

namespace folio::Reader::UI {

void PromptUI::Show(const std::string& value) {
    if (text != nullptr) {
        text->SetText(value);
    }
    BaseShow();
}

}  // namespace folio::Reader::UI

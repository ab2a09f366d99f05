/*
 * Fills the label on enabling alone; a key changed later shows next time.
 */
#include "reader_ui/text_translator.h"

#include "engine/label.h"
#include "user/local.h"

namespace folio::Reader::UI {

void TextTranslator::OnEnable() {
    if (text != nullptr) {
        text->SetText(Lang::Local::Tr(localKey));
    }
}

}  // namespace folio::Reader::UI

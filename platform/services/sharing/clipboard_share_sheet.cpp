/*
 * Copies the share text to the clipboard and reports the outcome as a notice; a failed copy is
 * also logged, and without a notify function no notice is sent.
 */
#include "platform/services/sharing/clipboard_share_sheet.h"

#include "core/log.h"
#include "platform/sdl/services.h"

namespace folio::Platform {

void ClipboardShareSheet::Share(std::string_view, std::string_view text) {
    const bool copied = clipboard_.SetText(text);
    if (!copied) {
        Log::Warning("The share text could not be put on the clipboard");
    }
    if (notify_) {
        notify_(copied ? COPIED : NOT_COPIED);
    }
}

}  // namespace folio::Platform

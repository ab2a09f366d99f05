#pragma once
// Sharing on the desktop: the text goes to the clipboard (the title has nowhere to go) and the
// player is told with the notice "Link copied" (the app shows it as a toast, translated).

#include <functional>
#include <string_view>

#include "platform/device/share_sheet.h"

namespace folio::Platform {

class IClipboard;

class ClipboardShareSheet final : public IShareSheet {
public:
    static constexpr std::string_view COPIED = "Link copied";
    static constexpr std::string_view NOT_COPIED = "Link not copied";
    ClipboardShareSheet(IClipboard& clipboard, std::function<void(std::string_view notice)> notify)
        : clipboard_(clipboard), notify_(std::move(notify)) {}

    void Share(std::string_view title, std::string_view text) override;

private:
    IClipboard& clipboard_;
    std::function<void(std::string_view)> notify_;
};

}  // namespace folio::Platform

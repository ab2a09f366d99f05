#pragma once
// The system's share sheet: the player picks where a title and a text go. Phones show the
// platform's chooser; the desktop puts the text on the clipboard and says so.

#include <string_view>

namespace folio::Platform {

class IShareSheet {
public:
    virtual ~IShareSheet() = default;
    virtual void Share(std::string_view title, std::string_view text) = 0;
};

}  // namespace folio::Platform

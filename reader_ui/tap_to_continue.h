#pragma once
// A reader window that, once its text is shown in full, waits for nothing but a tap to go on
// (no answers, no field). Auto-advance watches these windows and turns the page by itself
// after a reading delay; the history and tests read the text as shown.
#include <string_view>

namespace folio::Reader::UI {

class ITapToContinue {
public:
    virtual ~ITapToContinue() = default;
    // The text has been typed out and the window takes a tap that goes on: it waits.
    virtual bool isWaiting() const = 0;
    // The whole text of the page as the window shows it (aliases replaced).
    virtual std::string_view shownText() const = 0;
    // Goes on exactly as a tap would; nothing happens unless the window is waiting.
    virtual void Continue() = 0;
    // While waiting: seconds since the text was typed out in full (a window may pause a little
    // before it takes a tap), so that a delay can count from the end of the typing.
    virtual float sinceTyped() const { return 0; }
};

}  // namespace folio::Reader::UI

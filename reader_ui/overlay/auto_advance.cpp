#include "reader_ui/overlay/auto_advance.h"

#include "core/text.h"
#include "reader_ui/overlay/history_window.h"
#include "reader_ui/overlay/menu_ui.h"
#include "reader_ui/tap_to_continue.h"
#include "user/settings.h"

namespace folio::Reader::UI {

float AutoAdvance::DelayFor(std::string_view text) {
    return BASE_DELAY + DELAY_PER_CODE_POINT * static_cast<float>(text::CodePointCount(text));
}

void AutoAdvance::OnEnable() {
    if (const User::Settings* settings = User::Settings::instance()) {
        enabled_ = settings->GetAutoAdvance();
    }
    counting_ = nullptr;
    continued_ = nullptr;
    lastWaiting_ = nullptr;
}

void AutoAdvance::SetEnabled(bool on) {
    enabled_ = on;
    if (User::Settings* settings = User::Settings::instance()) {
        settings->SetAutoAdvance(on);
    }
    if (!on) {
        counting_ = nullptr;
    }
}

bool AutoAdvance::isPaused() const {
    return (menu != nullptr && menu->isShown()) || (history != nullptr && history->isActive());
}

ITapToContinue* AutoAdvance::FindWaiting() const {
    for (ITapToContinue* window : windows) {
        if (window != nullptr && window->isWaiting()) {
            return window;
        }
    }
    return nullptr;
}

void AutoAdvance::Update(float dt) {
    ITapToContinue* waiting = FindWaiting();
    // Began waiting in this frame (rather than waiting already when the switch went on).
    const bool justWaiting = waiting != nullptr && waiting != lastWaiting_;
    lastWaiting_ = waiting;
    if (waiting != continued_) {
        // The page we turned has gone (or another window waits now).
        continued_ = nullptr;
    }
    if (!enabled_ || waiting == nullptr || waiting == continued_) {
        counting_ = nullptr;
        return;
    }
    if (waiting != counting_) {
        counting_ = waiting;
        remaining_ = DelayFor(waiting->shownText());
        if (justWaiting) {
            // Counted from the end of the typing, not from the moment the window takes a tap.
            remaining_ -= waiting->sinceTyped();
        }
    }
    if (isPaused()) {
        return;
    }
    remaining_ -= dt;
    if (remaining_ <= 0) {
        counting_ = nullptr;
        continued_ = waiting;
        waiting->Continue();
    }
}

}  // namespace folio::Reader::UI

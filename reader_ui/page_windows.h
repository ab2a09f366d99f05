#pragma once
// The dialogue window of the main view (a character with a speech bubble and answers), which
// the main view drives through exactly these operations; the selector window is its own.
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/event.h"
#include "engine/routine.h"
#include "reader_ui/reader_ui.h"
#include "reader_ui/selector_window.h"
#include "story/record.h"
#include "ui/player_waits.h"
#include "ui/window_base.h"

namespace folio::Reader::UI {

class DialogueWindow : public folio::UI::InteractableWindowBase {
public:
    // A routine that puts the character `character` (an image key) on the window.
    virtual Engine::Routine Init(std::string character) = 0;
    // `variants`: the answers whose conditions hold; none for a tap to go on.
    virtual void Show(std::string text, std::string title, std::optional<VariantChoices> variants,
                      const SavedVariants& savedVariants, AcceptVariantCallback onAccept,
                      std::function<void()> onNext) = 0;

    // The most answers a page can show (the window's answer buttons).
    virtual size_t maxVariants() const { return std::numeric_limits<size_t>::max(); }
    // The page is typed out, the pause after it has passed and the window takes the player's
    // tap or answer. Raised again when a refused answer leaves the window usable.
    Event<> onWaiting;
    // The answers on show as a player waiting on the page sees them; none on a tap page.
    virtual std::vector<folio::UI::WaitOption> WaitOptions() const { return {}; }
};

}  // namespace folio::Reader::UI

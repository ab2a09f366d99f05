#pragma once
// The windows of the main view that later parts of the reader supply: the dialogue window (a
// character with a speech bubble and answers) and the selector window (picture variants in
// tabs). The main view drives them through exactly these operations.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/routine.h"
#include "reader_ui/reader_ui.h"
#include "story/record.h"
#include "ui/window_base.h"

namespace folio::Reader::UI {

using AcceptVariantCallback =
    std::function<void(int32_t key, ReaderUI::OnUseVariantResult onResult)>;
using VariantChoices = std::vector<VariantChoice>;

class DialogueWindow : public folio::UI::InteractableWindowBase {
public:
    // A routine that puts the character `character` (an image key) on the window.
    virtual Engine::Routine Init(std::string character) = 0;
    // `variants`: the answers whose conditions hold; none for a tap to go on.
    virtual void Show(std::string text, std::string title, std::optional<VariantChoices> variants,
                      const SavedVariants& savedVariants, AcceptVariantCallback onAccept,
                      std::function<void()> onNext) = 0;
};

class SelectorWindow : public folio::UI::InteractableWindowBase {
public:
    virtual void Init(VariantChoices variants, const SavedVariants& savedVariants,
                      ReaderUI& readerUI) = 0;
    virtual void Show(AcceptVariantCallback onAccept) = 0;
};

}  // namespace folio::Reader::UI

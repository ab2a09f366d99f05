/*
 * Picks a button's picture and caption from its price; both text variants run PaidButton::Init
 * first, then fill whichever labels are set.
 */
#include "ui/paid_button.h"

#include "core/format.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/scene_object.h"

namespace folio::UI {

void PaidButton::Init(int32_t price) {
    if (targetImage != nullptr) {
        targetImage->sprite = price < 1 ? normalSprite : paidSprite;
    }
}

void PaidTextButton::Init(const std::string& caption, int32_t price, bool isBought) {
    PaidButton::Init(price);
    if (text == nullptr) {
        return;
    }
    // Without a price the caption stands alone, and `formatBought` is not used even when isBought
    // is set.
    const std::string& used = price <= 0 ? std::string("{0}") : isBought ? formatBought : format;
    text->SetText(Format(used, {std::string_view(caption), int64_t{price}}));
}

void PaidText2Button::Init(const std::string& caption, int32_t price, bool isBought) {
    PaidButton::Init(price);
    if (text != nullptr) {
        text->SetText(caption);
    }
    if (priceText == nullptr) {
        return;
    }
    priceText->sceneObject().SetActive(price > 0);
    if (price > 0) {
        // The price is the only argument here, so it is {0} in these formats.
        priceText->SetText(Format(isBought ? formatBought : format, {int64_t{price}}));
    }
}

}  // namespace folio::UI

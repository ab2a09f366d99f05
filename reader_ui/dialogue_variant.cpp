#include "reader_ui/dialogue_variant.h"

#include <algorithm>

#include "core/format.h"
#include "engine/button.h"
#include "engine/label.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "ui/paid_button.h"
#include "user/resource.h"

namespace folio::Reader::UI {

void DialogueVariant::Show(const std::string& value, int32_t price, bool isBought, int32_t key,
                           int32_t index, OnClick onClick) {
    key_ = key;
    index_ = index;
    price_ = price;
    isBought_ = isBought;
    onClick_ = std::move(onClick);
    if (button != nullptr && !hooked_) {
        hooked_ = true;
        button->onClick.Add([this] { Click(); });
    }
    if (paidLook != nullptr) {
        paidLook->PaidButton::Init(price);
    }
    if (priceText != nullptr) {
        priceText->SetText(price <= 0 ? std::string()
                                      : Format(isBought ? priceFormatBought : priceFormat,
                                               {int64_t{price}}));
    }
    sceneObject().SetActive(true);
    if (text == nullptr) {
        return;
    }
    text->SetText(value);
    Engine::Padding margins = text->margins();
    margins.right = price > 0 ? paidMargin : 0;
    text->SetMargins(margins);
    // Measured at the smallest font size: a text that needs two lines even then gets its own
    // height; the label then picks its size again.
    text->SetWrapping(true);
    text->SetAutoSize(false, minFontSize, maxFontSize);
    text->SetFontSize(minFontSize);
    const bool multiLine = text->lineCount() > 1;
    // A longer answer never gets a smaller button than a one-line one.
    const float height =
        multiLine ? std::max(oneLineHeight, text->preferredHeight() + textPadding) : oneLineHeight;
    // An answer that fits one line stays on one line: its label shrinks the font to the button's
    // width instead of wrapping into a second line the one-line button has no room for.
    text->SetWrapping(multiLine);
    text->SetFontSize(maxFontSize);
    text->SetAutoSize(true, minFontSize, maxFontSize);
    rectTransform().SetSizeWithCurrentAnchors(1, height);
}

void DialogueVariant::Hide() {
    onClick_ = nullptr;
    sceneObject().SetActive(false);
}

void DialogueVariant::Click() {
    if (onClick_) {
        auto onClick = onClick_;
        onClick(key_, index_);
    }
}

std::vector<folio::UI::WaitOption> DialogueVariant::WaitOptions(const std::vector<DialogueVariant*>& buttons,
                                                                int32_t count, User::IUserResource* gems) {
    std::vector<folio::UI::WaitOption> options;
    for (int32_t i = 0; i < count && static_cast<size_t>(i) < buttons.size(); ++i) {
        const DialogueVariant& button = *buttons[static_cast<size_t>(i)];
        folio::UI::WaitOption option;
        option.control = &button.rectTransform();
        option.index = button.key();
        option.price = button.price();
        option.paid = button.price() > 0 && !button.isBought();
        option.affordable = !option.paid || gems == nullptr || gems->count() >= button.price();
        options.push_back(option);
    }
    return options;
}

}  // namespace folio::Reader::UI

#pragma once
// One answer button of a dialogue (also used by the messenger's answer panel): the answer's
// text, and for a paid answer its price on a label of its own, formatted one way while unbought
// and another once bought. The button's height follows the text: one-line answers keep a fixed
// height, longer ones grow to their text.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "ui/player_waits.h"

namespace folio::Engine {
class Button;
class Label;
}  // namespace folio::Engine
namespace folio::UI {
class PaidButton;
}

namespace folio::User {
class IUserResource;
}

namespace folio::Reader::UI {

class DialogueVariant : public Engine::Component {
public:
    using OnClick = std::function<void(int32_t key, int32_t index)>;

    DialogueVariant() : Component(Engine::Tick::None) {}

    // Set in the scene.
    Engine::Button* button = nullptr;
    // The button's background, switched to the paid picture for an answer with a price; may be
    // absent.
    folio::UI::PaidButton* paidLook = nullptr;
    Engine::Label* text = nullptr;
    Engine::Label* priceText = nullptr;
    // {0} is the price.
    std::string priceFormat = "{0}";
    std::string priceFormatBought = "{0}";
    float textPadding = 0;
    // Right margin of the text when there is a price (room for the price label).
    float paidMargin = 0;
    float oneLineHeight = 0;
    // The text's auto-size range; the height is measured at the smallest size.
    float minFontSize = 18;
    float maxFontSize = 30;

    // The variant's index in the page's variant rows, and the button's position.
    int32_t key() const { return key_; }
    int32_t index() const { return index_; }
    int32_t price() const { return price_; }
    bool isBought() const { return isBought_; }
    bool inUse() const { return static_cast<bool>(onClick_); }

    void Show(const std::string& value, int32_t price, bool isBought, int32_t key, int32_t index,
              OnClick onClick);
    // The answers of the first `count` buttons as a player waiting on the page sees them;
    // `gems` tells which paid ones the player can pay for (none: all of them).
    static std::vector<folio::UI::WaitOption> WaitOptions(const std::vector<DialogueVariant*>& buttons,
                                                          int32_t count, User::IUserResource* gems);
    void Hide();
    void Click();

private:
    int32_t key_ = 0;
    int32_t index_ = 0;
    int32_t price_ = 0;
    bool isBought_ = false;
    bool hooked_ = false;
    OnClick onClick_;
};

}  // namespace folio::Reader::UI

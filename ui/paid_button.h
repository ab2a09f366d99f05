#pragma once
// Buttons for actions that may cost gems: the background switches to the paid picture when
// there is a price, and the label shows the price through a "{0}"/"{1}" format.

#include <memory>
#include <string>

#include "engine/button.h"

namespace folio::Engine {
class Image;
class Label;
struct Sprite;
}  // namespace folio::Engine

namespace folio::UI {

class PaidButton : public Engine::Button {
public:
    Engine::Image* targetImage = nullptr;
    std::shared_ptr<const Engine::Sprite> normalSprite;
    std::shared_ptr<const Engine::Sprite> paidSprite;
    // The normal picture below a price of 1, the paid one from 1 on.
    virtual void Init(int32_t price);
};

class PaidTextButton : public PaidButton {
public:
    using PaidButton::Init;
    // {0} is the text, {1} the price.
    std::string format = "{0}";
    std::string formatBought = "{0}";
    Engine::Label* text = nullptr;
    virtual void Init(const std::string& caption, int32_t price, bool isBought);
};

// The text unchanged, and the price on a label of its own (hidden without a price).
class PaidText2Button : public PaidTextButton {
public:
    using PaidButton::Init;
    Engine::Label* priceText = nullptr;
    void Init(const std::string& caption, int32_t price, bool isBought) override;
};

}  // namespace folio::UI

#pragma once
// An image widget. The sprite is a handle the renderer resolves; the engine only needs its
// size, for the preferred size and for preserving the aspect ratio.

#include <memory>
#include <string>

#include "engine/graphic.h"
#include "engine/layout_element.h"

namespace folio::Engine {

struct Sprite {
    std::string name;
    Vec2 size;
    // Opaque to the engine: the texture the renderer draws (owned by whoever made the sprite).
    std::shared_ptr<const void> texture;
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic, public ILayoutElement {
public:
    std::shared_ptr<const Sprite> sprite;
    // Shown instead of `sprite` while set, leaving `sprite` as it was.
    std::shared_ptr<const Sprite> overrideSprite;
    const std::shared_ptr<const Sprite>& activeSprite() const { return overrideSprite ? overrideSprite : sprite; }
    bool preserveAspect = false;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount) { fillAmount_ = Clamp01(amount); }

    float preferredWidth() const override { return activeSprite() ? activeSprite()->size.x : 0; }
    float preferredHeight() const override { return activeSprite() ? activeSprite()->size.y : 0; }
    // Where the sprite is drawn inside the rectangle (local space): the whole rectangle, or the
    // largest centred part with the sprite's aspect ratio when preserving it.
    Rect drawRect() const;

private:
    float fillAmount_ = 1;
};

}  // namespace folio::Engine

#pragma once
// An image widget. The sprite is a handle the renderer resolves; the engine only needs its
// size, for the preferred size and for preserving the aspect ratio, and its border for the
// nine pieces of a sliced image.

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "engine/graphic.h"
#include "engine/layout_element.h"

namespace folio::Engine {

// The edges of a sliced picture, in its pixels.
struct SpriteBorder {
    float left = 0;
    float bottom = 0;
    float right = 0;
    float top = 0;
    friend constexpr bool operator==(SpriteBorder, SpriteBorder) = default;
};

struct Sprite {
    std::string name;
    // In pixels of the picture.
    Vec2 size;
    // Opaque to the engine: the texture the renderer draws (owned by whoever made the sprite).
    std::shared_ptr<const void> texture;
    SpriteBorder border{};
    // Pixels of the picture per layout unit: a picture drawn at 2 px per unit has corners half
    // as many units wide as it has pixels.
    float pixelsPerUnit = 1;
};

// Simple stretches the picture over the rectangle; Filled shows a share of it; Sliced keeps
// the corners at their size, stretches the edges along one axis and the centre both ways.
// A picture with a border filled from the left is drawn sliced in the filled share.
enum class ImageType { Simple, Filled, Sliced };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic, public ILayoutElement {
public:
    std::shared_ptr<const Sprite> sprite;
    // Shown instead of `sprite` while set, leaving `sprite` as it was.
    std::shared_ptr<const Sprite> overrideSprite;
    const std::shared_ptr<const Sprite>& activeSprite() const { return overrideSprite ? overrideSprite : sprite; }
    bool preserveAspect = false;
    // With preserveAspect: cover the rectangle instead of fitting inside it; the overflow is
    // drawn outside the rectangle (full-screen backgrounds on screens of another shape).
    bool envelopeAspect = false;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount) { fillAmount_ = Clamp01(amount); }

    // Sliced: whether the middle piece is drawn (a frame without it is hollow).
    bool fillCenter = true;

    // The picture's size in layout units.
    float preferredWidth() const override;
    float preferredHeight() const override;
    // Where the sprite is drawn (local space): the whole rectangle, or, when preserving the
    // aspect ratio, the largest centred part with the sprite's aspect ratio (or the smallest
    // centred rectangle with it that covers the whole, when enveloping).
    Rect drawRect() const;

private:
    float fillAmount_ = 1;
};

// One of the nine pieces of a sliced picture: where it goes in the rectangle (local units)
// and which part of the picture it shows (pixels, y up from the picture's bottom edge).
struct SlicePiece {
    Rect target;
    Rect source;
};
struct SlicePieces {
    std::array<SlicePiece, 9> pieces;
    size_t count = 0;
};
// The border clamped to the picture: no side below 0 and each pair no wider than the picture
// (both sides shrink in proportion).
SpriteBorder ClampedBorder(const Sprite& sprite);
// The pieces that show (empty ones left out), bottom row first, left to right. In a rectangle
// smaller than the borders, the borders shrink in proportion.
SlicePieces SliceSprite(const Sprite& sprite, Rect rect, bool fillCenter);

}  // namespace folio::Engine

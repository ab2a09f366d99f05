/*
 * Works out the geometry of an image: its preferred size, the rectangle it is drawn in and the
 * pieces of a sliced sprite. Target sizes are in layout units, converted through UnitsPerPixel,
 * while source rectangles stay in pixels. ClampPair keeps opposite borders from overlapping, first
 * within the picture and then within the target rectangle.
 */
#include "engine/image.h"

#include <algorithm>

#include "engine/rect_transform.h"

namespace folio::Engine {
namespace {

float UnitsPerPixel(const Sprite& sprite) {
    // A density of 0 or less counts as one pixel per unit, which also avoids dividing by zero.
    return sprite.pixelsPerUnit > 0 ? 1.0f / sprite.pixelsPerUnit : 1.0f;
}

// Both sides of one axis, each at least 0 and together at most `extent`.
void ClampPair(float& low, float& high, float extent) {
    low = std::max(0.0f, low);
    high = std::max(0.0f, high);
    const float sum = low + high;
    // Sides of 30 and 10 in an extent of 20 add up to 40, so k is 0.5 and they become 15 and 5.
    // The second test prevents 0 / 0 when the extent is negative and both sides are 0.
    if (sum > extent && sum > 0) {
        const float k = std::max(0.0f, extent) / sum;
        low *= k;
        high *= k;
    }
}

}  // namespace

float Image::preferredWidth() const {
    const auto& shown = activeSprite();
    return shown ? shown->size.x * UnitsPerPixel(*shown) : 0;
}

float Image::preferredHeight() const {
    const auto& shown = activeSprite();
    return shown ? shown->size.y * UnitsPerPixel(*shown) : 0;
}

SpriteBorder ClampedBorder(const Sprite& sprite) {
    SpriteBorder b = sprite.border;
    ClampPair(b.left, b.right, sprite.size.x);
    ClampPair(b.bottom, b.top, sprite.size.y);
    return b;
}

SlicePieces SliceSprite(const Sprite& sprite, Rect rect, bool fillCenter) {
    SlicePieces out;
    if (rect.size.x <= 0 || rect.size.y <= 0 || sprite.size.x <= 0 || sprite.size.y <= 0) {
        return out;
    }
    const SpriteBorder b = ClampedBorder(sprite);
    const float unit = UnitsPerPixel(sprite);
    // The borders in units, shrunk together when the rectangle is narrower than both.
    float left = b.left * unit;
    float right = b.right * unit;
    float bottom = b.bottom * unit;
    float top = b.top * unit;
    // Only the borders in the target shrink; `b` stays as it is, so a squeezed corner still shows
    // all its pixels, drawn smaller.
    ClampPair(left, right, rect.size.x);
    ClampPair(bottom, top, rect.size.y);
    // Four cuts per axis bound three strips. With borders of 10 at one pixel per unit, a target
    // from 0 to 100 is cut at 0, 10, 90 and 100, and a 64 pixel picture at 0, 10, 54 and 64.
    const float tx[4] = {rect.min.x, rect.min.x + left, rect.max().x - right, rect.max().x};
    const float ty[4] = {rect.min.y, rect.min.y + bottom, rect.max().y - top, rect.max().y};
    const float sx[4] = {0, b.left, sprite.size.x - b.right, sprite.size.x};
    const float sy[4] = {0, b.bottom, sprite.size.y - b.top, sprite.size.y};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1 && !fillCenter) {
                continue;
            }
            const Rect target{{tx[col], ty[row]}, {tx[col + 1] - tx[col], ty[row + 1] - ty[row]}};
            const Rect source{{sx[col], sy[row]}, {sx[col + 1] - sx[col], sy[row + 1] - sy[row]}};
            // A side without a border gives an empty strip, so a sprite with no border at all
            // yields just the middle piece.
            if (target.size.x <= 0 || target.size.y <= 0 || source.size.x <= 0 ||
                source.size.y <= 0) {
                continue;
            }
            out.pieces[out.count++] = SlicePiece{target, source};
        }
    }
    return out;
}

Rect Image::drawRect() const {
    const Rect r = rectTransform().rect();
    const std::shared_ptr<const Sprite>& shown = activeSprite();
    if (!preserveAspect || !shown || shown->size.x <= 0 || shown->size.y <= 0 || r.size.x <= 0 || r.size.y <= 0) {
        return r;
    }
    const float spriteAspect = shown->size.x / shown->size.y;
    Vec2 size = r.size;
    // Fitting takes the full height when the rectangle is wider in shape than the sprite;
    // enveloping flips the choice. A square sprite in 200 x 100 becomes 100 x 100 when fitting and
    // 200 x 200 when enveloping.
    if ((r.size.x / r.size.y > spriteAspect) != envelopeAspect) {
        size.x = r.size.y * spriteAspect;
    } else {
        size.y = r.size.x / spriteAspect;
    }
    // When enveloping, the difference can be negative, which moves the corner outside: (100 - 200)
    // * 0.5 = -50 in y for the case above.
    return Rect{r.min + (r.size - size) * 0.5f, size};
}

}  // namespace folio::Engine

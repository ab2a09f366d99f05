#include "engine/image.h"

#include "engine/rect_transform.h"

namespace folio::Engine {

Rect Image::drawRect() const {
    const Rect r = rectTransform().rect();
    const std::shared_ptr<const Sprite>& shown = activeSprite();
    if (!preserveAspect || !shown || shown->size.x <= 0 || shown->size.y <= 0 || r.size.x <= 0 || r.size.y <= 0) {
        return r;
    }
    const float spriteAspect = shown->size.x / shown->size.y;
    Vec2 size = r.size;
    if (r.size.x / r.size.y > spriteAspect) {
        size.x = r.size.y * spriteAspect;
    } else {
        size.y = r.size.x / spriteAspect;
    }
    return Rect{r.min + (r.size - size) * 0.5f, size};
}

}  // namespace folio::Engine

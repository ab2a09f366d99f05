/*
 * Scrolls a content rect inside a view by shifting its anchored position, and tells which children
 * fall outside the view. Drags, the glide after them and SetNormalizedPosition() go through
 * MoveContent(), which ignores axes that do not scroll, clamps at the ends and reports changes.
 * OnDrag() leaves a velocity that Update() spends once the drag is over. For culling, Enter()
 * picks the scroll view in force, Begin() stores its box on reaching the content, and Outside()
 * tests against that box.
 */
#include "engine/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace folio::Engine {

RectTransform& ScrollRect::View() const { return viewport != nullptr ? *viewport : rectTransform(); }

// Needs content to be set. The content box is worked out in its parent's space and the view box in
// the view's own, so the two compare directly when the content is a child of the view. Rotation is
// not counted.
ScrollRect::Bounds ScrollRect::Measure() const {
    const Rect view = View().rect();
    const Rect local = content->rect();
    const Vec3 at = content->localPosition();
    const Vec3 scale = content->localScale();
    Bounds b;
    b.contentMin = Vec2{at.x + local.min.x * scale.x, at.y + local.min.y * scale.y};
    b.contentSize = Vec2{local.size.x * scale.x, local.size.y * scale.y};
    b.viewMin = view.min;
    b.viewSize = view.size;
    return b;
}

Vec2 ScrollRect::Clamp() {
    const Bounds b = Measure();
    Vec2 correction{};
    const bool scrolls[2] = {horizontal, vertical};
    for (int axis = 0; axis < 2; ++axis) {
        const float cMin = axis == 0 ? b.contentMin.x : b.contentMin.y;
        const float cSize = axis == 0 ? b.contentSize.x : b.contentSize.y;
        const float vMin = axis == 0 ? b.viewMin.x : b.viewMin.y;
        const float vSize = axis == 0 ? b.viewSize.x : b.viewSize.y;
        float fix = 0;
        if (cSize <= vSize) {
            // Fits: left-aligned horizontally, top-aligned vertically.
            fix = axis == 0 ? vMin - cMin : (vMin + vSize) - (cMin + cSize);
        } else if (cMin > vMin) {
            // With a view from 0 to 100 and content 300 wide, cMin 20 gives -20 here, and cMin
            // -250 gives +50 in the next branch, so cMin ends up between -200 and 0.
            fix = vMin - cMin;
        } else if (cMin + cSize < vMin + vSize) {
            fix = (vMin + vSize) - (cMin + cSize);
        }
        // An axis that does not scroll keeps the place it was given, even if that leaves a gap.
        if (!scrolls[axis]) {
            fix = 0;
        }
        (axis == 0 ? correction.x : correction.y) = fix;
    }
    content->SetAnchoredPosition(content->anchoredPosition() + correction);
    return correction;
}

Vec2 ScrollRect::MoveContent(Vec2 offset) {
    const Vec2 before = content->anchoredPosition();
    content->SetAnchoredPosition(before + Vec2{horizontal ? offset.x : 0, vertical ? offset.y : 0});
    const Vec2 correction = Clamp();
    // Compared after the clamp, so a push that the clamp takes back in full raises no event.
    if (content->anchoredPosition() != before) {
        onValueChanged.Invoke(normalizedPosition());
    }
    return correction;
}

Vec2 ScrollRect::normalizedPosition() const {
    if (content == nullptr) {
        return {};
    }
    const Bounds b = Measure();
    auto axis = [](float cMin, float cSize, float vMin, float vSize) {
        const float range = cSize - vSize;
        // 0 puts the content's lower edge on the view's lower edge, 1 does the same for the upper
        // edges. Content of 300 in a view of 100 with cMin 50 below vMin gives 50 / 200 = 0.25.
        // Content that fits gives 0 and avoids dividing by zero.
        return range > 0 ? Clamp01((vMin - cMin) / range) : 0.0f;
    };
    return {axis(b.contentMin.x, b.contentSize.x, b.viewMin.x, b.viewSize.x),
            axis(b.contentMin.y, b.contentSize.y, b.viewMin.y, b.viewSize.y)};
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
    if (content == nullptr) {
        return;
    }
    const Bounds b = Measure();
    Vec2 offset{};
    if (b.contentSize.x > b.viewSize.x) {
        // The inverse of normalizedPosition(): 0.25 with a range of 200 wants the content's edge
        // 50 below the view's, and the offset is the way there from where it is now.
        offset.x = (b.viewMin.x - Clamp01(position.x) * (b.contentSize.x - b.viewSize.x)) - b.contentMin.x;
    }
    if (b.contentSize.y > b.viewSize.y) {
        offset.y = (b.viewMin.y - Clamp01(position.y) * (b.contentSize.y - b.viewSize.y)) - b.contentMin.y;
    }
    MoveContent(offset);
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    // Only the moves from here on count (not the press position), so a wrapper may feed the
    // view a path of its own making.
    if (e.button != PointerButton::Left || content == nullptr || !View().WorldToLocal(e.position, pointerStart_)) {
        return;
    }
    dragging_ = true;
    velocity_ = {};
    contentStart_ = content->anchoredPosition();
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    Vec2 local;
    if (!dragging_ || e.button != PointerButton::Left || content == nullptr || !View().WorldToLocal(e.position, local)) {
        return;
    }
    // Measured from the start of the drag in the view's space, which does not move with the
    // content. After a pull past an end, the content therefore waits until the pointer has come
    // back as far.
    const Vec2 target = contentStart_ + (local - pointerStart_);
    const Vec2 before = content->anchoredPosition();
    MoveContent(target - before);
    const float dt = world().deltaTime();
    if (dt > 0) {
        // Uses the distance really moved after clamping, so dragging against an end leaves no
        // speed for the glide.
        const Vec2 moved = content->anchoredPosition() - before;
        velocity_ = moved / dt;
    }
}

void ScrollRect::OnEndDrag(const PointerEventData& e) {
    if (e.button == PointerButton::Left) {
        dragging_ = false;
    }
}

void ScrollRect::OnInitializePotentialDrag(const PointerEventData& e) {
    if (e.button == PointerButton::Left) {
        StopMovement();
    }
}

void ScrollRect::Update(float dt) {
    if (dragging_ || !inertia || content == nullptr || (velocity_.x == 0 && velocity_.y == 0)) {
        return;
    }
    const Vec2 correction = MoveContent(velocity_ * dt);
    // Hitting an end stops the glide on that axis.
    if (correction.x != 0) {
        velocity_.x = 0;
    }
    if (correction.y != 0) {
        velocity_.y = 0;
    }
    // The rate is the share of speed left after a dt of 1, so the decay does not depend on frame
    // length: at 0.25, two steps of 0.5 each halve the speed.
    velocity_ = velocity_ * std::pow(decelerationRate, dt);
    // Decay only creeps towards zero, so a slow glide is cut off here and the early return above
    // can take over.
    if (std::fabs(velocity_.x) < 1) {
        velocity_.x = 0;
    }
    if (std::fabs(velocity_.y) < 1) {
        velocity_.y = 0;
    }
}

namespace {

struct WorldBox {
    float minX, minY, maxX, maxY;
};

// The upright box around all four corners. For a rotated rect it is larger than the rect, so
// culling errs towards keeping a child.
WorldBox BoxOf(const RectTransform& rect) {
    Vec3 corners[4];
    rect.GetWorldCorners(corners);
    WorldBox box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const Vec3& c : corners) {
        box.minX = std::min(box.minX, c.x);
        box.minY = std::min(box.minY, c.y);
        box.maxX = std::max(box.maxX, c.x);
        box.maxY = std::max(box.maxY, c.y);
    }
    return box;
}

}  // namespace

const ScrollRect* ScrollCulling::Enter(const SceneObject& object, const ScrollRect* outer) {
    if (!object.HasRole(SceneObject::HAS_SCROLL_VIEW)) {
        return outer;
    }
    const auto* scroll = object.GetComponent<ScrollRect>();
    // A disabled scroll view, or one without content, leaves the outer one in force.
    return scroll != nullptr && scroll->enabled() && scroll->content != nullptr ? scroll : outer;
}

bool ScrollCulling::Begin(const SceneObject& object, const ScrollRect* scroll) {
    // True only for the content object itself, since its children are the ones to test.
    if (scroll == nullptr || &object.rectTransform() != scroll->content) {
        return false;
    }
    const WorldBox box = BoxOf(scroll->viewport != nullptr ? *scroll->viewport : scroll->rectTransform());
    minX_ = box.minX;
    minY_ = box.minY;
    maxX_ = box.maxX;
    maxY_ = box.maxY;
    return true;
}

bool ScrollCulling::Outside(const SceneObject& child) const {
    const WorldBox box = BoxOf(child.rectTransform());
    // Touching an edge is not showing.
    return box.maxX <= minX_ || box.minX >= maxX_ || box.maxY <= minY_ || box.minY >= maxY_;
}

}  // namespace folio::Engine

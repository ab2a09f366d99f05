/*
 * Computes where a rectangle lies by walking up the parent chain at each call. The size comes from
 * the parent's size, the pivot is then placed in the parent's space, scale and rotation are added,
 * and these maps are chained up to the root. Conversions from world space invert that chain and
 * fail when it is flattened. The setters for offsets, size and position work backwards to
 * sizeDelta_ and anchoredPosition_ and leave anchors and pivot alone.
 */
#include "engine/rect_transform.h"

#include <cmath>
#include <numbers>

#include "engine/scene_object.h"

namespace folio::Engine {

// Applies this map first and o second, so the translation passes through o as well: a move by (10,
// 0) followed by a scale of 2 gives tx 20.
Affine Affine::Then(const Affine& o) const {
    Affine r;
    r.a = o.a * a + o.c * b;
    r.b = o.b * a + o.d * b;
    r.c = o.a * c + o.c * d;
    r.d = o.b * c + o.d * d;
    r.tx = o.a * tx + o.c * ty + o.tx;
    r.ty = o.b * tx + o.d * ty + o.ty;
    r.sz = o.sz * sz;
    r.tz = o.sz * tz + o.tz;
    return r;
}

bool Affine::Invert(Affine& out) const {
    const float det = a * d - b * c;
    // A zero x or y scale makes the determinant 0. On failure `out` is left untouched.
    if (det == 0.0f || !std::isfinite(det)) {
        return false;
    }
    out.a = d / det;
    out.b = -b / det;
    out.c = -c / det;
    out.d = a / det;
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    // Depth is inverted apart from x and y: a zero z scale does not fail the inversion, it sends
    // every depth to 0.
    out.sz = sz != 0.0f ? 1.0f / sz : 0.0f;
    out.tz = -tz * out.sz;
    return true;
}

// The size shrinks by the shift and the pivot moves by the share that keeps the upper-right corner
// still. With pivot 0.5, position 0 and size 100, setting -30 gives shift 20, size 80 and position
// 10, so the corners are at -30 and 50.
void RectTransform::SetOffsetMin(Vec2 v) {
    const Vec2 shift = v - offsetMin();
    sizeDelta_ = sizeDelta_ - shift;
    anchoredPosition_ = anchoredPosition_ + shift * (Vec2{1, 1} - pivot_);
}

void RectTransform::SetOffsetMax(Vec2 v) {
    const Vec2 shift = v - offsetMax();
    sizeDelta_ = sizeDelta_ + shift;
    anchoredPosition_ = anchoredPosition_ + shift * pivot_;
}

const RectTransform* RectTransform::parentRect() const {
    SceneObject* parent = owner_->parent();
    return parent != nullptr ? &parent->rectTransform() : nullptr;
}

Rect RectTransform::rect() const {
    const Vec2 parentSize = parentRect() != nullptr ? parentRect()->size() : Vec2{};
    // A root has parent size 0, so its size is sizeDelta_ alone. In a parent 400 wide, anchors 0
    // to 1 with sizeDelta -20 give 380.
    const Vec2 size = parentSize * (anchorMax_ - anchorMin_) + sizeDelta_;
    return Rect{Vec2{} - pivot_ * size, size};
}

// Solves the sum in rect() for sizeDelta_; axis 0 is the width and any other value the height.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    const Vec2 parentSize = parentRect() != nullptr ? parentRect()->size() : Vec2{};
    if (axis == 0) {
        sizeDelta_.x = size - parentSize.x * (anchorMax_.x - anchorMin_.x);
    } else {
        sizeDelta_.y = size - parentSize.y * (anchorMax_.y - anchorMin_.y);
    }
}

Vec3 RectTransform::localPosition() const {
    Vec2 reference{};
    if (const RectTransform* parent = parentRect()) {
        const Rect p = parent->rect();
        // The pivot fraction picks the reference point between the anchors: in a parent spanning
        // -200 to 200, anchors 0 to 1 with pivot 0.5 give 0.
        reference = p.min + p.size * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
    }
    const Vec2 at = reference + anchoredPosition_;
    return {at.x, at.y, localZ_};
}

Affine RectTransform::localToParent() const {
    const float radians = rotation_ * std::numbers::pi_v<float> / 180.0f;
    const float cs = rotation_ == 0.0f ? 1.0f : std::cos(radians);
    const float sn = rotation_ == 0.0f ? 0.0f : std::sin(radians);
    const Vec3 at = localPosition();
    Affine m;
    // Scale acts before rotation: (a, b) is where the x axis lands and (c, d) the y axis.
    m.a = cs * localScale_.x;
    m.b = sn * localScale_.x;
    m.c = -sn * localScale_.y;
    m.d = cs * localScale_.y;
    m.tx = at.x;
    m.ty = at.y;
    m.sz = localScale_.z;
    m.tz = at.z;
    return m;
}

Affine RectTransform::localToWorld() const {
    Affine m = localToParent();
    for (const SceneObject* o = owner_->parent(); o != nullptr; o = o->parent()) {
        m = m.Then(o->rectTransform().localToParent());
    }
    return m;
}

void RectTransform::GetWorldCorners(Vec3 (&corners)[4]) const {
    const Rect r = rect();
    const Affine m = localToWorld();
    const Vec2 mx = r.max();
    corners[0] = m.Apply(Vec3{r.min.x, r.min.y, 0});
    corners[1] = m.Apply(Vec3{r.min.x, mx.y, 0});
    corners[2] = m.Apply(Vec3{mx.x, mx.y, 0});
    corners[3] = m.Apply(Vec3{mx.x, r.min.y, 0});
}

Vec3 RectTransform::position() const { return localToWorld().Apply(Vec3{}); }

void RectTransform::SetPosition(Vec3 world) {
    Vec3 inParent = world;
    if (const SceneObject* parent = owner_->parent()) {
        Affine inverse;
        // Under a parent flattened by a zero scale no local position can be found, so the object
        // stays where it is.
        if (!parent->rectTransform().localToWorld().Invert(inverse)) {
            return;
        }
        inParent = inverse.Apply(world);
    }
    const Vec3 current = localPosition();
    // Only the difference is added, because the anchored position is measured from the anchors'
    // reference point and not from the parent's pivot.
    anchoredPosition_ = anchoredPosition_ + Vec2{inParent.x - current.x, inParent.y - current.y};
    localZ_ = inParent.z;
}

Vec3 RectTransform::lossyScale() const {
    Vec3 s = localScale_;
    for (const SceneObject* o = owner_->parent(); o != nullptr; o = o->parent()) {
        const Vec3 p = o->rectTransform().localScale();
        s = {s.x * p.x, s.y * p.y, s.z * p.z};
    }
    return s;
}

bool RectTransform::WorldToLocal(Vec2 world, Vec2& local) const {
    Affine inverse;
    if (!localToWorld().Invert(inverse)) {
        return false;
    }
    local = inverse.Apply(world);
    return true;
}

bool RectTransform::ContainsWorldPoint(Vec2 world) const {
    Vec2 local;
    // Testing in local space takes rotation into account; a rectangle whose map cannot be inverted
    // contains no point.
    return WorldToLocal(world, local) && rect().Contains(local);
}

}  // namespace folio::Engine

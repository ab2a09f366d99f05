#pragma once
// The rectangle of a SceneObject, in the anchors model: the anchors are fractions of the parent's
// rectangle ((0, 0) its bottom-left corner, y up); the rectangle stretches between them, plus
// `sizeDelta`; `pivot` (a fraction of the object's own rectangle) is the point placed at
// `anchoredPosition` from the anchors' reference point, and the point that scale and rotation
// (degrees, counter-clockwise around z) turn around. World space is the root canvas's pixels.
// Nothing is cached, so every value reads the current state of the tree.

#include "engine/math.h"

namespace folio::Engine {

class SceneObject;

// A 2D affine map plus the depth axis: p' = (a*x + c*y + tx, b*x + d*y + ty, sz*z + tz).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    float sz = 1, tz = 0;
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec3 Apply(Vec3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, sz * p.z + tz}; }
    Affine Then(const Affine& outer) const;  // outer ∘ this
    // None when the map is degenerate (a zero scale).
    bool Invert(Affine& out) const;
};

class RectTransform {
public:
    explicit RectTransform(SceneObject& owner) : owner_(&owner) {}
    // The object this rectangle belongs to.
    SceneObject& owner() const { return *owner_; }

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 anchoredPosition() const { return anchoredPosition_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    Vec3 localScale() const { return localScale_; }
    float localRotation() const { return rotation_; }
    float localZ() const { return localZ_; }
    void SetAnchorMin(Vec2 v) { anchorMin_ = v; }
    void SetAnchorMax(Vec2 v) { anchorMax_ = v; }
    void SetAnchors(Vec2 min, Vec2 max) { anchorMin_ = min; anchorMax_ = max; }
    void SetPivot(Vec2 v) { pivot_ = v; }
    void SetAnchoredPosition(Vec2 v) { anchoredPosition_ = v; }
    void SetSizeDelta(Vec2 v) { sizeDelta_ = v; }
    void SetLocalScale(Vec3 v) { localScale_ = v; }
    void SetLocalRotation(float degrees) { rotation_ = degrees; }
    void SetLocalZ(float z) { localZ_ = z; }

    // The lower-left corner relative to the lower-left anchor, and the upper-right corner
    // relative to the upper-right anchor. Setting one keeps the other corner in place.
    Vec2 offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
    Vec2 offsetMax() const { return anchoredPosition_ + sizeDelta_ * (Vec2{1, 1} - pivot_); }
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    // Sets the size along one axis keeping anchors and pivot (used by layout groups).
    void SetSizeWithCurrentAnchors(int axis, float size);

    // The rectangle in this object's own space (the pivot is the origin).
    Rect rect() const;
    Vec2 size() const { return rect().size; }
    // The pivot's position in the parent's space.
    Vec3 localPosition() const;

    // From this object's space to world space.
    Affine localToWorld() const;
    // Bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vec3 (&corners)[4]) const;
    // The pivot in world space; setting it moves the anchored position (and the depth).
    Vec3 position() const;
    void SetPosition(Vec3 world);
    // The product of the local scales from the root down to this object.
    Vec3 lossyScale() const;
    // World point to this object's space; none when a scale is zero.
    bool WorldToLocal(Vec2 world, Vec2& local) const;
    bool ContainsWorldPoint(Vec2 world) const;

private:
    const RectTransform* parentRect() const;
    Affine localToParent() const;

    SceneObject* owner_;
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{};
    Vec2 sizeDelta_{100, 100};
    Vec3 localScale_{1, 1, 1};
    float rotation_ = 0;
    float localZ_ = 0;
};

}  // namespace folio::Engine

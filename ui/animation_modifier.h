#pragma once
// The unit of every code-driven interface animation: a modifier maps the normalized time t
// (0 at the start, 1 at the end) to one property of the animated object.

#include <memory>
#include <vector>

namespace folio::Engine {
class SceneObject;
}

namespace folio::Animation {

class IAnimationModifier {
public:
    virtual ~IAnimationModifier() = default;
    // When the animation starts: the animated object and the animation's length in seconds.
    virtual void Init(Engine::SceneObject& obj, float time) = 0;
    // Applies the state at normalized time t.
    virtual void Evaluate(float t) = 0;
};

// Modifiers are shared: a window configures them once and plays them many times.
using ModifierList = std::vector<std::shared_ptr<IAnimationModifier>>;

// t equals `target` within the float tolerance the animations use: a difference below
// max(1e-6 * max(|t|, |target|), 8 * the smallest positive float).
bool ApproximatelyEqual(float t, float target);

}  // namespace folio::Animation

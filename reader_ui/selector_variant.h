#pragma once
// One picture of a selector page: a copy of the window's template holding the built picture
// under its image anchor. It slides in from one side and
// out to the other over 0.25 s, fading in over the start of its entrance and out after the
// start of its exit.
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/routine.h"
#include "ui/animation_modifier.h"

namespace folio::Animation {
class AnimatedObject;
}
namespace folio::Engine {
class SceneObject;
}  // namespace folio::Engine

namespace folio::Reader::UI {

class IResourceInstantiateProvider;

class SelectorVariant : public Engine::Component {
public:
    static constexpr float SLIDE_TIME = 0.25f;
    static constexpr float SHOW_FADE_TIME = 0.16f;
    static constexpr float HIDE_FADE_DELAY = 0.08f;

    SelectorVariant();

    // Set by the template; the root needs a control group for the fades.
    Animation::AnimatedObject* rootAO = nullptr;
    Engine::SceneObject* imageAnchor = nullptr;

    Engine::SceneObject* imageInstance() const { return imageInstance_; }
    const std::optional<std::string>& imageKey() const { return imageKey_; }

    // Builds the picture of `key` (nothing when it is already built; another one is released
    // first). A build that fails leaves no picture.
    Engine::Routine LoadResource(std::string key, IResourceInstantiateProvider& resources);
    void Show(bool fromLeft);
    void Hide(bool toLeft);
    void ReleaseResource(IResourceInstantiateProvider& resources);

    Animation::ModifierList hideToLeft;
    Animation::ModifierList hideToRight;
    Animation::ModifierList showFromLeft;
    Animation::ModifierList showFromRight;

private:
    void Place(Engine::SceneObject& built);

    Engine::SceneObject* imageInstance_ = nullptr;
    std::optional<std::string> imageKey_;
};

}  // namespace folio::Reader::UI

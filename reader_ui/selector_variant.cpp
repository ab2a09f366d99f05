/*
 * Loads one selector picture and slides it in or out. A load records the key, asks the provider
 * for the object and places it under the anchor; showing and hiding then play prepared modifier
 * lists on the root. The built object and its key are the shared state, and both are reset on
 * release.
 */
#include "reader_ui/selector_variant.h"

#include <memory>

#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "reader_ui/dynamic_part.h"
#include "reader_ui/resource_instantiate_provider.h"
#include "ui/animated_object.h"
#include "ui/animation_modifiers.h"

namespace folio::Reader::UI {
namespace {

using namespace Animation::Modifiers;

// X values are anchor fractions of the parent's width: -1..0 to 0..1 starts one width to the left
// and ends filling the parent. Y stays at 0..1.
Animation::ModifierList Slide(float fromMinX, float fromMaxX, float toMinX, float toMaxX,
                              std::shared_ptr<Animation::IAnimationModifier> display) {
    return {std::make_shared<RTAnchorOffset>(fromMinX, 0, fromMaxX, 1, toMinX, 0, toMaxX, 1),
            std::move(display)};
}

}  // namespace

SelectorVariant::SelectorVariant() : Component(Engine::Tick::None) {
    // The fade in takes the first 0.16 s of the 0.25 s slide. The fade out below skips 0.08 s,
    // which leaves 0.17 s.
    auto showing = [] {
        return std::make_shared<PlayTime>(std::make_shared<DisplayState>(true), SHOW_FADE_TIME);
    };
    auto hiding = [] {
        return std::make_shared<SkipTime>(std::make_shared<DisplayState>(false), HIDE_FADE_DELAY);
    };
    showFromLeft = Slide(-1, 0, 0, 1, showing());
    showFromRight = Slide(1, 2, 0, 1, showing());
    hideToLeft = Slide(0, 1, -1, 0, hiding());
    hideToRight = Slide(0, 1, 1, 2, hiding());
}

Engine::Routine SelectorVariant::LoadResource(std::string key, IResourceInstantiateProvider& resources) {
    // Both are checked because the key is stored before the build: after a failed build the key
    // matches but there is no picture, and the load must run again.
    if (imageInstance_ != nullptr && imageKey_ == key) {
        co_return;
    }
    ReleaseResource(resources);
    imageKey_ = key;
    // Named first: GCC 12 destroys temporaries of a co_await expression once too often.
    IResourceInstantiateProvider::Callback place = [this, alive = LivenessToken()](Engine::SceneObject& built) {
        // The build may finish after this component is gone, so the token is tested before any
        // member is touched.
        if (!alive.expired()) {
            Place(built);
        }
    };
    Engine::Routine build = resources.Instantiate(std::move(key), std::move(place));
    co_await std::move(build);
}

void SelectorVariant::Place(Engine::SceneObject& built) {
    if (imageAnchor != nullptr) {
        built.SetParent(imageAnchor);
    }
    Engine::RectTransform& rect = built.rectTransform();
    rect.SetLocalRotation(0);
    rect.SetLocalScale({1, 1, 1});
    rect.SetAnchoredPosition({0, 0});
    imageInstance_ = &built;
}

void SelectorVariant::Show(bool fromLeft) {
    sceneObject().SetActive(true);
    if (imageInstance_ != nullptr) {
        CallDynamicParts(*imageInstance_, DynamicCall::Show);
    }
    if (rootAO != nullptr) {
        rootAO->PlayOneShot(SLIDE_TIME, nullptr, fromLeft ? showFromLeft : showFromRight);
    }
}

void SelectorVariant::Hide(bool toLeft) {
    if (imageInstance_ != nullptr) {
        CallDynamicParts(*imageInstance_, DynamicCall::Hide);
    }
    if (rootAO == nullptr) {
        sceneObject().SetActive(false);
        return;
    }
    std::weak_ptr<const void> alive = LivenessToken();
    // The object stays active until the slide ends, otherwise the exit would not be seen. Without
    // a root there is nothing to wait for and it is switched off at once.
    rootAO->PlayOneShot(SLIDE_TIME, [this, alive] {
        if (!alive.expired()) {
            sceneObject().SetActive(false);
        }
    }, toLeft ? hideToLeft : hideToRight);
}

void SelectorVariant::ReleaseResource(IResourceInstantiateProvider& resources) {
    if (imageInstance_ != nullptr) {
        resources.Unload(imageInstance_);
    }
    imageInstance_ = nullptr;
    imageKey_.reset();
}

}  // namespace folio::Reader::UI

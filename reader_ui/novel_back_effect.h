#pragma once
// The animated effect over the background (fog, rain, lightning). Effects are scene-object
// templates of the chapter: a new one is built hidden in the current holder, scaled to the
// holder's height (the holder takes its scaled width), and shown once the page's resources are
// loaded; the one it replaces moves to the previous holder and is released when the page's
// background animation has ended. The name "none" removes the effect.

#include <string>

#include "engine/component.h"
#include "reader_ui/background_parts.h"

namespace folio::Engine {
class SceneObject;
}
namespace folio::Loading {
class ResourcesContainer;
}

namespace folio::Reader::UI {

class NovelBackEffect final : public Engine::Component, public INovelBackEffect {
public:
    static constexpr const char* NO_EFFECT = "none";

    NovelBackEffect() : Component(Engine::Tick::None) {}

    // Set in the scene.
    Loading::ResourcesContainer* resources = nullptr;
    Engine::SceneObject* bgRoot = nullptr;
    Engine::SceneObject* prevBgRoot = nullptr;

    bool IsCurrentEffect(std::string_view name) const { return key_ == name; }
    const std::string& key() const override { return key_; }
    const std::string& prevKey() const { return prevKey_; }
    // An effect the chapter lacks, or one that cannot be built or has no size, is logged and
    // the current effect stays (with its key).
    Engine::Routine LoadEffect(std::string name) override;
    bool isLoading() const override { return isLoading_; }
    void ShowEffect() override;
    void UnloadPrev() override;
    void UnloadAll() override;

    Engine::SceneObject* effectObj() const { return effectObj_; }
    Engine::SceneObject* prevEffectObj() const { return prevEffectObj_; }

private:
    // False (after logging why) for an object that cannot be fitted.
    bool OnInstantiated(Engine::SceneObject& obj, const std::string& name);
    void Release(Engine::SceneObject*& obj);

    std::string key_;
    std::string prevKey_;
    bool isLoading_ = false;
    Engine::SceneObject* effectObj_ = nullptr;
    Engine::SceneObject* prevEffectObj_ = nullptr;
};

}  // namespace folio::Reader::UI

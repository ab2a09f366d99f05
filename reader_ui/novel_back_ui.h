#pragma once
// The background picture and its animation. Two slots hold the current and the previous
// picture: a change keeps the old one on screen under the new one until the page's background
// animation has ended, then the coordinator lets it go (UnloadPrev). The animations are named
// lists of animator states played one after another; their ends come back through the state-end
// reporter (this component sits on the animator's object).

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "reader_ui/background_parts.h"
#include "ui/end_anim_handler.h"

namespace folio::Engine {
class Animator;
class Image;
}  // namespace folio::Engine
namespace folio::Loading {
class ResourcesContainer;
}

namespace folio::Reader::UI {

class NovelBackUI final : public Engine::Component, public INovelBackUI, public ::folio::UI::IAnimationEndReceiver {
public:
    struct BackAnim {
        struct StatePlayInfo {
            std::string state;
            // The animator's speed while the state plays.
            float speed = 1;
            // 0 or less: switch to the state at once.
            float crossFadeTime = 0;
        };
        std::string name;
        std::vector<StatePlayInfo> states;
    };
    using StatePlayInfo = BackAnim::StatePlayInfo;

    NovelBackUI() : Component(Engine::Tick::None) {}

    // Set in the scene.
    Loading::ResourcesContainer* resources = nullptr;
    Engine::Animator* animator = nullptr;
    Engine::Image* bgImage = nullptr;
    Engine::Image* prevBgImage = nullptr;
    std::vector<BackAnim> animations;

    bool IsCurrentImage(std::string_view name) const { return key_ == name; }
    bool IsCurrentAnimation(std::string_view name) const { return curAnimation_ == name; }
    bool HasAnimation(std::string_view name);

    const std::string& key() const override { return key_; }
    const std::string& prevKey() const { return prevKey_; }
    // Loads the picture; one the chapter lacks is logged and the background keeps what it
    // showed (and its key), so a later page tries again.
    Engine::Routine LoadImage(std::string name) override;
    bool isLoading() const override { return isLoading_; }
    void ShowImage() override;
    const std::string& currentAnimation() const override { return curAnimation_; }
    // An unknown name is logged as a table error and ends at once.
    void Play(std::string_view animation, std::function<void()> onEnd) override;
    void UnloadPrev() override;
    void UnloadAll() override;
    void OnAnimationEnd(const Engine::AnimatorStateInfo& stateInfo) override;

    int curStateIndex() const { return curStateIndex_; }
    bool waitingForEnd() const { return static_cast<bool>(callback_); }

private:
    void PlayState(size_t index);
    void Finish();
    void ShowIn(Engine::Image* slot, const std::string& name);

    std::string key_;
    std::string prevKey_;
    bool isLoading_ = false;
    std::function<void()> callback_;
    std::map<std::string, std::vector<StatePlayInfo>, std::less<>> preparedAnimations_;
    bool prepared_ = false;
    std::string curAnimation_;
    const std::vector<StatePlayInfo>* curStates_ = nullptr;
    int curStateIndex_ = 0;
};

}  // namespace folio::Reader::UI

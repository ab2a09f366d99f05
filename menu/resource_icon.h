#pragma once
// One counter of the resource panel: a gem or key icon with its count and, for a resource that
// restores over time or is unlimited for a while, a countdown updated once a second. Screens
// push and pop its visibility; a reward on its way freezes the count (preview); the icon flies
// small copies of itself between the panel and a control, taken from the pool.

#include <memory>
#include <string>
#include <vector>

#include "core/event.h"
#include "engine/component.h"
#include "engine/math.h"
#include "ui/resource_counters.h"
#include "user/resource.h"

namespace folio::Engine {
class Label;
class ObjectTemplate;
class RectTransform;
class SceneObject;
}  // namespace folio::Engine

namespace folio::Animation {
class AnimatedObject;
class ToggleState;
}  // namespace folio::Animation

namespace folio::Loading {
class Pool;
}

namespace folio::Menu::UI {

class ResourceIcon final : public Engine::Component, public folio::UI::IResourceCounter {
public:
    static constexpr int32_t MAX_SHOWN_COUNT = 99999;
    static constexpr float SHOW_TIME = 0.25f;
    static constexpr float TIMER_TIME = 0.15f;

    ResourceIcon();
    ~ResourceIcon() override;

    Engine::Label* countText = nullptr;
    Engine::Label* timerText = nullptr;
    Engine::RectTransform* iconTransform = nullptr;
    const Engine::ObjectTemplate* flyTemplate = nullptr;
    Loading::Pool* pool = nullptr;
    Engine::SceneObject* infiniteMark = nullptr;
    Animation::AnimatedObject* rootAO = nullptr;
    Animation::AnimatedObject* timerAO = nullptr;
    Engine::Vec2 rootShowOffset;
    Engine::Vec2 rootHideOffset;
    Engine::Vec2 timerShowOffset;
    Engine::Vec2 timerHideOffset;

    // Binds the icon to `resource` (subscribing once, however often it is bound) and refreshes.
    void SetResource(User::IUserResource& resource);
    // Pushes the current visibility, then shows or hides.
    void ChangeState(bool showed);
    // Gives back the visibility pushed last; nothing when the stack is empty.
    void PopState();
    bool isShowed() const { return isShowed_; }
    size_t stackDepth() const { return stateStack_.size(); }

    bool preview() const override { return preview_; }
    void SetPreview(bool enabled) override;
    void CreateFlyParticle(const Engine::RectTransform& target, bool resToTarget, float flyTime,
                           std::function<void()> onFlyEnd) override;

    // The refresh: count, unlimited mark, countdown.
    void UpdateState(int32_t count);
    void UpdateTimer();
    bool timerShown() const { return timerShown_; }
    bool timerRunning() const { return timerRunning_; }
    int refreshCount() const { return refreshes_; }

protected:
    void Update(float dt) override;
    void OnDestroy() override;

private:
    void Apply(bool showed);
    void ShowTimer(bool shown);
    void Unbind();
    void InitToggles();

    User::IUserResource* resource_ = nullptr;
    User::IRecoverableResource* recoverable_ = nullptr;
    User::IInfiniteResource* infinite_ = nullptr;
    EventHandle countHandle_ = 0;
    EventHandle infinityHandle_ = 0;
    std::vector<bool> stateStack_;
    bool preview_ = false;
    bool isShowed_ = false;
    bool timerShown_ = false;
    bool timerRunning_ = false;
    bool shownUnlimited_ = false;
    float timerElapsed_ = 0;
    int refreshes_ = 0;
    std::string timerValue_;
    std::unique_ptr<Animation::ToggleState> showToggle_;
    std::unique_ptr<Animation::ToggleState> timerToggle_;
};

}  // namespace folio::Menu::UI

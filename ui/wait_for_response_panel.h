#pragma once
// The waiting panel: covers the screen with a spinner and a text while the player has to
// wait, or shows only a small spinner in the corner when the indicator asks not to disturb
// (while reading). It follows the indicator's state-changed event while enabled; its animator
// fades it in and out through the bool parameter "Show".

#include <string>

#include "engine/animator.h"
#include "engine/component.h"
#include "ui/wait_indicator.h"

namespace folio::Engine {
class Label;
class SceneObject;
}  // namespace folio::Engine

namespace folio::UI {

class Skin;

class WaitForResponsePanel : public Engine::Component {
public:
    WaitForResponsePanel() : Component(Engine::Tick::None) {}

    IWaitIndicator* waitForResponse = nullptr;
    Engine::Animator* animator = nullptr;
    Engine::Label* text = nullptr;
    Engine::SceneObject* fullscreenObj = nullptr;
    Engine::SceneObject* miniObj = nullptr;
    bool panelShowed = false;

    void UpdateState(bool isShowed, const std::string& info);

    static constexpr float FADE_TIME = 0.2f;
    static std::shared_ptr<Engine::AnimatorController> MakeController();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    folio::EventHandle subscription_ = 0;
    IWaitIndicator* subscribedTo_ = nullptr;
    std::weak_ptr<const void> subscribedAlive_;
};

// Builds the panel over the whole of `parent`, listening to `indicator`.
WaitForResponsePanel& BuildWaitForResponsePanel(Engine::SceneObject& parent, const Skin& skin,
                                                IWaitIndicator& indicator);

}  // namespace folio::UI

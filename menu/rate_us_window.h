#pragma once
// The rate-us prompt, offered once per installation after enough chapters: "do you like it?",
// then a panel that leads to the store's review prompt. While the review service works the
// screen waits (WaitForRateUs); any error of the service opens the store page instead.

#include <memory>
#include <optional>
#include <string>

#include "server/wait_handle.h"
#include "ui/toggle_state.h"
#include "ui/window_base.h"

namespace folio::Animation {
class AnimatedObject;
}
namespace folio::Common {
class Analytics;
class WaitForResponse;
}  // namespace folio::Common
namespace folio::Engine {
class Button;
class SceneObject;
}  // namespace folio::Engine
namespace folio::Platform {
class IKeyValueStore;
class IReviewService;
class IUrlOpener;
}  // namespace folio::Platform
namespace folio::UI {
class PlayerWaits;
class Skin;
}  // namespace folio::UI

namespace folio::Menu::UI {

class RateUsWindow : public folio::UI::WindowBase {
public:
    static constexpr const char* RATE_US_PREFS = "rate_us";
    static constexpr const char* SCREEN = "rate_us";
    static constexpr float PANEL_TIME = 0.25f;

    // Blocks the screen while the review service answers.
    class WaitForRateUs final : public Server::IWaitHandle {
    public:
        bool NeedToWait() override { return true; }
        std::optional<std::string> text() const override { return std::nullopt; }
    };

    // Set in the scene.
    Engine::Button* closeBtn = nullptr;
    Engine::Button* yesBtn = nullptr;
    Engine::Button* noBtn = nullptr;
    Engine::Button* rateBtn = nullptr;
    Animation::AnimatedObject* choicePanelAO = nullptr;
    Animation::AnimatedObject* ratePanelAO = nullptr;
    Common::WaitForResponse* waitForResponse = nullptr;
    std::unique_ptr<Animation::ToggleState> choiceToggle;
    std::unique_ptr<Animation::ToggleState> rateToggle;

    struct Services {
        Platform::IKeyValueStore* store = nullptr;
        Common::Analytics* analytics = nullptr;
        Platform::IReviewService* review = nullptr;
        Platform::IUrlOpener* urls = nullptr;
        folio::UI::PlayerWaits* waits = nullptr;
    };
    Services services;

    void Init();
    // Called by the novels menu each time it is shown.
    void ShowIfNeeded();
    void OnShow() override;
    void Hide(bool forceHide) override;
    using WindowBase::Hide;
    void OnYes();
    void OnRate();

protected:
    void OnDestroy() override;

private:
    void InitToggles();
    void EndReview(bool openStore);
    void OpenStore();
    std::shared_ptr<WaitForRateUs> waitHandle_;
};

RateUsWindow& BuildRateUsWindow(Engine::SceneObject& parent, const folio::UI::Skin& skin);

}  // namespace folio::Menu::UI

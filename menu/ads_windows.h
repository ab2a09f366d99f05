#pragma once
// The rewarded-advertising controls: the gems advertising window (watch a video for gems, with
// the attempts left and the time to the next one), the key button under the novel window's
// start button, and the window that says no advertisement could be watched.

#include <cstdint>
#include <functional>
#include <string>

#include "core/clock.h"
#include "engine/component.h"
#include "ui/window_base.h"

namespace folio::Engine {
class Button;
class CanvasGroup;
class Label;
class SceneObject;
}  // namespace folio::Engine

namespace folio::Common {
class Ads;
}
namespace folio::UI {
class IResourcesPanel;
class PlayerWaits;
class Skin;
}  // namespace folio::UI
namespace folio::User {
class KeysResource;
}

namespace folio::Menu::UI {

// Calls `action` every frame while its object is active (windows tick nothing by themselves).
class EveryFrame final : public Engine::Component {
public:
    std::function<void(float)> action;

protected:
    void Update(float dt) override {
        if (action) {
            action(dt);
        }
    }
};

class AdsEndedWindow final : public folio::UI::WindowBase {
public:
    static constexpr const char* SCREEN_NAME = "ads_ended";
    Engine::Button* btn = nullptr;
    folio::UI::PlayerWaits* waits = nullptr;

    void Init();
    void Show();
    void OnHide() override;
};

class AdsGemsWindow final : public folio::UI::InteractableWindowBase {
public:
    static constexpr const char* ADS_KEY = "Rewarded_Gems";
    static constexpr const char* SCREEN_NAME = "ads_gems";
    static constexpr float FLY_TIME = 0.5f;

    Common::Ads* ads = nullptr;
    folio::UI::IResourcesPanel* resources = nullptr;
    AdsEndedWindow* adsEndedWindow = nullptr;
    Engine::Label* text = nullptr;
    Engine::Label* attempts = nullptr;
    Engine::Button* closeBtn = nullptr;
    Engine::Button* showBtn = nullptr;
    Engine::Label* showBtnText = nullptr;
    Engine::SceneObject* gemSource = nullptr;
    folio::UI::PlayerWaits* waits = nullptr;
    const Clock* clock = nullptr;

    void Init();
    void Show();
    void OnHide() override;
    // Every frame while shown: the button and the attempts text.
    void Refresh();
    void UpdateButton();
    void UpdateAttempts();
    void Reward();

private:
    void OnResult(int32_t result);
    Clock::TimePoint Now() const { return (clock != nullptr ? *clock : Clock::System()).Now(); }

    // What the texts show now, so that an unchanged frame formats nothing.
    int64_t buttonKey_ = -1;
    int64_t attemptsKey_ = -1;
    // The countdown line's translated format and the text made from it, kept between seconds
    // so that a countdown reuses their storage.
    std::string nextGemsFormat_;
    std::string attemptsLine_;
};

class AdsKeyButton final : public Engine::Component {
public:
    static constexpr const char* ADS_KEY = "Rewarded_Keys";

    folio::UI::InteractableWindowBase* window = nullptr;
    Common::Ads* ads = nullptr;
    Engine::CanvasGroup* group = nullptr;
    User::KeysResource* keys = nullptr;
    AdsEndedWindow* adsEndedWindow = nullptr;
    Engine::Button* btn = nullptr;
    Engine::Label* btnText = nullptr;
    const Clock* clock = nullptr;

    void Init();
    bool visible() const { return visible_; }
    void Refresh();
    void OnPress();

protected:
    void OnEnable() override { Refresh(); }
    void Update(float) override {
        if (visible_) {
            Refresh();
        }
    }

private:
    bool visible_ = false;
    int64_t textKey_ = -1;
};

struct AdsServices {
    Common::Ads* ads = nullptr;
    folio::UI::IResourcesPanel* resources = nullptr;
    folio::UI::PlayerWaits* waits = nullptr;
    const Clock* clock = nullptr;
};

AdsEndedWindow& BuildAdsEndedWindow(Engine::SceneObject& parent, const folio::UI::Skin& skin,
                                    folio::UI::PlayerWaits* waits);
AdsGemsWindow& BuildAdsGemsWindow(Engine::SceneObject& parent, const folio::UI::Skin& skin,
                                  const AdsServices& services, AdsEndedWindow& ended);
// The key button as a child of `parent` (the novel window's panel), its top-left corner at
// (x, y) below the parent's, `width` wide.
AdsKeyButton& BuildAdsKeyButton(Engine::SceneObject& parent, const folio::UI::Skin& skin, float x, float y,
                                float width, const AdsServices& services, User::KeysResource& keys,
                                folio::UI::InteractableWindowBase& window, AdsEndedWindow& ended);

}  // namespace folio::Menu::UI

#pragma once
// The advertisement card of the house ads: it covers the whole screen and takes every touch
// while up, and shows an "Ad" badge, the promoted novel's picture and title, and a close
// button from the first moment. A rewarded card counts down; the reward is earned when the
// count reaches 0 and not when the card is closed sooner. While up it posts a "screen" wait
// named "ad" whose first control is the close button.

#include <functional>
#include <memory>
#include <string>

#include "engine/component.h"

namespace folio::Engine {
class Button;
class Image;
class Label;
class SceneObject;
struct Sprite;
}  // namespace folio::Engine

namespace folio::UI {

class PlayerWaits;
class Skin;

class IAdCard {
public:
    struct Content {
        std::string title;
        std::shared_ptr<const Engine::Sprite> picture;
    };
    virtual ~IAdCard() = default;
    virtual bool isShown() const = 0;
    // Puts the card up. With `rewardSeconds` > 0 it counts down and calls `onRewarded` once at
    // 0; `onClosed` runs once when the player closes it (before or after the reward).
    virtual void Show(Content content, float rewardSeconds, std::function<void()> onRewarded,
                      std::function<void()> onClosed) = 0;
};

class AdCard final : public Engine::Component, public IAdCard {
public:
    static constexpr const char* SCREEN_NAME = "ad";
    static constexpr const char* TYPE_REWARDED = "rewarded";
    static constexpr const char* TYPE_INTERSTITIAL = "interstitial";

    Engine::Image* picture = nullptr;
    Engine::Label* title = nullptr;
    Engine::Label* badge = nullptr;
    // The countdown of a rewarded card (hidden on an interstitial).
    Engine::Label* countdown = nullptr;
    Engine::Button* closeBtn = nullptr;
    PlayerWaits* waits = nullptr;

    // Connects the close button (the builder calls it once the fields are set).
    void Init();

    bool isShown() const override { return shown_; }
    void Show(Content content, float rewardSeconds, std::function<void()> onRewarded,
              std::function<void()> onClosed) override;
    // What the player does with the close button.
    void Close();
    // Seconds left until the reward; 0 on an interstitial and once it was earned.
    float secondsLeft() const { return secondsLeft_; }

protected:
    void Update(float dt) override;
    void OnDestroy() override;

private:
    void ShowCountdown();

    bool shown_ = false;
    bool rewarded_ = false;
    float secondsLeft_ = 0;
    int shownSecond_ = -1;
    std::function<void()> onRewarded_;
    std::function<void()> onClosed_;
};

// The card over the whole of `parent` (a canvas; put it last so it is in front), hidden.
AdCard& BuildAdCard(Engine::SceneObject& parent, const Skin& skin, PlayerWaits* waits);

}  // namespace folio::UI

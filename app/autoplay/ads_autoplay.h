#pragma once
// Autoplay that watches advertisements (--watch-ads): before the first novel it opens the gems
// advertising window from the panel's "+" and watches one video for gems; a novel window whose
// chapter needs a key the reader does not have gets its key from the key video; an
// advertisement card stays up until its reward is earned (a rewarded one) or for 3 s (an
// interstitial), then is closed. Every advertisement's end is an "ad_result" line. Without it, autoplay presses no
// advertising control and closes cards at once.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/autoplay/autoplay_output.h"
#include "core/event.h"
#include "ui/player_waits.h"

namespace folio::Common {
class Ads;
}
namespace folio::Engine {
class Button;
class PointerInput;
class RectTransform;
}  // namespace folio::Engine
namespace folio::UI {
class AdCard;
class InteractableWindowBase;
}  // namespace folio::UI

namespace folio::App {

class AdsAutoplay {
public:
    static constexpr float INTERSTITIAL_SECONDS = 3;
    // Gives up on the gems video when the window cannot show one for this long, in real time
    // (the network loads advertisements by the wall clock, however fast frames run).
    static constexpr std::chrono::seconds GIVE_UP{20};

    struct Controls {
        const UI::AdCard* card = nullptr;
        // The panel's "+", the gems window, its show and close buttons.
        const Engine::RectTransform* gemsPlus = nullptr;
        const UI::InteractableWindowBase* gemsWindow = nullptr;
        const Engine::Button* gemsShow = nullptr;
        const Engine::RectTransform* gemsClose = nullptr;
        // The novel window's key video button, and whether the chapter the window offers needs
        // a key while the reader holds none.
        const Engine::Button* keyButton = nullptr;
        std::function<bool()> keyWanted;
    };

    AdsAutoplay(const UI::PlayerWaits& waits, Engine::PointerInput& pointers, AutoplayOutput& output,
                Common::Ads& ads, Controls controls);
    ~AdsAutoplay();
    AdsAutoplay(const AdsAutoplay&) = delete;
    AdsAutoplay& operator=(const AdsAutoplay&) = delete;

    // Once a frame, before the screen autoplay; true when it took the front-most wait itself.
    bool Update(float dt);
    bool gemsWatched() const { return gemsDone_; }

private:
    enum class Gems { Idle, Opening, Pressed };
    bool CardUpdate(const UI::PlayerWait& wait, float dt);
    bool GemsUpdate(const UI::PlayerWait& wait, float dt);
    bool KeyUpdate(const UI::PlayerWait& wait);
    void Press(const Engine::RectTransform& control);

    const UI::PlayerWaits* waits_;
    Engine::PointerInput* pointers_;
    AutoplayOutput* output_;
    Common::Ads* ads_;
    Controls controls_;
    EventHandle resultHandle_ = 0;
    Gems gems_ = Gems::Idle;
    bool gemsDone_ = false;
    int results_ = 0;
    int gemsResultsAt_ = 0;
    std::optional<std::chrono::steady_clock::time_point> gemsOpened_;
    // The novel window showing last, since when, and whether its key video was asked for.
    uint64_t keySerial_ = 0;
    std::chrono::steady_clock::time_point keySince_;
    bool keyPressed_ = false;
    int keyResultsAt_ = 0;
    uint64_t cardSerial_ = 0;
    float cardTime_ = 0;
    float sincePress_ = 1e9f;
};

}  // namespace folio::App

#include "app/autoplay/ads_autoplay.h"

#include "app/autoplay/screen_autoplay.h"
#include "app/autoplay/tap.h"
#include "engine/button.h"
#include "services/ads.h"
#include "ui/ad_card.h"
#include "ui/window_base.h"

namespace folio::App {

namespace {

// A press that changed nothing is made again after this long.
constexpr float RETRY_SECONDS = 1;

const char* ResultName(Common::Ads::Result result) {
    switch (result) {
        case Common::Ads::Result::Finished:
            return "Finished";
        case Common::Ads::Result::Rewarded:
            return "Rewarded";
        case Common::Ads::Result::Failed:
            break;
    }
    return "Failed";
}

}  // namespace

AdsAutoplay::AdsAutoplay(const UI::PlayerWaits& waits, Engine::PointerInput& pointers, AutoplayOutput& output,
                         Common::Ads& ads, Controls controls)
    : waits_(&waits), pointers_(&pointers), output_(&output), ads_(&ads), controls_(controls) {
    resultHandle_ = ads_->onResult.Add([this](const std::string& placement, Common::Ads::Result result) {
        output_->AdResult(placement, ResultName(result));
        ++results_;
    });
}

AdsAutoplay::~AdsAutoplay() { ads_->onResult.Remove(resultHandle_); }

void AdsAutoplay::Press(const Engine::RectTransform& control) {
    sincePress_ = 0;
    Tap(*pointers_, control);
}

bool AdsAutoplay::Update(float dt) {
    sincePress_ += dt;
    const UI::PlayerWait* wait = waits_->Top();
    if (wait == nullptr || wait->kind != UI::PlayerWait::SCREEN) {
        return false;
    }
    if (wait->screen == UI::AdCard::SCREEN_NAME) {
        return CardUpdate(*wait, dt);
    }
    if (wait->screen == ScreenAutoplay::NOVEL) {
        return KeyUpdate(*wait);
    }
    return GemsUpdate(*wait, dt);
}

bool AdsAutoplay::KeyUpdate(const UI::PlayerWait& wait) {
    if (controls_.keyButton == nullptr || !controls_.keyWanted || !controls_.keyWanted()) {
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (wait.serial != keySerial_) {
        keySerial_ = wait.serial;
        keySince_ = now;
        keyPressed_ = false;
    }
    if (now - keySince_ >= GIVE_UP) {
        // No video came, or no key after it: the window goes on without one.
        return false;
    }
    const bool answered = keyPressed_ && results_ > keyResultsAt_;
    // A press that brought no card is made again; once the video has ended its key is on the way.
    if (!answered && controls_.keyButton->interactable && sincePress_ >= (keyPressed_ ? 3 : 1) * RETRY_SECONDS) {
        keyPressed_ = true;
        keyResultsAt_ = results_;
        Press(controls_.keyButton->rectTransform());
    }
    return true;
}

bool AdsAutoplay::CardUpdate(const UI::PlayerWait& wait, float dt) {
    if (wait.serial != cardSerial_) {
        cardSerial_ = wait.serial;
        cardTime_ = 0;
    }
    cardTime_ += dt;
    const bool rewarded = wait.type == UI::AdCard::TYPE_REWARDED;
    const bool seen = rewarded ? controls_.card != nullptr && controls_.card->secondsLeft() <= 0
                               : cardTime_ >= INTERSTITIAL_SECONDS;
    if (seen && sincePress_ >= RETRY_SECONDS && !wait.controls.empty() && wait.controls.front() != nullptr) {
        Press(*wait.controls.front());
    }
    return true;
}

bool AdsAutoplay::GemsUpdate(const UI::PlayerWait& wait, float) {
    if (controls_.gemsPlus == nullptr || controls_.gemsWindow == nullptr) {
        return false;
    }
    if (gemsDone_) {
        // Closed and on its way out: nothing more to press there.
        return wait.screen == "ads_gems" && !controls_.gemsWindow->isActive();
    }
    if (wait.screen == "menu") {
        // Before the first novel: open the gems window (again, when a press did not take).
        if (gems_ != Gems::Pressed && sincePress_ >= RETRY_SECONDS) {
            gems_ = Gems::Opening;
            Press(*controls_.gemsPlus);
        }
        return true;
    }
    if (wait.screen != "ads_gems") {
        // Another window first (the day's reward, a promotion): the screen autoplay closes it.
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!gemsOpened_) {
        gemsOpened_ = now;
    }
    const bool usable = controls_.gemsWindow->isInteractable();
    if (gems_ == Gems::Opening && usable && controls_.gemsShow != nullptr && controls_.gemsShow->interactable &&
        sincePress_ >= RETRY_SECONDS) {
        gems_ = Gems::Pressed;
        gemsResultsAt_ = results_;
        Press(controls_.gemsShow->rectTransform());
        return true;
    }
    const bool answered = gems_ == Gems::Pressed && results_ > gemsResultsAt_;
    const bool givingUp = gems_ == Gems::Opening && now - *gemsOpened_ >= GIVE_UP;
    if ((answered && usable) || givingUp) {
        gemsDone_ = true;
        if (controls_.gemsClose != nullptr) {
            Press(*controls_.gemsClose);
        }
    }
    return true;
}

}  // namespace folio::App

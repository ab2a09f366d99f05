/*
 * Runs the rewarded-advertising controls of the menu: a gems window, a key button and a notice
 * that no advertisement could be watched. The builders create the objects, fill in the public
 * pointers and call Init last, because Init attaches clicks to buttons that must already be set.
 * While in use, both controls read their placement every frame and reduce what the label should
 * say to one number, rewriting the label only when that number changes. A press blocks the
 * surrounding window and asks for an advertisement; the callback lifts the block and, depending on
 * the result, opens the notice.
 */
#include "menu/ads_windows.h"

#include "core/format.h"
#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/label.h"
#include "engine/scene_object.h"
#include "menu/countdown_text.h"
#include "menu/guarded_click.h"
#include "menu/screen_wait.h"
#include "services/ads.h"
#include "ui/build.h"
#include "ui/resource_counters.h"
#include "user/keys_resource.h"
#include "user/local.h"

namespace folio::Menu::UI {

namespace Theme = folio::UI::Theme;
using namespace folio::UI::Build;
using Common::Ads;

namespace {

// The placement's counts and times without copying its items (the controls read it every frame).
struct PlacementTimes {
    int32_t attempts = 0;
    Clock::TimePoint dropTime{};
    Clock::TimePoint nextTime{};
    int32_t gems = 0;
};

// A placement missing from the map takes its attempts and times from GetPlacement and has 0 gems,
// as does one without a "gem" item.
PlacementTimes ReadPlacement(const Ads& ads, std::string_view name) {
    const auto& placements = ads.placements();
    if (auto found = placements.find(name); found != placements.end()) {
        const auto gem = found->second.items.find("gem");
        return {found->second.attempts, found->second.dropTime, found->second.nextTime,
                gem != found->second.items.end() ? gem->second : 0};
    }
    const Server::AdsPlacement none = ads.GetPlacement(name);
    return {none.attempts, none.dropTime, none.nextTime, 0};
}

int64_t WholeSecondsUntil(Clock::TimePoint when, Clock::TimePoint now) {
    // The cast drops the fraction: 59.9 seconds left gives 59, and a moment already past gives 0.
    const int64_t s = std::chrono::duration_cast<std::chrono::seconds>(when - now).count();
    return s < 0 ? 0 : s;
}


}  // namespace

void AdsEndedWindow::Init() {
    OnClick(btn, *this, [this] { Hide(false); });
}

void AdsEndedWindow::Show() {
    // Over the window that sent it here.
    sceneObject().SetAsLastSibling();
    BaseShow();
    PostScreenWait(waits, this, SCREEN_NAME, btn != nullptr ? &btn->rectTransform() : nullptr);
}

void AdsEndedWindow::OnHide() {
    // Takes back the wait that Show posted for this window; the two calls must name the same waits
    // and owner.
    WithdrawScreenWait(waits, this);
    WindowBase::OnHide();
}

void AdsGemsWindow::Init() {
    OnClick(showBtn, *this, [this] { Reward(); });
    OnClick(closeBtn, *this, [this] { Hide(false); });
    // The ticker must be on the object before Init runs; without it the texts change only when
    // Show or a result refreshes them.
    if (auto* ticker = sceneObject().GetComponent<EveryFrame>()) {
        ticker->action = [this](float) { Refresh(); };
    }
}

void AdsGemsWindow::Show() {
    if (ads == nullptr) {
        return;
    }
    // The gem amount is read here only, so it stays as it is until the next Show, while the button
    // and attempts follow the placement.
    const PlacementTimes placement = ReadPlacement(*ads, ADS_KEY);
    if (text != nullptr) {
        text->SetText(Format(Lang::Local::Tr("Watch ads to get <sprite=1> {0}"), {static_cast<int64_t>(placement.gems)}));
    }
    // UpdateButton never produces -1, so the Refresh below writes the button's text again whatever
    // it showed last time.
    buttonKey_ = -1;
    attemptsKey_ = -1;
    // Fetched once per Show; UpdateAttempts then only puts the time into a copy of it.
    nextGemsFormat_ = Lang::Local::Tr("Ads next gems: {0}");
    Refresh();
    BaseShow();
    PostScreenWait(waits, this, SCREEN_NAME, closeBtn != nullptr ? &closeBtn->rectTransform() : nullptr);
}

void AdsGemsWindow::OnHide() {
    WithdrawScreenWait(waits, this);
    InteractableWindowBase::OnHide();
}

void AdsGemsWindow::Refresh() {
    UpdateButton();
    UpdateAttempts();
}

void AdsGemsWindow::UpdateButton() {
    if (ads == nullptr || showBtn == nullptr) {
        return;
    }
    const PlacementTimes placement = ReadPlacement(*ads, ADS_KEY);
    const Clock::TimePoint now = Now();
    // The key says which text is up: -2 no attempts, -3 ready, -4 waiting, else the seconds.
    int64_t key = 0;
    bool interactable = false;
    // The order decides: having no attempts hides a countdown, and a countdown hides whether an
    // advertisement is ready. With 2 attempts and the next one 90 seconds away the key is 90 and
    // the button is off. Seconds are never negative, so they can't be mistaken for the special
    // keys.
    if (placement.attempts <= 0) {
        key = -2;
    } else if (placement.nextTime > now) {
        key = WholeSecondsUntil(placement.nextTime, now);
    } else {
        interactable = ads->adsReady();
        key = interactable ? -3 : -4;
    }
    // Set before the early return, so the button follows its state even when the text is unchanged
    // or there is no label.
    showBtn->interactable = interactable;
    if (key == buttonKey_ || showBtnText == nullptr) {
        return;
    }
    buttonKey_ = key;
    // Both cases read the same, but with no attempts the button is off and the attempts line shows
    // the time left.
    if (key == -2 || key == -3) {
        showBtnText->SetText(Lang::Local::Tr("Show ads"));
    } else if (key == -4) {
        showBtnText->SetText(Lang::Local::Tr("Wait for ads"));
    } else {
        showBtnText->SetText(MinutesSeconds(placement.nextTime - now));
    }
}

void AdsGemsWindow::UpdateAttempts() {
    if (ads == nullptr) {
        return;
    }
    const PlacementTimes placement = ReadPlacement(*ads, ADS_KEY);
    const Clock::TimePoint now = Now();
    // The stored placement has run out, so a new one is asked for. The values copied above still
    // serve for the rest of this call.
    if (placement.dropTime <= now) {
        ads->Reload();
    }
    // Attempts as themselves, a countdown as its seconds below zero.
    const int64_t key = placement.attempts > 0 ? placement.attempts : -1 - WholeSecondsUntil(placement.nextTime, now);
    // With 3 attempts the key is 3; with none and 75 seconds left it is -76. A count and a
    // countdown therefore never match, and the countdown is rebuilt once a second.
    if (key == attemptsKey_ || attempts == nullptr) {
        return;
    }
    attemptsKey_ = key;
    if (placement.attempts <= 0) {
        const std::string left = HoursMinutesOrMinutesSeconds(placement.nextTime - now);
        // Covers a call made before the first Show has fetched the format.
        if (nextGemsFormat_.empty()) {
            nextGemsFormat_ = Lang::Local::Tr("Ads next gems: {0}");
        }
        attemptsLine_.assign(nextGemsFormat_);
        // Replaces the 3 characters of the placeholder; a translation without it is shown as it
        // stands.
        if (const size_t at = attemptsLine_.find("{0}"); at != std::string::npos) {
            attemptsLine_.replace(at, 3, left);
        }
        attempts->SetText(attemptsLine_);
    } else {
        attempts->SetText(Format(Lang::Local::Tr("Ads attempts: {0}"), {static_cast<int64_t>(placement.attempts)}));
    }
}

void AdsGemsWindow::Reward() {
    if (ads == nullptr || !ads->adsReady()) {
        return;
    }
    if (resources != nullptr) {
        resources->gemsIcon().SetPreview(true);
    }
    // Blocked before the request, so a callback that runs at once still has the last word and
    // leaves the window usable.
    SetInteractable(false);
    // The answer may come after the window is destroyed, so the token is checked before anything
    // of the window is touched.
    ads->ShowRewarded(ADS_KEY, [this, alive = LivenessToken()](Ads::Result result) {
        if (!alive.expired()) {
            OnResult(static_cast<int32_t>(result));
        }
    });
}

void AdsGemsWindow::OnResult(int32_t result) {
    // Undoes the two things Reward did: the preview on the gems icon and the block on the window.
    auto restore = [this] {
        if (resources != nullptr) {
            resources->gemsIcon().SetPreview(false);
        }
        SetInteractable(true);
    };
    // Every result except a reward opens the notice, unlike the key button, which opens it only
    // for Failed.
    if (result != static_cast<int32_t>(Ads::Result::Rewarded)) {
        restore();
        if (adsEndedWindow != nullptr) {
            adsEndedWindow->Show();
        }
        return;
    }
    attemptsKey_ = -1;
    UpdateAttempts();
    // With a panel and a source, restore is handed to the particle as its callback, and the window
    // stays blocked until that is called. Without them it runs at once.
    if (resources != nullptr && gemSource != nullptr) {
        resources->gemsIcon().CreateFlyParticle(gemSource->rectTransform(), false, FLY_TIME, restore);
    } else {
        restore();
    }
}

void AdsKeyButton::Init() {
    OnClick(btn, *this, [this] { OnPress(); });
}

void AdsKeyButton::Refresh() {
    if (keys == nullptr || ads == nullptr) {
        return;
    }
    // Offered only while there is room for a key: 2 of 3 shows it, 3 of 3 hides it. Update skips a
    // hidden button, so after a key is spent it takes OnEnable or an outside Refresh to bring it
    // back.
    visible_ = keys->count() < keys->maxCount();
    if (group != nullptr) {
        // Hidden through the group rather than by deactivating the object; clearing the raycasts
        // keeps an invisible button from taking presses.
        group->SetAlpha(visible_ ? 1.0f : 0.0f);
        group->SetBlocksRaycasts(visible_);
        group->SetInteractable(visible_);
    }
    // Readiness outranks the countdown here: a ready advertisement gives -2 even when the next
    // time is still ahead.
    const bool ready = ads->adsReady();
    if (btn != nullptr) {
        btn->interactable = ready;
    }
    const Clock::TimePoint now = (clock != nullptr ? *clock : Clock::System()).Now();
    const Clock::TimePoint next = ReadPlacement(*ads, ADS_KEY).nextTime;
    // -2 ready, -3 waiting, else the seconds to the next one.
    const int64_t key = ready ? -2 : next <= now ? -3 : WholeSecondsUntil(next, now);
    // textKey_ starts at -1, which no case produces, so the first refresh with a label writes it.
    if (key == textKey_ || btnText == nullptr) {
        return;
    }
    textKey_ = key;
    if (key == -2) {
        btnText->SetText(Lang::Local::Tr("key advertising"));
    } else if (key == -3) {
        btnText->SetText(Lang::Local::Tr("Wait for ads"));
    } else {
        btnText->SetText(Lang::Local::Tr(MinutesSeconds(next - now)));
    }
}

void AdsKeyButton::OnPress() {
    // Brings visible_ up to date, so a press made after the keys filled up does nothing.
    Refresh();
    if (!visible_ || ads == nullptr) {
        return;
    }
    if (window != nullptr) {
        window->SetInteractable(false);
    }
    ads->ShowRewarded(ADS_KEY, [this, alive = LivenessToken()](Ads::Result result) {
        if (alive.expired()) {
            return;
        }
        // The window is unblocked on every result, before the notice may open.
        if (window != nullptr) {
            window->SetInteractable(true);
        }
        if (result == Ads::Result::Failed && adsEndedWindow != nullptr) {
            adsEndedWindow->Show();
        }
    });
}

AdsEndedWindow& BuildAdsEndedWindow(Engine::SceneObject& parent, const folio::UI::Skin& skin,
                                    folio::UI::PlayerWaits* waits) {
    constexpr Vec2 SIZE{Theme::WINDOW_WIDTH, 460};
    WindowParts w = Window(parent, "AdsEndedWindow", skin, SIZE);
    auto& window = w.root->AddComponent<AdsEndedWindow>();
    window.windowAO = w.animated;
    window.waits = waits;
    const MessageParts message = MessageLayout(w, skin, SIZE);
    message.title->SetText(Lang::Local::Tr("Ads ended title"));
    message.text->SetText(Lang::Local::Tr("Ads ended text"));
    // The layout's own close button is switched off; the Ok button below does the closing.
    message.close->sceneObject().SetActive(false);
    const float rowWidth = SIZE.x - 2 * Theme::PADDING;
    // Half of the width left over goes before the button, which centres it: a 200 wide button in a
    // row of 500 would start at 150.
    window.btn = Button(Place(*message.buttons, "Ok", (rowWidth - Theme::BUTTON_MIN_WIDTH) / 2, 0,
                              Theme::BUTTON_MIN_WIDTH, Theme::BUTTON_HEIGHT),
                        skin, Lang::Local::Tr("Ok"))
                     .button;
    window.Init();
    return window;
}

AdsGemsWindow& BuildAdsGemsWindow(Engine::SceneObject& parent, const folio::UI::Skin& skin,
                                  const AdsServices& services, AdsEndedWindow& ended) {
    constexpr Vec2 SIZE{Theme::WINDOW_WIDTH, 480};
    constexpr float BUTTON_WIDTH = 360;
    WindowParts w = Window(parent, "AdsGemsWindow", skin, SIZE);
    // Added before Init, which looks it up on this object.
    w.root->AddComponent<EveryFrame>();
    auto& window = w.root->AddComponent<AdsGemsWindow>();
    window.windowAO = w.animated;
    window.interactableGroup = w.group;
    window.ads = services.ads;
    window.resources = services.resources;
    window.waits = services.waits;
    window.clock = services.clock;
    window.adsEndedWindow = &ended;

    const MessageParts message = MessageLayout(w, skin, SIZE);
    message.title->SetText(Lang::Local::Tr("Free gems"));
    window.text = message.text;
    window.closeBtn = message.close;
    // The attempts line sits between the text and the button.
    const float inner = SIZE.x - 2 * Theme::PADDING;
    // Takes 56 off the text's height: 48 for the attempts line and 8 to spare.
    message.text->rectTransform().SetSizeDelta({inner, message.text->rectTransform().sizeDelta().y - 56});
    // The top is counted up from the panel's bottom: padding, button height, spacing, then the
    // line's own 48.
    window.attempts = &Write(Place(*w.panel, "Attempts", Theme::PADDING,
                                   SIZE.y - Theme::PADDING - Theme::BUTTON_HEIGHT - Theme::SPACING - 48, inner, 48),
                             "", Theme::FONT_SMALL, Engine::TextAnchor::MiddleCenter, Theme::TEXT_MUTED);
    ButtonParts show = Button(
        Place(*message.buttons, "Show", (inner - BUTTON_WIDTH) / 2, 0, BUTTON_WIDTH, Theme::BUTTON_HEIGHT), skin,
        Lang::Local::Tr("Show ads"));
    window.showBtn = show.button;
    window.showBtnText = show.label;
    // The gem particle starts from the button that was pressed.
    window.gemSource = &show.button->sceneObject();
    window.Init();
    return window;
}

AdsKeyButton& BuildAdsKeyButton(Engine::SceneObject& parent, const folio::UI::Skin& skin, float x, float y,
                                float width, const AdsServices& services, User::KeysResource& keys,
                                folio::UI::InteractableWindowBase& window, AdsEndedWindow& ended) {
    Engine::SceneObject& root = Place(parent, "AdsKeyButton", x, y, width, Theme::BUTTON_HEIGHT * 0.8f);
    auto& group = root.AddComponent<Engine::CanvasGroup>();
    ButtonParts button = Button(Stretch(root, "Button"), skin, Lang::Local::Tr("key advertising"),
                                folio::UI::SkinSprites::BUTTON_PAID, Theme::BUTTON_PAID);
    auto& keyButton = root.AddComponent<AdsKeyButton>();
    // The window, keys and notice are kept as plain pointers, so they must outlive the button.
    keyButton.window = &window;
    keyButton.ads = services.ads;
    keyButton.group = &group;
    keyButton.keys = &keys;
    keyButton.adsEndedWindow = &ended;
    keyButton.btn = button.button;
    keyButton.btnText = button.label;
    keyButton.clock = services.clock;
    // Init only attaches the click. Until a Refresh runs with keys and ads set, visible_ is false
    // and Update does nothing.
    keyButton.Init();
    return keyButton;
}

}  // namespace folio::Menu::UI

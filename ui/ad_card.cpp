/*
 * Runs a full-screen advertisement from showing to closing. BuildAdCard creates the hidden object
 * tree, fills the card's fields and connects the close button. Show then stores the two callbacks,
 * starts the count and posts a wait for the player; Update counts down and pays the reward; Close
 * withdraws the wait, hides the card and reports back. The callbacks are moved out of the card
 * before they run, so each can start another Show without being overwritten while it executes.
 */
#include "ui/ad_card.h"

#include <cmath>

#include "core/format.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/scene_object.h"
#include "ui/build.h"
#include "ui/player_waits.h"
#include "user/local.h"

namespace folio::UI {

void AdCard::Init() {
    if (closeBtn != nullptr) {
        // The listener captures a raw this, so it checks the liveness token first; a click that
        // arrives after the card is gone does nothing.
        std::weak_ptr<const void> alive = LivenessToken();
        closeBtn->onClick.Add([this, alive] {
            if (!alive.expired()) {
                Close();
            }
        });
    }
}

// Calling this while a card is already up replaces both callbacks without running the old ones.
// With rewardSeconds of 0 or less the card is an interstitial: Update returns early and onRewarded
// is not called.
void AdCard::Show(Content content, float rewardSeconds, std::function<void()> onRewarded,
                  std::function<void()> onClosed) {
    shown_ = true;
    rewarded_ = rewardSeconds > 0;
    secondsLeft_ = rewarded_ ? rewardSeconds : 0;
    // No running count rounds up to -1, so the first ShowCountdown writes the label even if the
    // previous card stopped on the same second.
    shownSecond_ = -1;
    onRewarded_ = std::move(onRewarded);
    onClosed_ = std::move(onClosed);
    if (title != nullptr) {
        title->SetText(content.title);
    }
    if (picture != nullptr) {
        picture->sprite = std::move(content.picture);
        picture->color = Theme::TINT;
    }
    if (badge != nullptr) {
        badge->SetText(Lang::Local::Tr("Ad"));
    }
    if (countdown != nullptr) {
        countdown->sceneObject().SetActive(rewarded_);
    }
    sceneObject().SetActive(true);
    sceneObject().SetAsLastSibling();
    ShowCountdown();
    if (waits != nullptr && closeBtn != nullptr) {
        // Every member named: assigning texts to a default-made wait trips a false
        // uninitialised-use warning of the optimiser.
        PlayerWait wait{.kind = PlayerWait::SCREEN,
                        .page = 0,
                        .type = rewarded_ ? TYPE_REWARDED : TYPE_INTERSTITIAL,
                        .view = {},
                        .text = {},
                        .screen = SCREEN_NAME,
                        .novel = std::nullopt,
                        .chapter = std::nullopt,
                        .controls = {&closeBtn->rectTransform()},
                        .options = {},
                        .field = nullptr,
                        .value = {},
                        .serial = 0};
        // The wait is posted under this card's address, the same key Close and OnDestroy use to
        // withdraw it.
        waits->Post(this, std::move(wait));
    }
}

// Called each frame while the count runs, but sets the running text only when the whole second
// changes. With 4.2 seconds left it shows 5, and the label stays untouched until the count reaches
// 4.
void AdCard::ShowCountdown() {
    if (countdown == nullptr || !rewarded_) {
        return;
    }
    if (secondsLeft_ <= 0) {
        countdown->SetText(Lang::Local::Tr("Ad reward received"));
        return;
    }
    // Whole seconds, rounded up: "5" for the first second, "1" for the last.
    const int second = static_cast<int>(std::ceil(secondsLeft_));
    if (second != shownSecond_) {
        shownSecond_ = second;
        countdown->SetText(Format(Lang::Local::Tr("Ad reward in {0}"), {static_cast<int64_t>(second)}));
    }
}

void AdCard::Update(float dt) {
    if (!shown_ || !rewarded_ || secondsLeft_ <= 0) {
        // Once the reward is paid secondsLeft_ is 0, so this check also keeps it from being paid
        // twice.
        return;
    }
    secondsLeft_ -= dt;
    if (secondsLeft_ <= 0) {
        // A frame usually overshoots: 0.01 left minus 0.016 gives -0.006. Setting 0 keeps
        // secondsLeft() from reporting a negative time.
        secondsLeft_ = 0;
        ShowCountdown();
        // The callback runs last and from a local, so it may close the card or show a new one;
        // nothing here reads the card afterwards. A moved-from std::function has no guaranteed
        // state, hence the explicit reset.
        if (auto reward = std::move(onRewarded_)) {
            onRewarded_ = nullptr;
            reward();
        }
        return;
    }
    ShowCountdown();
}

// Dropping onRewarded_ makes an early close forfeit the reward. The state is cleared and the
// object hidden before onClosed_ runs, because that callback may call Show again and anything done
// after it would undo the new card.
void AdCard::Close() {
    if (!shown_) {
        return;
    }
    shown_ = false;
    onRewarded_ = nullptr;
    secondsLeft_ = 0;
    if (waits != nullptr) {
        waits->Withdraw(this);
    }
    if (picture != nullptr) {
        picture->sprite = nullptr;
    }
    sceneObject().SetActive(false);
    if (auto closed = std::move(onClosed_)) {
        onClosed_ = nullptr;
        closed();
    }
}

// Takes the wait back so that it does not outlive the card. Unlike Close, this does not run
// onClosed_.
void AdCard::OnDestroy() {
    if (shown_ && waits != nullptr) {
        waits->Withdraw(this);
    }
}

// Children are created from back to front: cover, panel, then close button. Init has to come after
// closeBtn is set, since it connects nothing when the field is null.
AdCard& BuildAdCard(Engine::SceneObject& parent, const Skin& skin, PlayerWaits* waits) {
    using namespace Build;
    constexpr Vec2 CARD_SIZE{640, 720};
    constexpr float PICTURE_HEIGHT = 300;
    constexpr float BADGE_WIDTH = 96;
    constexpr float BADGE_HEIGHT = 48;
    constexpr Color SCREEN_COVER{0.03f, 0.03f, 0.06f, 0.94f};

    Engine::SceneObject& root = Stretch(parent, "AdCard");
    auto& card = root.AddComponent<AdCard>();
    card.waits = waits;
    // The cover takes every touch meant for the screens behind.
    Paint(Stretch(root, "Cover"), SCREEN_COVER).raycastTarget = true;

    Engine::SceneObject& panel = Centre(root, "Card", 0.5f, 0.5f, CARD_SIZE);
    SlicedPanel(panel, skin, SkinSprites::CARD, Theme::CARD).raycastTarget = true;
    const float inner = CARD_SIZE.x - 2 * Theme::PADDING;
    Engine::SceneObject& frame = Place(panel, "Picture", Theme::PADDING, Theme::PADDING, inner, PICTURE_HEIGHT);
    Paint(frame, Theme::SCREEN);
    // The image starts in the same colour as its frame, and Show switches it to the tint when a
    // picture arrives. Where the kept aspect ratio leaves bars, the frame's colour shows.
    card.picture = &Paint(Stretch(frame, "Image"), Theme::SCREEN);
    card.picture->preserveAspect = true;

    const float titleTop = Theme::PADDING + PICTURE_HEIGHT + Theme::SPACING * 2;
    card.title = &Write(Place(panel, "Title", Theme::PADDING, titleTop, inner, 120), "", Theme::FONT_HEADLINE,
                        Engine::TextAnchor::MiddleCenter);
    // A long title shrinks from the headline size, down to the body size at the least.
    card.title->SetAutoSize(true, Theme::FONT_BODY, Theme::FONT_HEADLINE);
    Write(Place(panel, "Pitch", Theme::PADDING, titleTop + 120, inner, 60), Lang::Local::Tr("Ad read on Folio"),
          Theme::FONT_BODY, Engine::TextAnchor::MiddleCenter, Theme::TEXT_MUTED);
    card.countdown = &Write(Place(panel, "Countdown", Theme::PADDING, CARD_SIZE.y - Theme::PADDING - 70, inner, 70),
                            "", Theme::FONT_TITLE, Engine::TextAnchor::MiddleCenter, Theme::BUTTON);

    // The badge sits on the picture's top-left corner, as store ads mark themselves.
    Engine::SceneObject& badge =
        Place(panel, "Badge", Theme::PADDING + Theme::SPACING, Theme::PADDING + Theme::SPACING, BADGE_WIDTH,
              BADGE_HEIGHT);
    SlicedPanel(badge, skin, SkinSprites::BUTTON_PAID, Theme::BUTTON_PAID);
    card.badge = &Write(Stretch(badge, "Text"), Lang::Local::Tr("Ad"), Theme::FONT_SMALL,
                        Engine::TextAnchor::MiddleCenter, Theme::TEXT_ON_BUTTON);

    // The close button is usable from the start, at the screen's top-right corner.
    Engine::SceneObject& close = Anchor(root, "Close", {1, 1}, {1, 1}, {1, 1}, {-Theme::MARGIN, -Theme::MARGIN},
                                        {Theme::ICON_BUTTON * 1.25f, Theme::ICON_BUTTON * 1.25f});
    card.closeBtn = IconButton(close, skin, SkinSprites::CLOSE).button;

    card.Init();
    root.SetActive(false);
    return card;
}

}  // namespace folio::UI

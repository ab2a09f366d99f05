/*
 * Asks once whether the player enjoys the app and, on a yes, swaps to a second panel that starts
 * the platform's review flow. ShowIfNeeded decides whether to open, using a stored flag and the
 * number of chapters read. OnYes changes the panel, OnRate starts the review, and both its success
 * and its failure finish in EndReview. The wait handle lives from OnRate to EndReview and marks a
 * review in progress.
 */
#include "menu/rate_us_window.h"

#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/label.h"
#include "engine/scene_object.h"
#include "menu/open_url.h"
#include "platform/device/review_service.h"
#include "platform/storage/key_value_store.h"
#include "services/analytics.h"
#include "services/wait_for_response.h"
#include "ui/animated_object.h"
#include "ui/animation_modifiers.h"
#include "ui/build.h"
#include "ui/localized_text.h"
#include "ui/player_waits.h"
#include "ui/screen_wait.h"
#include "user/common_info.h"
#include "user/local.h"

namespace folio::Menu::UI {

void RateUsWindow::Init() {
    std::weak_ptr<const void> alive = LivenessToken();
    for (Engine::Button* button : {closeBtn, noBtn}) {
        if (button != nullptr) {
            button->onClick.Add([this, alive] {
                if (!alive.expired() && isActive()) {
                    Hide(false);
                }
            });
        }
    }
    if (yesBtn != nullptr) {
        yesBtn->onClick.Add([this, alive] {
            if (!alive.expired()) {
                OnYes();
            }
        });
    }
    if (rateBtn != nullptr) {
        rateBtn->onClick.Add([this, alive] {
            if (!alive.expired()) {
                OnRate();
            }
        });
    }
}

// Creates each toggle once and keeps it for later calls. A panel that isn't set leaves its toggle
// null, which the callers check for.
void RateUsWindow::InitToggles() {
    using Animation::Modifiers::DisplayState;
    auto toggle = [](Animation::AnimatedObject* target) -> std::unique_ptr<Animation::ToggleState> {
        if (target == nullptr) {
            return nullptr;
        }
        return std::make_unique<Animation::ToggleState>(
            *target, PANEL_TIME, Animation::ModifierList{std::make_shared<DisplayState>(true)}, PANEL_TIME,
            Animation::ModifierList{std::make_shared<DisplayState>(false)});
    };
    if (!choiceToggle) {
        choiceToggle = toggle(choicePanelAO);
    }
    if (!rateToggle) {
        rateToggle = toggle(ratePanelAO);
    }
}

void RateUsWindow::ShowIfNeeded() {
    // Without a store the prompt never opens, since there would be nowhere to record that it was
    // shown.
    if (services.store == nullptr || services.store->GetInt(RATE_US_PREFS, 0) != 0) {
        return;
    }
    // Missing analytics counts as no chapters read. With a threshold of 3, a count of 2 returns
    // and 3 goes on.
    const int32_t read = services.analytics != nullptr ? services.analytics->GetReadedChaptersCount() : 0;
    if (read < User::CommonInfo::showRateusChapter()) {
        return;
    }
    // Written before the window opens, so any way of leaving it, even closing the app, uses up the
    // one offer.
    services.store->SetInt(RATE_US_PREFS, 1);
    InitToggles();
    // Puts the panels in their starting state: the question on, the rating panel off.
    if (choiceToggle) {
        choiceToggle->ForceSetActive(true);
    }
    if (rateToggle && rateToggle->isActive()) {
        rateToggle->ForceSetActive(false);
    }
    folio::UI::RefreshTexts(sceneObject());
    BaseShow();
    // In this case OnShow is called by hand, so that the screen wait is still posted.
    if (folio::UI::ShowsAtOnce(*this)) {
        OnShow();
    }
}

void RateUsWindow::OnShow() { folio::UI::PostScreenWait(services.waits, this, SCREEN, closeBtn); }

void RateUsWindow::OnYes() {
    // Once the question is no longer active, another tap on Yes is ignored.
    if (!isActive() || !choiceToggle || !choiceToggle->isActive()) {
        return;
    }
    // The second panel starts only when the first has finished hiding, as both occupy the same
    // place.
    choiceToggle->SetActive(false, [this, alive = LivenessToken()] {
        if (!alive.expired() && rateToggle) {
            rateToggle->SetActive(true);
        }
    });
}

void RateUsWindow::OnRate() {
    // A live handle means a review is already running, so repeated taps don't start another.
    if (!isActive() || waitHandle_) {
        return;
    }
    if (services.analytics != nullptr) {
        services.analytics->RateUsOpen();
    }
    // Created even when waitForResponse is null, because it also serves as the in-progress mark.
    waitHandle_ = std::make_shared<WaitForRateUs>();
    if (waitForResponse != nullptr) {
        waitForResponse->AddHandle(waitHandle_);
    }
    // With no review service, the store page is opened directly.
    if (services.review == nullptr) {
        EndReview(true);
        return;
    }
    std::weak_ptr<const void> alive = LivenessToken();
    services.review->RequestReviewFlow(
        [this, alive](std::optional<Platform::ReviewInfo> info, std::optional<std::string> error) {
            if (alive.expired()) {
                return;
            }
            // An error or a missing info both count as failure and lead to the store page.
            // Otherwise the flow is launched, and only a launch error opens the store.
            if (error || !info) {
                EndReview(true);
                return;
            }
            services.review->LaunchReviewFlow(*info, [this, alive](std::optional<std::string> launchError) {
                if (!alive.expired()) {
                    EndReview(launchError.has_value());
                }
            });
        });
}

// Removes the handle before resetting it, since RemoveHandle needs its pointer. The reset also
// lets OnRate run again. The window may have been closed during the review, hence the isActive
// test.
void RateUsWindow::EndReview(bool openStore) {
    if (waitForResponse != nullptr && waitHandle_) {
        waitForResponse->RemoveHandle(waitHandle_.get());
    }
    waitHandle_.reset();
    if (isActive()) {
        Hide(false);
    }
    if (openStore) {
        OpenStore();
    }
}

void RateUsWindow::OpenStore() { OpenLink(services.urls, User::CommonInfo::storeLink().value_or("")); }

void RateUsWindow::Hide(bool forceHide) {
    if (services.waits != nullptr) {
        services.waits->Withdraw(this);
    }
    WindowBase::Hide(forceHide);
}

// Once the window is gone, the review callbacks see an expired token and never reach EndReview.
// The handle must be removed here, or the screen would go on waiting, because its NeedToWait
// always returns true.
void RateUsWindow::OnDestroy() {
    if (services.waits != nullptr) {
        services.waits->Withdraw(this);
    }
    if (waitForResponse != nullptr && waitHandle_) {
        waitForResponse->RemoveHandle(waitHandle_.get());
    }
}

// Leaves services and waitForResponse unset; the caller has to fill them in before ShowIfNeeded
// can open the window.
RateUsWindow& BuildRateUsWindow(Engine::SceneObject& parent, const folio::UI::Skin& skin) {
    using namespace folio::UI::Build;
    namespace Theme = folio::UI::Theme;
    constexpr Vec2 SIZE{Theme::WINDOW_WIDTH, 500};
    constexpr float BUTTON_WIDTH = 240;
    WindowParts w = Window(parent, "RateUsWindow", skin, SIZE);
    auto& window = w.root->AddComponent<RateUsWindow>();
    window.windowAO = w.animated;
    // Two panels in the same place: the question, then the way to the store.
    auto panel = [&](const char* name, const char* title, const char* text) {
        Engine::SceneObject& root = Stretch(*w.panel, name);
        root.AddComponent<Engine::CanvasGroup>();
        auto& animated = root.AddComponent<Animation::AnimatedObject>();
        // Shares the window's root and group but has its own animated object and panel, so each
        // message can be shown and hidden separately.
        WindowParts inner{w.root, w.group, &animated, &root};
        MessageParts message = MessageLayout(inner, skin, SIZE);
        folio::UI::Localize(*message.title, title);
        folio::UI::Localize(*message.text, text);
        return std::make_pair(&animated, message);
    };
    auto [choiceAO, choice] = panel("Choice", "Rate us title", "Do you enjoy Folio?");
    window.choicePanelAO = choiceAO;
    window.closeBtn = choice.close;
    const float rowWidth = SIZE.x - 2 * Theme::PADDING;
    // Pushes Yes to the right edge of the row while No stays at the left.
    const float gap = rowWidth - 2 * BUTTON_WIDTH;
    ButtonParts no = Button(Place(*choice.buttons, "No", 0, 0, BUTTON_WIDTH, Theme::BUTTON_HEIGHT), skin, "",
                            folio::UI::SkinSprites::BUTTON, Theme::BUTTON_SECONDARY);
    folio::UI::Localize(*no.label, "No");
    window.noBtn = no.button;
    ButtonParts yes =
        Button(Place(*choice.buttons, "Yes", BUTTON_WIDTH + gap, 0, BUTTON_WIDTH, Theme::BUTTON_HEIGHT), skin, "");
    folio::UI::Localize(*yes.label, "Yes");
    window.yesBtn = yes.button;
    auto [rateAO, rate] = panel("RatePanel", "Rate us title", "Rate us text");
    window.ratePanelAO = rateAO;
    // The second panel's close button does what the first one's does.
    rate.close->onClick.Add([&window, alive = window.LivenessToken()] {
        if (!alive.expired() && window.isActive()) {
            window.Hide(false);
        }
    });
    ButtonParts rateButton = Button(Place(*rate.buttons, "Rate", (rowWidth - BUTTON_WIDTH) / 2, 0, BUTTON_WIDTH,
                                          Theme::BUTTON_HEIGHT),
                                    skin, "");
    folio::UI::Localize(*rateButton.label, "Rate");
    window.rateBtn = rateButton.button;
    auto* rateGroup = rateAO->sceneObject().GetComponent<Engine::CanvasGroup>();
    // Hidden by hand because the toggles don't exist until ShowIfNeeded. Without this, the second
    // panel would cover the question and take its taps.
    rateGroup->SetAlpha(0);
    rateGroup->SetInteractable(false);
    rateGroup->SetBlocksRaycasts(false);
    window.Init();
    return window;
}

}  // namespace folio::Menu::UI

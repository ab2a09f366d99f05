/*
 * Assembles the waiting overlay and keeps it in step with an indicator. The builder creates the
 * objects and the animator, fills the component's fields and then enables it, which subscribes it
 * to the state event. From then on each event reaches UpdateState, which sets the text, picks the
 * full-screen or the corner variant and sets the animator's "Show" parameter. The controller built
 * here turns that parameter into the show and hide clips.
 */
#include "ui/wait_for_response_panel.h"

#include "engine/canvas_group.h"
#include "engine/label.h"
#include "engine/scene_object.h"
#include "ui/animation_modifiers.h"
#include "ui/build.h"
#include "ui/modifier_clip.h"
#include "ui/spinner.h"

namespace folio::UI {

// Idle has no clip and no transition leads back to it: once "Show" first becomes true, the
// controller moves between the Show and Hide states for good.
std::shared_ptr<Engine::AnimatorController> WaitForResponsePanel::MakeController() {
    using Animation::ModifierClip;
    using Animation::Modifiers::DisplayState;
    auto controller = std::make_shared<Engine::AnimatorController>();
    controller->AddParameter("Show", Engine::AnimatorParameterType::Bool, 0);
    const auto show = Engine::AnimatorCondition{"Show", Engine::AnimatorConditionMode::If, 0};
    const auto hide = Engine::AnimatorCondition{"Show", Engine::AnimatorConditionMode::IfNot, 0};
    controller->AddState("Idle", 1, true).transitions.push_back({"Show", {show}, 0, std::nullopt});
    auto& shown = controller->AddState("Show", FADE_TIME, false);
    shown.clip = std::make_shared<ModifierClip>(Animation::ModifierList{std::make_shared<DisplayState>(true)});
    shown.transitions.push_back({"Hide", {hide}, 0, std::nullopt});
    auto& hidden = controller->AddState("Hide", FADE_TIME, false);
    hidden.clip = std::make_shared<ModifierClip>(Animation::ModifierList{std::make_shared<DisplayState>(false)});
    hidden.transitions.push_back({"Show", {show}, 0, std::nullopt});
    return controller;
}

void WaitForResponsePanel::OnEnable() {
    if (waitForResponse == nullptr) {
        return;
    }
    // Kept apart from the public field, so that OnDisable unsubscribes from the indicator that was
    // really subscribed to, even if waitForResponse has been reassigned since.
    subscribedTo_ = waitForResponse;
    subscribedAlive_ = waitForResponse->IndicatorAlive();
    // The handler captures a raw `this`, so it tests this token first and does nothing once the
    // panel is gone.
    std::weak_ptr<const void> alive = LivenessToken();
    subscription_ = waitForResponse->onStateChanged().Add([this, alive](bool isShowed, const std::string& info) {
        if (!alive.expired()) {
            UpdateState(isShowed, info);
        }
    });
}

void WaitForResponsePanel::OnDisable() {
    // The raw pointer cannot tell whether the indicator still exists, so the token is tested
    // before the pointer is used.
    if (subscribedTo_ != nullptr && !subscribedAlive_.expired()) {
        subscribedTo_->onStateChanged().Remove(subscription_);
    }
    subscribedTo_ = nullptr;
}

void WaitForResponsePanel::UpdateState(bool isShowed, const std::string& info) {
    // Set before the unchanged check below, so a second "shown" event with another text still
    // updates the label.
    if (text != nullptr) {
        text->SetText(isShowed ? info : std::string());
    }
    // The variant is chosen on the change from hidden to shown: if dontDisturb() changes while the
    // panel is up, that takes effect at the next showing.
    if (isShowed == panelShowed) {
        return;
    }
    panelShowed = isShowed;
    // On hiding, both variants stay as they are, so the one on view remains there to fade out.
    if (isShowed) {
        const bool quiet = waitForResponse != nullptr && waitForResponse->dontDisturb();
        if (fullscreenObj != nullptr) {
            fullscreenObj->SetActive(!quiet);
        }
        if (miniObj != nullptr) {
            miniObj->SetActive(quiet);
        }
    }
    if (animator != nullptr) {
        animator->SetBool("Show", isShowed);
    }
}

WaitForResponsePanel& BuildWaitForResponsePanel(Engine::SceneObject& parent, const Skin& skin,
                                                IWaitIndicator& indicator) {
    using namespace Build;
    Engine::SceneObject& root = Stretch(parent, "WaitForResponse");
    auto& group = root.AddComponent<Engine::CanvasGroup>();
    // Idle plays no clip, so the hidden look has to be set here: without it the overlay would be
    // visible and take presses before the first event.
    group.SetAlpha(0);
    group.SetInteractable(false);
    group.SetBlocksRaycasts(false);
    auto& animator = root.AddComponent<Engine::Animator>();
    animator.SetController(WaitForResponsePanel::MakeController());

    // Full screen: a dimmed cover that takes every press, a spinner and the text on a plate.
    Engine::SceneObject& full = Stretch(root, "Fullscreen");
    Paint(full, Theme::BACKDROP).raycastTarget = true;
    Engine::SceneObject& plate = Centre(full, "Plate", 0.5f, 0.5f, {Theme::WINDOW_WIDTH - 80, 280});
    SlicedPanel(plate, skin, SkinSprites::PLATE, Theme::PROGRESS_BACK);
    Engine::SceneObject& spinner = Anchor(plate, "Spinner", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -Theme::PADDING},
                                          {Theme::SPINNER_SIZE, Theme::SPINNER_SIZE});
    Picture(spinner, skin, SkinSprites::SPINNER, Theme::SPINNER);
    spinner.AddComponent<Spinner>();
    Engine::Label& label =
        Write(Anchor(plate, "Text", {0, 0}, {1, 0}, {0.5f, 0}, {0, Theme::PADDING}, {-2 * Theme::PADDING, 96}), "",
              Theme::FONT_BODY, Engine::TextAnchor::MiddleCenter, Theme::TEXT_ON_DARK);
    label.SetAutoSize(true, Theme::FONT_SMALL, Theme::FONT_BODY);

    // Mini: a small spinner in the top-right corner; the reader stays usable under it.
    constexpr float MINI = 72;
    Engine::SceneObject& mini = Anchor(root, "Mini", {1, 1}, {1, 1}, {1, 1}, {-Theme::SPACING, -Theme::SPACING}, {MINI, MINI});
    SlicedPanel(mini, skin, SkinSprites::PLATE, Theme::PLATE);
    Engine::SceneObject& miniSpinner = Stretch(mini, "Spinner", {10, 10, 10, 10});
    Picture(miniSpinner, skin, SkinSprites::SPINNER, Theme::SPINNER);
    miniSpinner.AddComponent<Spinner>();
    // UpdateState sets both variants at each showing, so this only settles the state before the
    // first one.
    mini.SetActive(false);

    // The fields first, then the component, whose enabling subscribes it.
    auto& panel = root.AddComponent<WaitForResponsePanel>();
    panel.animator = &animator;
    panel.text = &label;
    panel.fullscreenObj = &full;
    panel.miniObj = &mini;
    // Switching off first makes the later enabling a real change, so OnEnable runs with the
    // indicator in place. If it already ran when the component was added, it found a null
    // indicator and returned without subscribing.
    panel.SetEnabled(false);
    panel.waitForResponse = &indicator;
    panel.SetEnabled(true);
    return panel;
}

}  // namespace folio::UI

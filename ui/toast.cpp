/*
 * Runs the notice as a timed cycle of fade in, hold and fade out. Showing a message restarts the
 * cycle and activates the object; each update advances the clock and phase, then writes the
 * opacity worked out from them to the canvas group. The end of the fade-out deactivates the object
 * again.
 */
#include "ui/toast.h"

#include <algorithm>

#include "engine/canvas_group.h"
#include "engine/label.h"
#include "engine/scene_object.h"
#include "ui/build.h"

namespace folio::UI {

float Toast::alpha() const {
    switch (phase_) {
    case Phase::Hidden:
        return 0;
    case Phase::FadingIn:
        // From a start of 0.5, halfway through the 0.2 s fade this gives 0.5 + 0.5 * 0.5 = 0.75.
        return fadeFrom_ + (1 - fadeFrom_) * std::min(time_ / FADE_IN_TIME, 1.0f);
    case Phase::Showing:
        return 1;
    case Phase::FadingOut:
        return 1 - std::min(time_ / FADE_OUT_TIME, 1.0f);
    }
    return 0;
}

void Toast::Show(std::string_view message) {
    // Taken before phase and time are reset, as it depends on both.
    fadeFrom_ = alpha();
    message_ = std::string(message);
    if (text != nullptr) {
        text->SetText(message_);
    }
    phase_ = Phase::FadingIn;
    time_ = 0;
    sceneObject().SetActive(true);
    Apply();
}

void Toast::Clear() {
    phase_ = Phase::Hidden;
    time_ = 0;
    Apply();
    sceneObject().SetActive(false);
}

void Toast::Update(float dt) {
    if (phase_ == Phase::Hidden) {
        return;
    }
    time_ += dt;
    if (phase_ == Phase::FadingIn && time_ >= FADE_IN_TIME) {
        phase_ = Phase::Showing;
        // The excess carries over and the checks run in sequence, so one long step can cross
        // several phases: 2.3 s from the start lands 0.1 s into the fade-out.
        time_ -= FADE_IN_TIME;
    }
    if (phase_ == Phase::Showing && time_ >= SHOW_TIME) {
        phase_ = Phase::FadingOut;
        time_ -= SHOW_TIME;
    }
    if (phase_ == Phase::FadingOut && time_ >= FADE_OUT_TIME) {
        Clear();
        return;
    }
    Apply();
}

void Toast::Apply() {
    if (group != nullptr) {
        group->SetAlpha(alpha());
    }
}

Toast& BuildToast(Engine::SceneObject& parent, const Skin& skin) {
    using namespace Build;
    constexpr float HEIGHT = 76;
    constexpr float BOTTOM = 160;
    Engine::SceneObject& root = Anchor(parent, "Toast", {0, 0}, {1, 0}, {0.5f, 0},
                                       {0, BOTTOM}, {-2 * Theme::MARGIN - 120, HEIGHT});
    auto& toast = root.AddComponent<Toast>();
    toast.group = &root.AddComponent<Engine::CanvasGroup>();
    toast.group->SetBlocksRaycasts(false);
    toast.group->SetInteractable(false);
    toast.group->SetAlpha(0);
    SlicedPanel(root, skin, SkinSprites::PLATE, Theme::TOAST).color = Theme::TOAST;
    toast.text = &Write(Stretch(root, "Text", {Theme::PADDING, Theme::PADDING, 4, 4}), "", Theme::FONT_SMALL,
                        Engine::TextAnchor::MiddleCenter, Theme::TEXT_ON_DARK);
    toast.text->SetWrapping(false);
    toast.text->SetAutoSize(true, Theme::FONT_MIN, Theme::FONT_SMALL);
    root.SetActive(false);
    return toast;
}

}  // namespace folio::UI

/*
 * Shows a question with an editable answer and passes the answer to the callback given to Show.
 * The field's submit event and the Ok button both lead to Submit, which calls that callback; Hide
 * drops it, so nothing more is accepted while the window closes. With a keyboard set, Show also
 * starts a routine that tracks the keyboard's height in lastKeyboardHeight_, from which SetLift
 * derives the bottom offset of offsetRect.
 */
#include "reader_ui/input_window.h"

#include <algorithm>
#include <cmath>

#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/input_field.h"
#include "engine/label.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "platform/sdl/services.h"

namespace folio::Reader::UI {
namespace {

int32_t RoundHalfEven(float value) { return static_cast<int32_t>(std::nearbyint(value)); }

}  // namespace

void InputWindow::Show(std::string value, std::string titleText, std::string answer,
                       std::function<void(const std::string&)> onAccept) {
    // The listeners are added on the first Show only; adding them again each time would submit one
    // answer several times.
    if (!wired_) {
        wired_ = true;
        if (field != nullptr) {
            field->characterLimit = ANSWER_CHARACTER_LIMIT;
            field->onSubmit.Add([this](const std::string&) { Submit(); });
        }
        if (okButton != nullptr) {
            okButton->onClick.Add([this] { Submit(); });
        }
    }
    onAccept_ = std::move(onAccept);
    isVisible_ = false;
    downAnimation_ = false;
    if (text != nullptr) {
        text->SetText(value);
    }
    if (title != nullptr) {
        title->SetText(titleText);
    }
    if (field != nullptr) {
        field->SetText(answer);
    }
    BaseShow();
    if (windowRect != nullptr) {
        const float preferred = text != nullptr ? text->preferredHeight() : 0;
        // With outerHeight 120, minTextHeight 60 and a question 90 high the window is 210 high; a
        // question 40 high gives 180.
        windowRect->SetSizeWithCurrentAnchors(1, outerHeight + std::max(minTextHeight, preferred));
    }
    if (scaler == nullptr) {
        scaler = sceneObject().GetComponentInParent<Engine::CanvasScaler>();
    }
    if (canvas == nullptr) {
        canvas = sceneObject().GetComponentInParent<Engine::Canvas>();
    }
    // A follower left from an earlier Show would advance offsetTimer_ a second time in each frame.
    StopRoutine(follow_);
    if (keyboard != nullptr) {
        follow_ = StartRoutine(KeyboardFollow());
    }
    if (windowAO == nullptr) {
        onWaiting.Invoke();
    }
}

void InputWindow::OnShow() {
    folio::UI::InteractableWindowBase::OnShow();
    onWaiting.Invoke();
}

void InputWindow::Submit() {
    if (!isActive() || !isInteractable() || !onAccept_ || field == nullptr) {
        return;
    }
    // The copy keeps the callback alive while it runs, since it may call Hide, which clears
    // onAccept_, as MainView::AcceptField does.
    auto onAccept = onAccept_;
    onAccept(field->text());
}

void InputWindow::Hide(bool /*fireEvents*/) {
    onAccept_ = nullptr;
    folio::UI::InteractableWindowBase::Hide(false);
}

void InputWindow::OnHide() {
    lastKeyboardHeight_ = 0;
    isVisible_ = false;
    downAnimation_ = false;
    SetLift();
    folio::UI::InteractableWindowBase::OnHide();
}

// Has no end of its own and uses keyboard unchecked, so Show starts it only with a keyboard set.
Engine::Routine InputWindow::KeyboardFollow() {
    for (;;) {
        const float dt = co_await Engine::NextFrame();
        FollowKeyboard(dt);
    }
}

void InputWindow::FollowKeyboard(float dt) {
    const bool visible = keyboard->visible();
    if (visible != isVisible_) {
        isVisible_ = visible;
        offsetTimer_ = 0;
        if (visible) {
            lastKeyboardHeight_ = RoundHalfEven(keyboard->height());
        }
    }
    if (visible) {
        downAnimation_ = true;
        const int32_t height = RoundHalfEven(keyboard->height());
        if (height != lastKeyboardHeight_) {
            offsetTimer_ += dt;
            const float k = std::clamp(offsetTimer_ / offsetTime, 0.0f, 1.0f);
            lastKeyboardHeight_ = RoundHalfEven(static_cast<float>(lastKeyboardHeight_) +
                                                static_cast<float>(height - lastKeyboardHeight_) * k);
            SetLift();
        }
    } else if (downAnimation_) {
        offsetTimer_ += dt;
        const float k = std::clamp(offsetTimer_ / offsetTime, 0.0f, 1.0f);
        // k applies to the height still left, not to the starting one: from 400, with offsetTime
        // 0.5 and frames of 0.125, it goes 300, 150, 38, 0.
        lastKeyboardHeight_ = RoundHalfEven(static_cast<float>(lastKeyboardHeight_) * (1 - k));
        SetLift();
        if (offsetTimer_ >= offsetTime) {
            downAnimation_ = false;
        }
    }
}

float InputWindow::lift() const {
    if (scaler == nullptr || canvas == nullptr || canvas->screenSize().y <= 0) {
        return 0;
    }
    // Converts screen pixels to canvas units: 600 pixels on a screen 2160 high with a reference
    // height of 1080 lift by 300.
    return scaler->referenceResolution.y * static_cast<float>(lastKeyboardHeight_) /
           canvas->screenSize().y;
}

void InputWindow::SetLift() {
    if (offsetRect == nullptr) {
        return;
    }
    const Engine::Vec2 offset = offsetRect->offsetMin();
    offsetRect->SetOffsetMin({offset.x, lift()});
}

}  // namespace folio::Reader::UI

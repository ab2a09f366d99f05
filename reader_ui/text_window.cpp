/*
 * Types out a text while the box grows, in two routines started together by ShowText. The typing
 * side passes through three states: typing, then typed with the pause running, then ended. Taps
 * are read against these flags, and readiness also needs the window to be interactable, so both
 * the end of the pause and SetInteractable check whether to announce it.
 */
#include "reader_ui/text_window.h"

#include <algorithm>

#include "engine/label.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "story/table_error.h"
#include "ui/text_characters_animation.h"
#include "user/settings.h"

namespace folio::Reader::UI {

void TextWindow::Show(std::string value, std::string titleText, std::function<void()> onNext) {
    if (value.empty()) {
        LogTableError("Text cannot be empty");
    }
    onNext_ = std::move(onNext);
    if (titleObj != nullptr) {
        titleObj->SetActive(!titleText.empty());
    }
    if (title != nullptr && !titleText.empty()) {
        title->SetText(titleText);
    }
    BaseShow();
    ShowText(std::move(value));
}

void TextWindow::ShowText(std::string value) {
    charactersPerSecond = User::Settings::CurrentTextSpeed();
    fullText_ = value;
    float preferred = 0;
    if (text != nullptr) {
        // Set in full first, because the height must be measured for the final text.
        text->SetText(value);
        preferred = text->preferredHeight();
    }
    isAnimationEnd_ = false;
    isTyped_ = false;
    announced_ = false;
    // Routines of the former text would go on resizing the box and writing to the label.
    StopRoutine(heightRoutine_);
    StopRoutine(typingRoutine_);
    // With outerHeight 40 and minTextHeight 100, a preferred height of 60 gives 140 and one of 150
    // gives 190.
    heightRoutine_ = StartRoutine(HeightRoutine(outerHeight + std::max(minTextHeight, preferred)));
    typingRoutine_ = StartRoutine(TypingRoutine(std::move(value), charactersPerSecond));
}

Engine::Routine TextWindow::HeightRoutine(float target) {
    if (windowRect == nullptr) {
        co_return;
    }
    const float start = windowRect->sizeDelta().y;
    float elapsed = 0;
    while (elapsed < heightAnimationTime) {
        const float dt = co_await Engine::NextFrame();
        elapsed = std::min(elapsed + dt, heightAnimationTime);
        const float height = start + (target - start) * (elapsed / heightAnimationTime);
        windowRect->SetSizeWithCurrentAnchors(1, height);
    }
    // Sets the target also when heightAnimationTime is 0 or less and the loop does not run.
    windowRect->SetSizeWithCurrentAnchors(1, target);
}

Engine::Routine TextWindow::TypingRoutine(std::string value, int32_t speed) {
    if (text != nullptr) {
        // A speed of 0 or less shows the text at once.
        if (speed > 0) {
            co_await folio::UI::TextCharactersAnimation::Play(*text, std::move(value),
                                                               static_cast<float>(speed));
        } else {
            text->SetText(value);
        }
    }
    co_await PauseRoutine();
}

Engine::Routine TextWindow::PauseRoutine() {
    isTyped_ = true;
    co_await Engine::WaitSeconds(PAUSE_AFTER_TYPING);
    isAnimationEnd_ = true;
    AnnounceIfWaiting();
}

void TextWindow::SetInteractable(bool value) {
    folio::UI::InteractableWindowBase::SetInteractable(value);
    AnnounceIfWaiting();
}

// Invokes onWaiting at most once per text; ShowText rearms it.
void TextWindow::AnnounceIfWaiting() {
    if (!announced_ && isAnimationEnd_ && isInteractable()) {
        announced_ = true;
        onWaiting.Invoke();
    }
}

bool TextWindow::isWaiting() const { return isAnimationEnd_ && isInteractable() && onNext_ != nullptr; }

void TextWindow::Continue() {
    if (isWaiting()) {
        // The callback may call Show, which replaces onNext_, so a copy runs.
        auto onNext = onNext_;
        onNext();
    }
}

void TextWindow::OnPointerClick(const Engine::PointerEventData& /*e*/) {
    if (!isActive() || !isInteractable()) {
        return;
    }
    if (isAnimationEnd_) {
        Continue();
        return;
    }
    // A tap during the pause does nothing.
    if (!isTyped_) {
        // The whole text at once; this tap does not turn the page.
        StopRoutine(typingRoutine_);
        if (text != nullptr) {
            text->SetText(fullText_);
        }
        typingRoutine_ = StartRoutine(PauseRoutine());
    }
}

}  // namespace folio::Reader::UI

#pragma once
// The narration window of "T" pages: an optional title and a text typed out letter by letter
// in a box whose height grows smoothly to fit it. A tap after the typing (and the short pause
// after it) goes on; a tap during the typing shows the whole text at once and starts the pause.
// The typing speed is read from the settings at every Show.
#include <functional>
#include <string>

#include "core/event.h"
#include "engine/pointer_events.h"
#include "reader_ui/tap_to_continue.h"
#include "ui/window_base.h"

namespace folio::Engine {
class Label;
class RectTransform;
class SceneObject;
}  // namespace folio::Engine

namespace folio::Reader::UI {

class TextWindow : public folio::UI::InteractableWindowBase,
                   public Engine::IPointerClickHandler,
                   public ITapToContinue {
public:
    static constexpr float PAUSE_AFTER_TYPING = 0.5f;

    Engine::Label* title = nullptr;
    Engine::Label* text = nullptr;
    Engine::SceneObject* titleObj = nullptr;
    int32_t charactersPerSecond = 20;
    float heightAnimationTime = 1;
    Engine::RectTransform* windowRect = nullptr;
    float minTextHeight = 0;
    float outerHeight = 0;
    bool isAnimationEnd() const { return isAnimationEnd_; }
    // The typing has ended (the pause after it may still run).
    bool isTyped() const { return isTyped_; }

    // The text is typed out, the pause has passed and the window takes taps: it waits.
    Event<> onWaiting;

    void Show(std::string text, std::string title, std::function<void()> onNext);
    void SetInteractable(bool value) override;
    void OnPointerClick(const Engine::PointerEventData& e) override;

    bool isWaiting() const override;
    std::string_view shownText() const override { return fullText_; }
    void Continue() override;
    // Waiting starts when the pause after the typing has passed.
    float sinceTyped() const override { return PAUSE_AFTER_TYPING; }

private:
    void ShowText(std::string value);
    Engine::Routine HeightRoutine(float target);
    Engine::Routine TypingRoutine(std::string value, int32_t speed);
    Engine::Routine PauseRoutine();
    void AnnounceIfWaiting();

    std::function<void()> onNext_;
    std::string fullText_;
    Engine::RoutineHandle heightRoutine_;
    Engine::RoutineHandle typingRoutine_;
    bool isAnimationEnd_ = false;
    bool isTyped_ = false;
    bool announced_ = false;
};

}  // namespace folio::Reader::UI

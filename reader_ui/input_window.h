#pragma once
// The question window of "F" pages: a question, a title and a field for the player's answer,
// submitted with Enter (or the keyboard's done key) or the Ok button. While the on-screen
// keyboard is up the window is lifted above it, following the keyboard's height smoothly.
#include <cstdint>
#include <functional>
#include <string>

#include "core/event.h"
#include "ui/window_base.h"

namespace folio::Engine {
class Button;
class Canvas;
class CanvasScaler;
class InputField;
class Label;
class RectTransform;
}  // namespace folio::Engine
namespace folio::Platform {
class IScreenKeyboard;
}

namespace folio::Reader::UI {

class InputWindow : public folio::UI::InteractableWindowBase {
public:
    // Answers are saved with the story, whose saves have a size limit.
    static constexpr size_t ANSWER_CHARACTER_LIMIT = 64;

    Engine::Label* title = nullptr;
    Engine::Label* text = nullptr;
    Engine::InputField* field = nullptr;
    Engine::Button* okButton = nullptr;
    Engine::RectTransform* offsetRect = nullptr;
    float offsetTime = 0.5f;
    Engine::RectTransform* windowRect = nullptr;
    float minTextHeight = 0;
    float outerHeight = 0;
    // The device's on-screen keyboard; none on devices without one.
    Platform::IScreenKeyboard* keyboard = nullptr;
    // The screen the window is on; found from the window's parents when not set.
    Engine::CanvasScaler* scaler = nullptr;
    Engine::Canvas* canvas = nullptr;

    // Shown and ready for an answer.
    Event<> onWaiting;

    void Show(std::string text, std::string title, std::string value,
              std::function<void(const std::string&)> onAccept);
    // Always hides with the animation and its events.
    using folio::UI::InteractableWindowBase::Hide;
    void Hide(bool fireEvents) override;
    void OnShow() override;
    // The field's submit, and the Ok button.
    void Submit();

    float lift() const;
    int32_t lastKeyboardHeight() const { return lastKeyboardHeight_; }

protected:
    void OnHide() override;

private:
    Engine::Routine KeyboardFollow();
    void FollowKeyboard(float dt);
    void SetLift();

    std::function<void(const std::string&)> onAccept_;
    bool isVisible_ = false;
    bool downAnimation_ = false;
    float offsetTimer_ = 0;
    int32_t lastKeyboardHeight_ = 0;
    Engine::RoutineHandle follow_;
    bool wired_ = false;
};

}  // namespace folio::Reader::UI

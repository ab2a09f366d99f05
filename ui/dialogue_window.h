#pragma once
// The yes/no dialog: a text, an optional title and up to two answer buttons and a close
// button. The answer callback runs at most once, after the hide has started: Yes, No, or
// Cancel when the dialog was closed.

#include <functional>
#include <optional>
#include <string>

#include "ui/window_base.h"

namespace folio::Engine {
class Button;
class Label;
class SceneObject;
}  // namespace folio::Engine

namespace folio::UI {

class Skin;

class DialogueWindow : public WindowBase {
public:
    enum class Result : int32_t { Yes = 0, No = 1, Cancel = 2 };
    using OnResult = std::function<void(Result)>;

    Engine::Label* title = nullptr;
    Engine::Label* text = nullptr;
    Engine::Button* closeBtn = nullptr;
    Engine::Button* yesBtn = nullptr;
    Engine::Button* noBtn = nullptr;
    Engine::Label* yesBtnText = nullptr;
    Engine::Label* noBtnText = nullptr;
    OnResult onResult;

    // Connects the buttons (the builder calls it once the fields are set).
    void Init();

    void Show(const std::string& message, OnResult callback);
    void Show(const std::string& message, const std::string& yesText, OnResult callback);
    void Show(const std::string& message, const std::string& yesText, const std::string& noText, OnResult callback);
    void Show(const std::optional<std::string>& titleText, const std::string& message,
              const std::optional<std::string>& yesText, const std::optional<std::string>& noText, OnResult callback);

    void OnYes();
    void OnNo();
    void Close();

private:
    void Answer(Result result);
};

// Builds a dialog under `parent` (a canvas), hidden.
DialogueWindow& BuildDialogueWindow(Engine::SceneObject& parent, const Skin& skin);

}  // namespace folio::UI

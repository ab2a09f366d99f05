/*
 * Asks a question and hands the answer to one callback. The shorter Show overloads end in the
 * longest one, which stores the callback, fills the labels and starts the show. A button press
 * then leads to Answer or Close, which take the callback out of the member before hiding and
 * calling it. Init connects only buttons that are already set, so the builder calls it last.
 */
#include "ui/dialogue_window.h"

#include "engine/button.h"
#include "engine/label.h"
#include "engine/layout_group.h"
#include "engine/scene_object.h"
#include "ui/build.h"

namespace folio::UI {
namespace {

// A missing caption and an empty one both hide the button. Without a label the button is left as
// it was.
void ShowButton(Engine::Button* button, Engine::Label* label, const std::optional<std::string>& caption) {
    if (label == nullptr) {
        return;
    }
    const bool shown = caption && !caption->empty();
    if (button != nullptr) {
        button->sceneObject().SetActive(shown);
    }
    label->SetText(shown ? *caption : std::string());
}

}  // namespace

void DialogueWindow::Init() {
    // The click handlers hold a weak token and test it first, so a click that comes after the
    // window is gone does nothing.
    std::weak_ptr<const void> alive = LivenessToken();
    auto guarded = [this, alive](void (DialogueWindow::*step)()) {
        return [this, alive, step] {
            if (!alive.expired()) {
                (this->*step)();
            }
        };
    };
    if (closeBtn != nullptr) {
        closeBtn->onClick.Add(guarded(&DialogueWindow::Close));
    }
    if (yesBtn != nullptr) {
        yesBtn->onClick.Add(guarded(&DialogueWindow::OnYes));
    }
    if (noBtn != nullptr) {
        noBtn->onClick.Add(guarded(&DialogueWindow::OnNo));
    }
}

void DialogueWindow::Show(const std::string& message, OnResult callback) {
    Show(std::nullopt, message, std::nullopt, std::nullopt, std::move(callback));
}

void DialogueWindow::Show(const std::string& message, const std::string& yesText, OnResult callback) {
    Show(std::nullopt, message, yesText, std::nullopt, std::move(callback));
}

void DialogueWindow::Show(const std::string& message, const std::string& yesText, const std::string& noText,
                          OnResult callback) {
    Show(std::nullopt, message, yesText, noText, std::move(callback));
}

void DialogueWindow::Show(const std::optional<std::string>& titleText, const std::string& message,
                          const std::optional<std::string>& yesText, const std::optional<std::string>& noText,
                          OnResult callback) {
    // Replaces a callback still waiting from an earlier Show, which is then not called.
    onResult = std::move(callback);
    if (title != nullptr) {
        title->SetText(titleText.value_or(""));
    }
    if (text != nullptr) {
        text->SetText(message);
    }
    ShowButton(yesBtn, yesBtnText, yesText);
    ShowButton(noBtn, noBtnText, noText);
    BaseShow();
}

void DialogueWindow::Answer(Result result) {
    // Taken out before Close, which would otherwise report Cancel. On Yes, Close finds no callback
    // and just hides, and then the callback gets Yes.
    OnResult taken = std::move(onResult);
    onResult = nullptr;
    Close();
    if (taken) {
        taken(result);
    }
}

void DialogueWindow::OnYes() { Answer(Result::Yes); }

void DialogueWindow::OnNo() { Answer(Result::No); }

void DialogueWindow::Close() {
    OnResult taken = std::move(onResult);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly.
    onResult = nullptr;
    // Hiding comes before the callback, so a callback that shows this window again is not undone
    // by it.
    Hide(false);
    if (taken) {
        taken(Result::Cancel);
    }
}

DialogueWindow& BuildDialogueWindow(Engine::SceneObject& parent, const Skin& skin) {
    using namespace Build;
    constexpr Vec2 SIZE{Theme::WINDOW_WIDTH, 520};
    WindowParts w = Window(parent, "DialogueWindow", skin, SIZE);
    auto& window = w.root->AddComponent<DialogueWindow>();
    window.windowAO = w.animated;
    const MessageParts message = MessageLayout(w, skin, SIZE);
    window.title = message.title;
    window.text = message.text;
    window.closeBtn = message.close;

    // Yes and No side by side, or the one shown in the middle.
    auto& layout = message.buttons->AddComponent<Engine::HorizontalLayoutGroup>();
    layout.childAlignment = Engine::TextAnchor::MiddleCenter;
    layout.SetSpacing(Theme::SPACING);
    // Two buttons and one gap fill the row: 600 wide with a padding of 20 and a spacing of 10
    // gives (600 - 40 - 10) / 2 = 275 each.
    const float buttonWidth = (SIZE.x - 2 * Theme::PADDING - Theme::SPACING) / 2;
    ButtonParts yes = Button(Place(*message.buttons, "Yes", 0, 0, buttonWidth, Theme::BUTTON_HEIGHT), skin, "");
    ButtonParts no = Button(Place(*message.buttons, "No", 0, 0, buttonWidth, Theme::BUTTON_HEIGHT), skin, "");
    window.yesBtn = yes.button;
    window.yesBtnText = yes.label;
    window.noBtn = no.button;
    window.noBtnText = no.label;
    window.Init();
    return window;
}

}  // namespace folio::UI

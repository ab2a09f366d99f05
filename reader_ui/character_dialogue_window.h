#pragma once
// The dialogue window of "DL" and "DR" pages: a character figure standing on its side of the
// screen, the speaker's name, the spoken text typed out letter by letter in a box that grows
// to fit it, and, when the page offers answers, a column of answer buttons (some may cost
// gems). The figure stays from page to page while the window shows: the same character is only
// updated (its emotion may change) and the text box re-shown; another character first hides
// the old figure; a window without a character brings one in, while the background shifts to
// its side when it is not there yet.
//
// Per page: Init (loading) -> Show -> character animation (new figures) -> text box -> typing
// -> 0.5 s pause -> waiting for a tap or an answer. Taps during the typing and the pause do
// nothing; on pages with answers a tap never goes on.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/pointer_events.h"
#include "reader_ui/page_windows.h"
#include "reader_ui/tap_to_continue.h"
#include "ui/animation_modifiers.h"
#include "ui/toggle_state.h"

namespace folio::Engine {
class CanvasGroup;
class Label;
class RectTransform;
class SceneObject;
}  // namespace folio::Engine
namespace folio::User {
class IUserResource;
}
namespace folio::UI {
class IResourcesPanel;
}

namespace folio::Reader::UI {

class DialogueVariant;
class INovelBackShifter;
class IResourceInstantiateProvider;

class CharacterDialogueWindow final : public DialogueWindow,
                                      public Engine::IPointerClickHandler,
                                      public ITapToContinue {
public:
    enum class CharacterAction : int32_t { Show = 0, Update = 1, Change = 2 };

    static constexpr float HIDE_TIME = 1.0f / 6.0f;
    static constexpr float SHOW_TIME = 1.0f / 6.0f;
    // The show while the background shifts, and the shift itself.
    static constexpr float SHOW_LONG_TIME = 1.0f / 3.0f;
    static constexpr float PAUSE_AFTER_TYPING = 0.5f;
    static constexpr float GEM_FLY_TIME = 0.25f;
    static constexpr float VARIANTS_SHOW_TIME = 0.1f;
    static constexpr float VARIANTS_HIDE_TIME = 0.05f;
    static constexpr float TEXT_SHOW_TIME = 0.15f;
    static constexpr float TEXT_HIDE_TIME = 0.033333335f;

    using Spacing = Animation::Modifiers::LayoutGroupSpacing;
    using AnchorOffset = Animation::Modifiers::RTAnchorOffset;
    using Scaling = Animation::Modifiers::Scaling;

    // Set in the scene. Missing modifiers are left out of their animations.
    IResourceInstantiateProvider* resources = nullptr;
    Engine::CanvasGroup* group = nullptr;
    Engine::Label* title = nullptr;
    // The speaker's plate, hidden while the title is empty; may be absent.
    Engine::SceneObject* titleObj = nullptr;
    Engine::Label* text = nullptr;
    Engine::SceneObject* characterAnchor = nullptr;
    // Needs a control group: the character fades in and out.
    Animation::AnimatedObject* characterObj = nullptr;
    std::shared_ptr<AnchorOffset> characterShowOffset;
    std::shared_ptr<AnchorOffset> characterHideOffset;
    std::shared_ptr<Scaling> characterShowScaling;
    std::shared_ptr<Scaling> characterHideScaling;
    INovelBackShifter* shifter = nullptr;
    bool bgShiftToRight = true;
    std::vector<DialogueVariant*> variants;
    // Typing speed; the settings' text speed replaces it at every Show (0: at once).
    int32_t charactersPerSecond = 20;
    Engine::RectTransform* windowRect = nullptr;
    float minTextHeight = 0;
    float outerHeight = 0;
    Animation::AnimatedObject* variantsObj = nullptr;
    std::shared_ptr<Spacing> variantsShowSpacing;
    std::shared_ptr<Spacing> variantsHideSpacing;
    Animation::AnimatedObject* textBoxObj = nullptr;
    std::shared_ptr<AnchorOffset> textShowOffset;
    std::shared_ptr<AnchorOffset> textHideOffset;
    // The scene's gems and keys panel, looked up at every Show; none: no gem flies.
    std::function<folio::UI::IResourcesPanel*()> findResourcesPanel;
    // The player's gems, to tell which answers the player can pay for; none: all of them.
    std::function<User::IUserResource*()> findGems;

    Engine::Routine Init(std::string character) override;
    void Show(std::string text, std::string title, std::optional<VariantChoices> variants,
              const SavedVariants& savedVariants, AcceptVariantCallback onAccept,
              std::function<void()> onNext) override;
    void Hide(bool forceHide) override;
    using DialogueWindow::Hide;
    void SetInteractable(bool value) override;
    void OnPointerClick(const Engine::PointerEventData& e) override;
    size_t maxVariants() const override { return variants.size(); }
    std::vector<folio::UI::WaitOption> WaitOptions() const override;
    // A page without answers, typed out and usable.
    bool isWaiting() const override;
    std::string_view shownText() const override { return shownText_; }
    void Continue() override;
    // Waiting starts when the pause after the typing has passed.
    float sinceTyped() const override { return PAUSE_AFTER_TYPING; }

    CharacterAction charAction() const { return charAction_; }
    const std::optional<std::string>& character() const { return character_; }
    Engine::SceneObject* curObject() const { return curObject_; }
    Engine::SceneObject* nextObject() const { return nextObject_; }
    int32_t varsCount() const { return varsCount_; }
    bool isAnimationEnd() const { return isAnimationEnd_; }
    // A character show or hide animation is playing.
    bool isCharacterAnimating() const;

protected:
    void OnInitAnimations() override;
    void OnHide() override;

private:
    void OnInstantiated(Engine::SceneObject& figure);
    void ShowCharacter();
    void OnShowCharacter();
    void ShowText();
    void OnTextBoxShowed();
    void ReShowText();
    void HideCharacter();
    void OnHideCharacter();
    void FinishHide();
    void OnAccept(int32_t key, int32_t index);
    void OnAcceptResult(int32_t index, UseVariantResult result);
    void CallNext();
    Engine::Routine TypingRoutine(std::string value, int32_t speed);
    void AnnounceIfWaiting();
    void Release(Engine::SceneObject*& figure);
    void SetTitle(const std::string& value);
    // Runs `step` when the animation it is given to ends, unless a later character animation
    // or the window's end has replaced it.
    std::function<void()> CharacterStep(void (CharacterDialogueWindow::*step)());

    AcceptVariantCallback onAccept_;
    std::function<void()> onNext_;
    int32_t varsCount_ = 0;
    std::optional<std::string> character_;
    Engine::SceneObject* curObject_ = nullptr;
    std::optional<std::string> nextCharacter_;
    Engine::SceneObject* nextObject_ = nullptr;
    CharacterAction charAction_ = CharacterAction::Show;
    std::optional<std::string> nextTitle_;
    std::optional<std::string> nextText_;
    std::string shownText_;
    bool isAnimationEnd_ = false;
    folio::UI::IResourcesPanel* resourcesPanel_ = nullptr;
    std::unique_ptr<Animation::ToggleState> variantsState_;
    std::unique_ptr<Animation::ToggleState> textState_;
    std::unique_ptr<Animation::ToggleState> characterState_;
    Animation::ModifierList showLongCharAnims_;
    Animation::ModifierList showCharAnims_;
    Engine::RoutineHandle typingRoutine_;
    // Moves on with every character animation, so the end of a replaced one does nothing.
    uint64_t characterSerial_ = 0;
    bool characterAnimating_ = false;
    // A hide runs: it ends when both the window and the figure have gone.
    bool closing_ = false;
    bool windowHidden_ = false;
    // An answer was taken and waits for its result, or went through.
    bool answering_ = false;
    bool announced_ = false;
};

}  // namespace folio::Reader::UI

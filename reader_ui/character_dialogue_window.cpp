/*
 * Runs a dialogue page as a chain of callbacks: figure, text box, typing, then a tap or an answer.
 * Init must come before Show, because it decides whether the character is shown, kept or changed
 * and loads the next figure; Show stores the page and starts the chain. Data for the coming page
 * waits in the next... members until the old figure has gone. Callbacks that arrive late are
 * dropped by a liveness token, and those of the figure also by a serial number. Hiding ends when
 * both the window and the figure are done, whichever is last.
 */
#include "reader_ui/character_dialogue_window.h"

#include <algorithm>

#include "engine/canvas_group.h"
#include "engine/label.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "reader_ui/background_parts.h"
#include "reader_ui/dialogue_variant.h"
#include "reader_ui/dynamic_part.h"
#include "reader_ui/resource_instantiate_provider.h"
#include "story/table_error.h"
#include "ui/resource_counters.h"
#include "ui/text_characters_animation.h"
#include "user/resource.h"
#include "user/settings.h"

namespace folio::Reader::UI {
namespace {

using Animation::ModifierList;
using Animation::Modifiers::DisplayState;
using Animation::Modifiers::SkipTime;

// The modifiers given, without the ones the scene left out.
ModifierList Modifiers(std::initializer_list<std::shared_ptr<Animation::IAnimationModifier>> all) {
    ModifierList list;
    for (const auto& modifier : all) {
        if (modifier) {
            list.push_back(modifier);
        }
    }
    return list;
}

Engine::Vec2 Halfway(Engine::Vec2 from, Engine::Vec2 to) { return {(from.x + to.x) / 2, (from.y + to.y) / 2}; }

}  // namespace

void CharacterDialogueWindow::OnInitAnimations() {
    DialogueWindow::OnInitAnimations();
    // Each scene object is optional: without it the matching state stays null, and the code below
    // then skips that animation or goes straight to the next step.
    if (variantsObj != nullptr) {
        variantsState_ = std::make_unique<Animation::ToggleState>(
            *variantsObj, VARIANTS_SHOW_TIME,
            Modifiers({std::make_shared<DisplayState>(true), variantsShowSpacing}), VARIANTS_HIDE_TIME,
            Modifiers({std::make_shared<DisplayState>(false), variantsHideSpacing}));
    }
    if (textBoxObj != nullptr) {
        textState_ = std::make_unique<Animation::ToggleState>(
            *textBoxObj, TEXT_SHOW_TIME, Modifiers({std::make_shared<DisplayState>(true), textShowOffset}),
            TEXT_HIDE_TIME, Modifiers({std::make_shared<DisplayState>(false), textHideOffset}));
    }
    if (characterObj == nullptr) {
        return;
    }
    showCharAnims_ = Modifiers({std::make_shared<DisplayState>(true), characterShowOffset, characterShowScaling});
    // While the background shifts the figure stays unseen for the first half and comes in
    // over the second, from halfway along its usual way.
    std::shared_ptr<AnchorOffset> halfOffset;
    if (characterShowOffset) {
        const AnchorOffset& full = *characterShowOffset;
        // A slide from x -0.4 to 0 becomes one from -0.2 to the same 0.
        const Engine::Vec2 min = Halfway(full.fromAnchorMin, full.toAnchorMin);
        const Engine::Vec2 max = Halfway(full.fromAnchorMax, full.toAnchorMax);
        halfOffset = std::make_shared<AnchorOffset>(min.x, min.y, max.x, max.y, full.toAnchorMin.x, full.toAnchorMin.y,
                                                    full.toAnchorMax.x, full.toAnchorMax.y);
    }
    std::shared_ptr<Scaling> halfScaling;
    if (characterShowScaling) {
        const Scaling& full = *characterShowScaling;
        // Likewise a scale going from 0.8 to 1 starts at 0.9 and still ends at 1.
        halfScaling = std::make_shared<Scaling>((full.fromScale.x + full.toScale.x) / 2,
                                                (full.fromScale.y + full.toScale.y) / 2,
                                                (full.fromScale.z + full.toScale.z) / 2, full.toScale.x,
                                                full.toScale.y, full.toScale.z);
    }
    showLongCharAnims_ = Modifiers(
        {std::make_shared<SkipTime>(std::make_shared<DisplayState>(true), SHOW_LONG_TIME / 2), halfOffset, halfScaling});
    // The show time and modifiers given here are only a start; ShowCharacter sets both again
    // before each show.
    characterState_ = std::make_unique<Animation::ToggleState>(
        *characterObj, SHOW_TIME, showCharAnims_, HIDE_TIME,
        Modifiers({std::make_shared<DisplayState>(false), characterHideOffset, characterHideScaling}));
}

bool CharacterDialogueWindow::isCharacterAnimating() const { return characterAnimating_; }

// Wraps the next step of a figure animation so that only the latest one counts. If a show was
// given serial 4 and a hide then takes 5, the show's callback finds 4 out of date and does
// nothing.
std::function<void()> CharacterDialogueWindow::CharacterStep(void (CharacterDialogueWindow::*step)()) {
    const uint64_t serial = ++characterSerial_;
    characterAnimating_ = true;
    return [this, alive = LivenessToken(), serial, step] {
        // The token is tested first, since the serial cannot be read once the window is gone.
        if (alive.expired() || serial != characterSerial_) {
            return;
        }
        // Cleared before the step runs, because the step may start another animation and set it
        // again.
        characterAnimating_ = false;
        (this->*step)();
    };
}

// Takes the pointer by reference and nulls it before unloading, so the member never refers to an
// unloaded figure and a second call does nothing.
void CharacterDialogueWindow::Release(Engine::SceneObject*& figure) {
    Engine::SceneObject* released = std::exchange(figure, nullptr);
    if (released != nullptr && resources != nullptr) {
        resources->Unload(released);
    }
}

Engine::Routine CharacterDialogueWindow::Init(std::string characterKey) {
    // The character on screen stays, so nothing is loaded, and a figure waiting for some other
    // page is let go.
    if (character_ && *character_ == characterKey) {
        charAction_ = CharacterAction::Update;
        nextCharacter_.reset();
        Release(nextObject_);
        co_return;
    }
    // A page without a character still leaves an empty key in character_, so the page after it
    // counts as a change even though there is no figure to hide.
    charAction_ = curObject_ != nullptr || character_ ? CharacterAction::Change : CharacterAction::Show;
    // A figure loaded for a page that never came is let go first.
    Release(nextObject_);
    // Stored before the early exit, so that an empty key is recorded as well, and copied because
    // the key is moved into the loader below.
    nextCharacter_ = characterKey;
    // A page without a character shows its title and text alone.
    if (characterKey.empty() || resources == nullptr) {
        co_return;
    }
    std::weak_ptr<const void> alive = LivenessToken();
    IResourceInstantiateProvider::Callback delivered = [this, alive](Engine::SceneObject& figure) {
        if (alive.expired()) {
            return;
        }
        OnInstantiated(figure);
    };
    Engine::Routine building = resources->Instantiate(std::move(characterKey), std::move(delivered));
    co_await std::move(building);
}

// Takes the loaded figure in place of any still waiting. It stays inactive until ShowCharacter, so
// it does not appear beside the old one.
void CharacterDialogueWindow::OnInstantiated(Engine::SceneObject& figure) {
    Release(nextObject_);
    nextObject_ = &figure;
    if (characterAnchor != nullptr) {
        figure.SetParent(characterAnchor);
    }
    // Reset after the change of parent, since these values are relative to the parent.
    Engine::RectTransform& rt = figure.rectTransform();
    rt.SetLocalRotation(0);
    rt.SetLocalScale({1, 1, 1});
    rt.SetAnchoredPosition({0, 0});
    figure.SetActive(false);
}

void CharacterDialogueWindow::Show(std::string value, std::string titleText, std::optional<VariantChoices> choices,
                                   const SavedVariants& savedVariants, AcceptVariantCallback onAccept,
                                   std::function<void()> onNext) {
    // An empty text or title is logged and the page is still shown.
    if (value.empty()) {
        LogTableError("Dialogue text cannot be empty");
    }
    if (titleText.empty()) {
        LogTableError("Dialogue title cannot be empty");
    }
    resourcesPanel_ = findResourcesPanel ? findResourcesPanel() : nullptr;
    onNext_ = std::move(onNext);
    onAccept_ = std::move(onAccept);
    // A separate copy, because Hide clears nextText_.
    shownText_ = value;
    nextText_ = std::move(value);
    // Read for each page, so a changed text speed applies from the next page on.
    charactersPerSecond = User::Settings::CurrentTextSpeed();
    // Clearing closing_ also calls off a hide still under way: FinishHide does nothing without it.
    closing_ = false;
    windowHidden_ = false;
    answering_ = false;
    announced_ = false;
    isAnimationEnd_ = false;
    StopRoutine(typingRoutine_);
    BaseShow();

    // All buttons are hidden first, as this page may use fewer than the last.
    for (DialogueVariant* button : variants) {
        button->Hide();
    }
    varsCount_ = 0;
    if (choices) {
        // Choices beyond the number of buttons are left out: 5 choices with 4 buttons show the
        // first 4.
        const size_t shown = std::min(choices->size(), variants.size());
        varsCount_ = static_cast<int32_t>(shown);
        for (size_t i = 0; i < shown; ++i) {
            const auto& [key, variant] = (*choices)[i];
            const std::string variantText(variant->text.value_or(std::string_view()));
            if (variantText.empty()) {
                LogTableError("Variant text cannot be empty");
            }
            // A choice counts as bought only when it has a price key and that key is among the
            // saved ones.
            const bool bought = variant->priceKey && savedVariants.contains(*variant->priceKey);
            // The key names the answer to the story, while the index tells OnAcceptResult which
            // button the gems fly from.
            variants[i]->Show(variantText, variant->price, bought, key, static_cast<int32_t>(i),
                              [this](int32_t variantKey, int32_t index) { OnAccept(variantKey, index); });
        }
    }
    // With answers, they are shown later, when the text box has opened.
    if (varsCount_ == 0 && variantsState_) {
        variantsState_->SetActive(false);
    }

    switch (charAction_) {
        case CharacterAction::Show:
            if (text != nullptr) {
                text->SetText("");
            }
            SetTitle(titleText);
            ShowCharacter();
            break;
        case CharacterAction::Update:
            if (curObject_ != nullptr) {
                CallDynamicParts(*curObject_, DynamicCall::Update);
            }
            SetTitle(titleText);
            ReShowText();
            break;
        case CharacterAction::Change:
            // The new title waits until the old figure has gone, so that figure is not seen under
            // another name.
            nextTitle_ = std::move(titleText);
            if (textState_) {
                textState_->SetActive(false);
            }
            HideCharacter();
            break;
    }
}

void CharacterDialogueWindow::SetTitle(const std::string& value) {
    if (title != nullptr) {
        title->SetText(value);
    }
    // An empty title hides the whole title plate, not just its text.
    if (titleObj != nullptr) {
        titleObj->SetActive(!value.empty());
    }
}

void CharacterDialogueWindow::ShowCharacter() {
    if (curObject_ != nullptr) {
        curObject_->SetActive(false);
        Release(curObject_);
    }
    // The waiting key and figure become the current ones and their places are emptied, so neither
    // is used twice.
    character_ = std::exchange(nextCharacter_, std::nullopt);
    curObject_ = std::exchange(nextObject_, nullptr);
    // With no figure, or no animation for it, the text follows at once; a figure without an
    // animation is simply switched on.
    if (curObject_ == nullptr || characterState_ == nullptr) {
        if (curObject_ != nullptr) {
            curObject_->SetActive(true);
            CallDynamicParts(*curObject_, DynamicCall::Show);
        }
        OnShowCharacter();
        return;
    }
    curObject_->SetActive(true);
    CallDynamicParts(*curObject_, DynamicCall::Show);
    // ShiftOffset returns true only when the background really moves; the figure then uses the
    // long show to match it, otherwise the short one.
    const bool shifted = shifter != nullptr && shifter->ShiftOffset(bgShiftToRight, SHOW_LONG_TIME);
    // Time and modifiers have to be set before SetActive starts the animation.
    characterState_->onTime = shifted ? SHOW_LONG_TIME : SHOW_TIME;
    characterState_->onModifiers = shifted ? showLongCharAnims_ : showCharAnims_;
    characterState_->SetActive(true, CharacterStep(&CharacterDialogueWindow::OnShowCharacter));
}

void CharacterDialogueWindow::OnShowCharacter() {
    // Hide clears nextText_, so a show overtaken by a hide stops here.
    if (!nextText_) {
        return;
    }
    ShowText();
    if (curObject_ != nullptr) {
        CallDynamicParts(*curObject_, DynamicCall::Update);
    }
}

void CharacterDialogueWindow::ShowText() {
    if (!nextText_) {
        return;
    }
    float preferred = 0;
    if (text != nullptr) {
        // The full text is set only to measure its height, then removed so that typing starts from
        // an empty label.
        text->SetText(*nextText_);
        preferred = text->preferredHeight();
        text->SetText("");
    }
    isAnimationEnd_ = false;
    if (windowRect != nullptr) {
        // Axis 1 is the height. With an outer height of 60 and a minimum of 80, text needing 50
        // gives 140 and text needing 120 gives 180.
        windowRect->SetSizeWithCurrentAnchors(1, outerHeight + std::max(minTextHeight, preferred));
    }
    if (!textState_) {
        OnTextBoxShowed();
        return;
    }
    textState_->SetActive(true, [this, alive = LivenessToken()] {
        // Hide may have come while the box was opening, in which case no typing is started.
        if (!alive.expired() && !closing_) {
            OnTextBoxShowed();
        }
    });
}

void CharacterDialogueWindow::OnTextBoxShowed() {
    // The answers appear as the typing starts, but OnAccept refuses them until it has ended.
    if (varsCount_ > 0 && variantsState_) {
        variantsState_->SetActive(true);
    }
    // Any earlier typing is stopped first, so that two routines do not write to the same label.
    StopRoutine(typingRoutine_);
    typingRoutine_ = StartRoutine(TypingRoutine(nextText_.value_or(std::string()), charactersPerSecond));
}

Engine::Routine CharacterDialogueWindow::TypingRoutine(std::string value, int32_t speed) {
    if (text != nullptr) {
        // A speed of 0 or less puts the whole text in at once.
        if (speed > 0) {
            Engine::Routine typing =
                folio::UI::TextCharactersAnimation::Play(*text, std::move(value), static_cast<float>(speed));
            co_await std::move(typing);
        } else {
            text->SetText(value);
        }
    }
    // The pause applies at every speed; only after it does isAnimationEnd_ let taps and answers
    // through.
    co_await Engine::WaitSeconds(PAUSE_AFTER_TYPING);
    isAnimationEnd_ = true;
    AnnounceIfWaiting();
}

// Used when the character stays: the box closes with the old text and ShowText runs at its end, so
// the size and text change while the box is closed.
void CharacterDialogueWindow::ReShowText() {
    isAnimationEnd_ = false;
    StopRoutine(typingRoutine_);
    if (!textState_) {
        ShowText();
        return;
    }
    textState_->SetActive(false, [this, alive = LivenessToken()] {
        if (!alive.expired() && !closing_) {
            ShowText();
        }
    });
}

void CharacterDialogueWindow::HideCharacter() {
    if (curObject_ != nullptr) {
        CallDynamicParts(*curObject_, DynamicCall::Hide);
    }
    isAnimationEnd_ = false;
    StopRoutine(typingRoutine_);
    if (curObject_ == nullptr || characterState_ == nullptr) {
        // Raising the serial drops the callback of a figure animation still running, since the
        // next step is called directly here.
        ++characterSerial_;
        characterAnimating_ = false;
        OnHideCharacter();
        return;
    }
    characterState_->SetActive(false, CharacterStep(&CharacterDialogueWindow::OnHideCharacter));
}

// Reached in two cases. When closing, it finishes the hide if the window is already hidden and
// otherwise leaves that to OnHide; on a change of character it goes on to the next figure.
void CharacterDialogueWindow::OnHideCharacter() {
    if (closing_) {
        if (windowHidden_) {
            FinishHide();
        }
        return;
    }
    if (curObject_ != nullptr) {
        curObject_->SetActive(false);
        Release(curObject_);
    }
    SetTitle(nextTitle_.value_or(std::string()));
    nextTitle_.reset();
    if (text != nullptr) {
        text->SetText("");
    }
    ShowCharacter();
}

void CharacterDialogueWindow::Hide(bool forceHide) {
    // Set before anything else, because callbacks set off further down look at these flags.
    closing_ = true;
    windowHidden_ = false;
    nextTitle_.reset();
    nextText_.reset();
    nextCharacter_.reset();
    Release(nextObject_);
    StopRoutine(typingRoutine_);
    isAnimationEnd_ = false;
    if (textState_) {
        textState_->SetActive(false);
    }
    if (variantsState_) {
        variantsState_->SetActive(false);
    }
    if (forceHide || curObject_ == nullptr) {
        // The figure has no hide to wait for, so a pending step is dropped and the flag cleared,
        // which lets OnHide finish directly.
        ++characterSerial_;
        characterAnimating_ = false;
        if (forceHide) {
            if (characterState_) {
                characterState_->ForceSetActive(false);
            }
            if (textState_) {
                textState_->ForceSetActive(false);
            }
            if (variantsState_) {
                variantsState_->ForceSetActive(false);
            }
        }
        DialogueWindow::Hide(forceHide);
        return;
    }
    // The window's own fade (if any) and the figure's hide run together; the end of the hide
    // comes when both are over.
    characterAnimating_ = true;
    DialogueWindow::Hide(false);
    // If a Show came during that call, closing_ is false again and the figure is left alone.
    if (closing_ && !isActive()) {
        HideCharacter();
    }
}

void CharacterDialogueWindow::OnHide() {
    windowHidden_ = true;
    if (!characterAnimating_) {
        FinishHide();
    }
}

void CharacterDialogueWindow::FinishHide() {
    if (!closing_) {
        return;
    }
    // Cleared first, so a second call finds nothing to do.
    closing_ = false;
    for (int32_t i = 0; i < varsCount_ && static_cast<size_t>(i) < variants.size(); ++i) {
        variants[static_cast<size_t>(i)]->Hide();
    }
    varsCount_ = 0;
    if (curObject_ != nullptr) {
        curObject_->SetActive(false);
        Release(curObject_);
    }
    // With no key and no figure left, the next Init chooses Show rather than Change.
    character_.reset();
    onNext_ = nullptr;
    onAccept_ = nullptr;
    // Comes last, so whatever the base class sets off finds the window already emptied.
    DialogueWindow::OnHide();
}

void CharacterDialogueWindow::SetInteractable(bool value) {
    DialogueWindow::SetInteractable(value);
    if (group != nullptr) {
        group->SetInteractable(value);
    }
    // Typing may have ended while input was blocked; the announcement held back then is made now.
    AnnounceIfWaiting();
}

void CharacterDialogueWindow::AnnounceIfWaiting() {
    if (!announced_ && !answering_ && isAnimationEnd_ && isInteractable()) {
        // Set before the event, so a listener that calls SetInteractable does not set it off
        // again. Show and a refused answer clear it.
        announced_ = true;
        onWaiting.Invoke();
    }
}

bool CharacterDialogueWindow::isWaiting() const {
    // Pages with answers are never waiting in this sense, though onWaiting is raised for them too.
    return isAnimationEnd_ && isInteractable() && varsCount_ <= 0 && !answering_ && onNext_ != nullptr;
}

void CharacterDialogueWindow::Continue() {
    if (isWaiting()) {
        // Stops a second tap from advancing twice; the next Show clears it.
        answering_ = true;
        CallNext();
    }
}

// Taps during the typing and the pause, and taps on pages with answers, do nothing.
void CharacterDialogueWindow::OnPointerClick(const Engine::PointerEventData& /*e*/) { Continue(); }

void CharacterDialogueWindow::CallNext() {
    if (onNext_) {
        // Called through a copy, because the callback may show or hide a page and so replace
        // onNext_ while it runs.
        auto onNext = onNext_;
        onNext();
    }
}

void CharacterDialogueWindow::OnAccept(int32_t key, int32_t index) {
    if (!isAnimationEnd_ || !isActive() || !isInteractable() || answering_ || !onAccept_) {
        return;
    }
    // Set before input is blocked and stays set until the result, so neither another button nor a
    // tap is taken meanwhile.
    answering_ = true;
    SetInteractable(false);
    auto accept = onAccept_;
    // The result may come later, after the window is gone, hence the token.
    accept(key, [this, alive = LivenessToken(), index](UseVariantResult result) {
        if (!alive.expired()) {
            OnAcceptResult(index, result);
        }
    });
}

void CharacterDialogueWindow::OnAcceptResult(int32_t index, UseVariantResult result) {
    // A result that arrives once the window is hidden is dropped.
    if (!isActive()) {
        return;
    }
    if (HasFlag(result, UseVariantResult::Success)) {
        // Gems fly only for a paid answer, with a panel to take them from and an index among the
        // shown buttons; otherwise the story moves on directly.
        const bool fly = HasFlag(result, UseVariantResult::Paid) && resourcesPanel_ != nullptr && index >= 0 &&
                         index < varsCount_;
        if (!fly) {
            // answering_ is still true here, so enabling input does not announce the answered page
            // again.
            SetInteractable(true);
            CallNext();
            return;
        }
        // Input stays blocked during the flight, and the story moves on when it ends, if the
        // window is still active.
        resourcesPanel_->gemsIcon().CreateFlyParticle(variants[static_cast<size_t>(index)]->rectTransform(), true, GEM_FLY_TIME,
                                           [this, alive = LivenessToken()] {
                                               if (!alive.expired() && isActive()) {
                                                   SetInteractable(true);
                                                   CallNext();
                                               }
                                           });
        return;
    }
    // Not enough gems, or the purchase failed: the answer was not taken and the player may
    // pick again (or another).
    answering_ = false;
    announced_ = false;
    // With both flags cleared and the typing over, this raises onWaiting once more for the same
    // page.
    SetInteractable(true);
}

std::vector<folio::UI::WaitOption> CharacterDialogueWindow::WaitOptions() const {
    // Without a gems lookup, null is passed on in its place.
    return DialogueVariant::WaitOptions(variants, varsCount_, findGems ? findGems() : nullptr);
}

}  // namespace folio::Reader::UI

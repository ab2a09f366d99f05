/*
 * Walks the player from the gift of a finished chapter to the next one with a single button, whose
 * meaning depends on giftReceived_ and nextInfo_. Show fills in the gift view, or skips it when
 * there is no reward; Continue sends the gift flying, and OnGiftReceived then fades the panel over
 * to the next chapter or leaves. Each change of state goes through UpdateButton, which decides
 * both whether the button is usable and whether the wait is posted. Whatever Show borrows from the
 * counters and the keys event is given back by Release.
 */
#include "reader_ui/overlay/end_of_chapter_window.h"

#include "core/format.h"
#include "engine/button.h"
#include "engine/label.h"
#include "engine/scene_object.h"
#include "ui/resource_counters.h"
#include "ui/animation_modifiers.h"
#include "ui/player_waits.h"
#include "user/local.h"
#include "user/user_storage.h"

namespace folio::Reader::UI {

using Lang::Local;

void EndOfChapterWindow::ListenToButton() {
    // The window can be shown many times; a second listener would make one press count twice.
    if (continueBtn != nullptr && clickHandle_ == 0) {
        clickHandle_ = continueBtn->onClick.Add([this] { Continue(); });
    }
}

void EndOfChapterWindow::OnInitAnimations() {
    InteractableWindowBase::OnInitAnimations();
    if (infoPanelAO != nullptr) {
        using Animation::Modifiers::DisplayState;
        infoToggle = std::make_unique<Animation::ToggleState>(
            *infoPanelAO, INFO_FADE_TIME, Animation::ModifierList{std::make_shared<DisplayState>(true)},
            INFO_FADE_TIME, Animation::ModifierList{std::make_shared<DisplayState>(false)});
    }
}

void EndOfChapterWindow::Show(const std::optional<std::string>& completedName,
                              int32_t completedChapter, int32_t completeReward,
                              std::optional<Server::NovelInfo> next,
                              std::function<void()> continueAction) {
    InitAnimations();
    ListenToButton();
    shown_ = true;
    onContinue = std::move(continueAction);
    nextInfo_ = std::move(next);
    // Pushed once however often Show is called before a hide, because Release pops only once.
    if (resourcesPanel != nullptr && !statePushed_) {
        resourcesPanel->SetStateAll(true);
        statePushed_ = true;
    }
    // The listener moves only when the user has changed, so a repeated Show does not add a second
    // one. keysUser_ remembers whose event holds it.
    if (user != keysUser_) {
        if (keysUser_ != nullptr) {
            keysUser_->keys().onCountChanged().Remove(keysHandle_);
        }
        keysUser_ = user;
        keysHandle_ = keysUser_ != nullptr
                          ? keysUser_->keys().onCountChanged().Add([this](int32_t) { UpdateButton(); })
                          : 0;
    }
    giftReceived_ = false;
    infoSwitching_ = false;

    if (titleText != nullptr) {
        titleText->SetText(Local::Tr(completedName));
    }
    if (chapterText != nullptr) {
        chapterText->SetText(Format(Local::Tr("Chapter completed {0}"), {int64_t{completedChapter}}));
    }
    if (infoText != nullptr) {
        infoText->SetText(Format(Local::Tr("Chapter complete gift {0} <sprite=1>"), {int64_t{completeReward}}));
    }
    if (continueText != nullptr) {
        continueText->SetText(Local::Tr("Get gift"));
    }
    if (continueKey != nullptr) {
        continueKey->SetActive(false);
    }
    if (completeReward <= 0) {
        // Nothing to collect: the count is real already and the window goes on at once.
        giftReceived_ = true;
        if (nextInfo_) {
            ShowContinue();
        } else {
            if (infoText != nullptr) {
                infoText->SetText("");
            }
            if (continueText != nullptr) {
                continueText->SetText(Local::Tr("Continue"));
            }
        }
    } else {
        // The overlay froze the gems at the end of the pages; until the gift lands the window
        // owns that freeze.
        previewSet_ = true;
    }
    if (resourcesPanel != nullptr && giftReceived_) {
        resourcesPanel->gemsIcon().SetPreview(false);
    }
    // An earlier showing may have been cut off halfway through the fade, with the panel left
    // hidden.
    if (infoToggle) {
        infoToggle->ForceSetActive(true);
    }
    SetInteractable(true);
    BaseShow();
    UpdateButton();
}

// The key matters only after the gift: until then the button collects the gift and must not grey
// out for a missing key.
bool EndOfChapterWindow::NeedsKey() const { return giftReceived_ && nextInfo_ && nextInfo_->keyRequired; }

// Without a user there is nothing to check against, so the button is not held back.
bool EndOfChapterWindow::HasKey() const {
    return user == nullptr || User::ResourceUtil::HasCount(user->keys(), 1);
}

// With a reward of 5 and a next chapter that needs a key, the first press sends the gift and the
// panel changes when it lands. The second press sends a key, and OnContinue runs when that lands.
// Without a needed key the second press goes on at once.
void EndOfChapterWindow::Continue() {
    if (!isInteractable()) {
        return;
    }
    if (!giftReceived_) {
        // Marked before the flight, while the lost interactivity keeps a second press from
        // reaching the key branch before the gift has landed.
        giftReceived_ = true;
        SetInteractable(false);
        // The particle can outlive the window, so the token is tested before any member is
        // touched. If the window was hidden meanwhile, Release has already lifted the preview and
        // there is nothing left to do.
        auto landed = [this, alive = LivenessToken()] {
            if (alive.expired() || !isActive()) {
                return;
            }
            SetInteractable(true);
            if (resourcesPanel != nullptr) {
                resourcesPanel->gemsIcon().SetPreview(false);
            }
            // The preview is lifted, so Release must not lift it a second time.
            previewSet_ = false;
            OnGiftReceived();
        };
        if (resourcesPanel != nullptr && continueKey != nullptr) {
            resourcesPanel->gemsIcon().CreateFlyParticle(continueKey->rectTransform(), false,
                                                            FLY_TIME, std::move(landed));
        } else {
            // With nothing to fly to or from, the landing happens within the press and the steps
            // stay the same.
            landed();
        }
        return;
    }
    if (!NeedsKey()) {
        OnContinue();
        return;
    }
    if (!HasKey()) {
        return;
    }
    SetInteractable(false);
    auto landed = [this, alive = LivenessToken()] {
        if (alive.expired() || !isActive()) {
            return;
        }
        SetInteractable(true);
        OnContinue();
    };
    if (resourcesPanel != nullptr && continueKey != nullptr) {
        resourcesPanel->keysIcon().CreateFlyParticle(continueKey->rectTransform(), true, FLY_TIME,
                                                        std::move(landed));
    } else {
        landed();
    }
}

// With no next chapter there is nothing more to show, so the landing of the gift closes the window
// without another press.
void EndOfChapterWindow::OnGiftReceived() {
    if (!nextInfo_) {
        OnContinue();
        return;
    }
    if (!infoToggle) {
        ShowContinue();
        return;
    }
    // Set before UpdateButton, which then withdraws the wait for the whole of the fade out and in.
    infoSwitching_ = true;
    UpdateButton();
    infoToggle->SetActive(false, [this, alive = LivenessToken()] {
        if (alive.expired() || !isActive()) {
            return;
        }
        // The texts are exchanged while the panel is faded out, so the player does not see them
        // jump.
        ShowContinue();
        // The button goes on once the next chapter's information is fully shown.
        infoToggle->SetActive(true, [this, alive = LivenessToken()] {
            if (alive.expired()) {
                return;
            }
            infoSwitching_ = false;
            UpdateButton();
        });
    });
}

// Needs nextInfo_ to be set, as it is dereferenced unchecked; Show and OnGiftReceived both test it
// first.
void EndOfChapterWindow::ShowContinue() {
    const Server::NovelInfo& next = *nextInfo_;
    if (titleText != nullptr) {
        titleText->SetText(Local::Tr(next.name));
    }
    if (chapterText != nullptr) {
        chapterText->SetText(Format(Local::Tr("Chapter {0}"), {int64_t{next.chapter}}));
    }
    if (continueText != nullptr) {
        continueText->SetText(Local::Tr(next.isStarted ? "Continue" : "Start"));
    }
    if (continueKey != nullptr) {
        continueKey->SetActive(next.keyRequired);
    }
    if (infoText != nullptr) {
        infoText->SetText(Local::Tr(next.chapterInfo));
    }
    UpdateButton();
}

void EndOfChapterWindow::OnContinue() {
    // A copy, because the action may show this window again and so replace onContinue while it
    // runs. It is called after Hide, when the counters are already back in their former state.
    auto action = onContinue;
    Hide(false);
    if (action) {
        action();
    }
}

// The wait depends on interactivity, so it has to be worked out again after the base class has
// changed it.
void EndOfChapterWindow::SetInteractable(bool value) {
    InteractableWindowBase::SetInteractable(value);
    UpdateButton();
}

void EndOfChapterWindow::OnShow() {
    InteractableWindowBase::OnShow();
    UpdateButton();
}

// Must run after any change to the gift, the key count, interactivity or the fade. For example, a
// needed key with a count of 0 greys the button and withdraws the wait; when the count becomes 1
// the keys event calls this again and the wait is posted.
void EndOfChapterWindow::UpdateButton() {
    const bool usable = !NeedsKey() || HasKey();
    if (continueBtn != nullptr) {
        continueBtn->interactable = usable;
    }
    // Usable once the show has ended (the fade makes the controls usable only then).
    const bool shown = isInteractable() && !infoSwitching_ && (showToggle == nullptr || !windowAO->isPlaying());
    if (usable && shown && shownWith != nullptr && shownWith->isPlaying()) {
        // A still screen for whoever reads the wait: try again when the companion has settled.
        WithdrawWait();
        // Several updates can arrive while the companion moves; one routine is enough, since it
        // looks at the state afresh when it ends.
        if (!stillRoutine_.isRunning()) {
            stillRoutine_ = StartRoutine(UpdateWhenStill());
        }
        return;
    }
    if (usable && shown) {
        PostWait();
    } else {
        WithdrawWait();
    }
}

Engine::Routine EndOfChapterWindow::UpdateWhenStill() {
    while (shownWith != nullptr && shownWith->isPlaying()) {
        co_await Engine::NextFrame();
    }
    // The key count or the fade may have changed during the wait, so everything is decided again
    // instead of posting directly.
    UpdateButton();
}

void EndOfChapterWindow::PostWait() {
    if (waits == nullptr || continueBtn == nullptr) {
        return;
    }
    folio::UI::PlayerWait wait;
    wait.kind = folio::UI::PlayerWait::SCREEN;
    wait.screen = SCREEN;
    if (continueText != nullptr) {
        wait.text = continueText->text();
    }
    if (nextInfo_) {
        wait.novel = nextInfo_->key;
        wait.chapter = nextInfo_->chapter;
    }
    wait.controls.push_back(&continueBtn->rectTransform());
    // Posted again only when something a player sees has changed.
    if (const folio::UI::PlayerWait* up = waits->Find(this);
        up != nullptr && up->text == wait.text && up->novel == wait.novel) {
        return;
    }
    waits->Post(this, std::move(wait));
}

void EndOfChapterWindow::WithdrawWait() {
    if (waits != nullptr) {
        waits->Withdraw(this);
    }
}

void EndOfChapterWindow::Hide(bool forceHide) {
    Release();
    InteractableWindowBase::Hide(forceHide);
}

void EndOfChapterWindow::OnDisable() { Release(); }

// Can run twice for one showing, from Hide and then from OnDisable. The flags and keysUser_ are
// cleared at the end, so the second run pops no state and removes no listener.
void EndOfChapterWindow::Release() {
    WithdrawWait();
    if (resourcesPanel != nullptr && shown_) {
        if (previewSet_) {
            resourcesPanel->gemsIcon().SetPreview(false);
        }
        if (statePushed_) {
            resourcesPanel->PopStateAll();
        }
    }
    shown_ = false;
    previewSet_ = false;
    statePushed_ = false;
    if (keysUser_ != nullptr) {
        // Uses keysUser_ and not user, which may have been set to someone else since Show.
        keysUser_->keys().onCountChanged().Remove(keysHandle_);
        keysUser_ = nullptr;
        keysHandle_ = 0;
    }
}

}  // namespace folio::Reader::UI

/*
 * Tracks how long the player has been idle around the pages and reacts to the reader's events.
 * OnEnable hooks onto the reader UI and the handler; their events reset the timer, push or pop the
 * gems counter, or mark the end of the chapter, while Update advances the timer and raises the
 * tooltip and the menu as it crosses their thresholds. The timer value also records what is up, so
 * DropTimer reads it to know what to take down. Once the chapter has ended, Update does nothing
 * until a page loads or the component is enabled again.
 */
#include "reader_ui/overlay/overlay_ui.h"

#include "engine/animator.h"
#include "engine/pointer_input.h"
#include "engine/rect_transform.h"
#include "reader_ui/overlay/auto_advance.h"
#include "reader_ui/overlay/end_of_chapter_window.h"
#include "reader_ui/overlay/history_window.h"
#include "reader_ui/overlay/menu_ui.h"
#include "reader_ui/reader_ui.h"
#include "ui/resource_counters.h"
#include "story/controller/reader_handler.h"

namespace folio::Reader::UI {

// The listeners capture `this`, so they must not outlive the object.
OverlayUI::~OverlayUI() { Unsubscribe(); }

void OverlayUI::OnEnable() {
    timer_ = 0;
    chapterEnded_ = false;
    SetTooltip(false);
    Unsubscribe();
    if (readerUI != nullptr) {
        // Kept apart from the public field, so the listeners are later removed from the object
        // they were added to even if the field has been changed meanwhile.
        subscribedUI_ = readerUI;
        resourcesHandle_ = readerUI->onResourcesLoaded.Add([this] {
            // A page on screen again: a new chapter started in this scene.
            chapterEnded_ = false;
            ShowElements();
            DropTimer();
        });
        backEndHandle_ = readerUI->onBackEnd.Add([this] { DropTimer(); });
    }
    if (readerHandler != nullptr) {
        subscribedHandler_ = readerHandler;
        // The counter goes down with the old page; onResourcesLoaded brings it back if the new
        // page has paid variants.
        pageHandle_ = readerHandler->onPageChanged.Add([this] {
            DropTimer();
            HideElements();
        });
        completeHandle_ = readerHandler->onChapterComplete.Add(
            [this](const Server::NovelInfo& completed, const std::optional<Server::NovelInfo>& next) {
                OnChapterComplete(completed, next);
            });
        pagesEndHandle_ = readerHandler->onPagesEnd.Add([this] { OnPagesEnd(); });
        exitHandle_ = readerHandler->onReadExit.Add([this] { HideElements(); });
    }
}

void OverlayUI::OnDisable() {
    Unsubscribe();
    // However the reader was left, the counters get back what we pushed and froze.
    HideElements();
    // Only a preview still held here is undone; once the end window has taken it over the flag is
    // false.
    if (previewSet_ && resources != nullptr) {
        resources->gemsIcon().SetPreview(false);
    }
    previewSet_ = false;
}

// Clearing each pointer makes a repeated call harmless, which OnEnable, OnDisable and the
// destructor rely on.
void OverlayUI::Unsubscribe() {
    if (subscribedUI_ != nullptr) {
        subscribedUI_->onResourcesLoaded.Remove(resourcesHandle_);
        subscribedUI_->onBackEnd.Remove(backEndHandle_);
        subscribedUI_ = nullptr;
    }
    if (subscribedHandler_ != nullptr) {
        subscribedHandler_->onPageChanged.Remove(pageHandle_);
        subscribedHandler_->onChapterComplete.Remove(completeHandle_);
        subscribedHandler_->onPagesEnd.Remove(pagesEndHandle_);
        subscribedHandler_->onReadExit.Remove(exitHandle_);
        subscribedHandler_ = nullptr;
    }
}

bool OverlayUI::InMenuArea(Engine::Vec2 point) const {
    Engine::Vec2 local;
    if (menuArea == nullptr || !menuArea->WorldToLocal(point, local)) {
        return false;
    }
    const Engine::Rect area = menuArea->rect();
    const Engine::Vec2 end = area.max();
    return local.x >= area.min.x && local.x < end.x && local.y >= area.min.y && local.y < end.y;
}

void OverlayUI::Update(float dt) {
    if (chapterEnded_) {
        return;
    }
    if (history != nullptr && history->isActive()) {
        // Reading the history is not idling; its taps are its own.
        historyWasOpen_ = true;
        return;
    }
    if (historyWasOpen_) {
        historyWasOpen_ = false;
        DropTimer();
    }
    if (input != nullptr) {
        // Empty means that no touch ended this frame; if several did, the last in the list
        // decides.
        std::optional<bool> inside;
        for (const Engine::Touch& touch : input->touches()) {
            if (touch.phase == Engine::TouchPhase::Ended || touch.phase == Engine::TouchPhase::Canceled) {
                inside = InMenuArea(touch.screenPosition);
            }
        }
        if (inside.has_value() && !*inside) {
            DropTimer();
        } else if (inside.has_value() && timer_ < menuTime) {
            // Jumping to menuTime tells DropTimer that there is a menu to hide and keeps the count
            // below from showing it again. With the defaults, a tap at 3 s sets 15, so the tooltip
            // step at 8 is skipped.
            timer_ = menuTime;
            ShowMenu();
        }
    }
    if (autoAdvance != nullptr && autoAdvance->isCountingDown() && !autoAdvance->isPaused()) {
        // Waiting for a page to turn by itself is not idling: no hint shows meanwhile.
        if (timer_ > 0) {
            DropTimer();
        }
        return;
    }
    if (timer_ < tooltipTime || timer_ < menuTime) {
        const float before = timer_;
        timer_ += dt;
        // Acts only on the frame that crosses the threshold: with the default 8, a step from 7.99
        // to 8.01 sets the tooltip once. A long frame can cross both thresholds.
        if (before < tooltipTime && timer_ >= tooltipTime) {
            SetTooltip(true);
        }
        if (before < menuTime && timer_ >= menuTime) {
            ShowMenu();
        }
    }
}

// The comparisons must come before the reset. With the defaults, at 10 s only the tooltip is taken
// down; from 15 s the menu is hidden too.
void OverlayUI::DropTimer() {
    if (timer_ >= tooltipTime) {
        SetTooltip(false);
    }
    if (timer_ >= menuTime && menu != nullptr) {
        menu->Hide();
    }
    timer_ = 0;
}

void OverlayUI::ShowMenu() {
    if (menu == nullptr) {
        return;
    }
    ReaderHandler* handler = readerHandler;
    menu->Show([handler] {
        if (handler != nullptr) {
            handler->SaveAndExit();
        }
    });
}

void OverlayUI::SetTooltip(bool shown) {
    if (animator != nullptr) {
        animator->SetBool(SHOW_TOOLTIP, shown);
    }
}

void OverlayUI::ShowElements() {
    if (readerHandler == nullptr || !readerHandler->hasPayVariants()) {
        HideElements();
        return;
    }
    // The flag pairs one GemsOnly with one PopStateAll, so several paid pages loaded in a row do
    // not push the counter state twice.
    if (!gemsShowed_ && resources != nullptr) {
        resources->GemsOnly();
        gemsShowed_ = true;
    }
}

void OverlayUI::HideElements() {
    if (gemsShowed_) {
        gemsShowed_ = false;
        if (resources != nullptr) {
            resources->PopStateAll();
        }
    }
}

void OverlayUI::OnPagesEnd() {
    // Stops the idle count first; DropTimer then takes down a tooltip or menu that the count had
    // raised.
    chapterEnded_ = true;
    DropTimer();
    HideElements();
    if (resources != nullptr) {
        // The gift is counted on the server already; the old count stays until it flies in.
        resources->gemsIcon().SetPreview(true);
        previewSet_ = true;
    }
}

void OverlayUI::OnChapterComplete(const Server::NovelInfo& completedInfo,
                                  const std::optional<Server::NovelInfo>& nextNovel) {
    ReaderHandler* handler = readerHandler;
    if (endWindow != nullptr) {
        endWindow->user = handler != nullptr ? handler->user() : nullptr;
        endWindow->resourcesPanel = resources;
        endWindow->shownWith = menu != nullptr ? menu->rootAO : nullptr;
        endWindow->Show(completedInfo.name, completedInfo.chapter,
                        handler != nullptr ? handler->chapterCompleteReward() : 0, nextNovel, [handler] {
                            if (handler != nullptr) {
                                handler->ContinueRead();
                            }
                        });
        // The window gives the frozen count back from here on.
        previewSet_ = false;
    }
    if (menu != nullptr) {
        EndOfChapterWindow* window = endWindow;
        // Leaving from here differs from ShowMenu: the end window is closed and the handler loads
        // the menu, with no SaveAndExit.
        menu->Show([window, handler] {
            if (window != nullptr) {
                window->Hide(false);
            }
            if (handler != nullptr) {
                handler->LoadMenu();
            }
        });
    }
}

}  // namespace folio::Reader::UI

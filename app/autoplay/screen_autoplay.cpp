/*
 * Carries a run from screen to screen: each Update either leaves a chapter that is not to be read
 * on, or takes the screen in front, writes its line, tests whether the run is over and presses one
 * control. A screen is first seen, then settled, then handled, all keyed by its serial; after that
 * it only gets retry presses. Finish and Fail both stop later Updates, and the count that ends a
 * run as done is raised from outside through ChapterRead.
 */
#include "app/autoplay/screen_autoplay.h"

#include "app/autoplay/tap.h"

namespace folio::App {

ScreenAutoplay::ScreenAutoplay(const UI::PlayerWaits& waits, Engine::PointerInput& pointers,
                               AutoplayOutput& output, Options options)
    : waits_(&waits), pointers_(&pointers), output_(&output), options_(std::move(options)) {}

void ScreenAutoplay::Finish(const char* reason) {
    output_->End(chaptersRead_, reason);
    finished_ = true;
}

void ScreenAutoplay::Fail(const std::string& message) {
    output_->Error("autoplay", message, options_.screenshot ? options_.screenshot("error") : std::nullopt);
    failed_ = true;
}

// Each call counts one showing, so it must be made once per novel window and not on retries. With
// the page count standing at 40, the first two showings return false and the third true; a new
// page starts the count again.
bool ScreenAutoplay::NovelWindowGoesRound(const UI::PlayerWait& wait) {
    if (wait.screen != NOVEL) {
        return false;
    }
    if (output_->pageCount() != pagesAtNovelWindow_) {
        pagesAtNovelWindow_ = output_->pageCount();
        novelWindowRepeats_ = 0;
    }
    return ++novelWindowRepeats_ >= NOVEL_WINDOW_REPEATS;
}

void ScreenAutoplay::Update() {
    if (finished_ || failed_) {
        return;
    }
    const UI::PlayerWait* wait = waits_->Top();
    if (options_.ready && !options_.ready()) {
        return;
    }
    // LeaveChapter comes before the null test because a locked next chapter is left even with no
    // wait on top.
    if (LeaveChapter(wait) || wait == nullptr || wait->kind != UI::PlayerWait::SCREEN) {
        return;
    }
    // Taken once it has stood in front a while, when the screen has caught up with it.
    if (wait->serial != handledSerial_ && wait->serial != seenSerial_) {
        seenSerial_ = wait->serial;
        framesInFront_ = 0;
        return;
    }
    // The frame that first saw the screen set the count to 0, so the next 14 updates return here
    // and the 15th goes on.
    if (wait->serial != handledSerial_ && ++framesInFront_ < SETTLE_FRAMES) {
        return;
    }
    if (wait->serial != handledSerial_) {
        handledSerial_ = wait->serial;
        const std::optional<std::string> shot =
            options_.screenshot ? options_.screenshot("screen-" + wait->screen) : std::nullopt;
        output_->Screen(wait->screen, wait->novel, wait->chapter, shot);
        // Tested after the line is written, so the last screen is still reported, and before the
        // key checks, so a completed run ends as done and not as an error.
        if (chaptersRead_ >= options_.chapters) {
            Finish("done");
            return;
        }
        if (wait->screen == NOVEL && options_.novelLocked && options_.novelLocked()) {
            Fail("the window of " + wait->novel.value_or("the novel") + " cannot open chapter " +
                 (wait->chapter ? std::to_string(*wait->chapter) : std::string()) + ": it needs a key and none is left");
            return;
        }
        if (NovelWindowGoesRound(*wait)) {
            Fail("the window of " + wait->novel.value_or("the novel") + " opens no chapter " +
                 (wait->chapter ? std::to_string(*wait->chapter) : std::string()) + " (no key for it?)");
            return;
        }
        Act(*wait);
        return;
    }
    // Still up: the press did not take (the control was not ready); press again now and then.
    if (++framesSincePress_ >= RETRY_FRAMES) {
        Act(*wait);
    }
}

bool ScreenAutoplay::LeaveChapter(const UI::PlayerWait* top) {
    // Set anew on each call: only another novel's chapter turns it on, while a locked next chapter
    // returns true with it still off.
    leaving_ = false;
    if (!options_.leaveChapter || (top != nullptr && top->kind == UI::PlayerWait::SCREEN)) {
        return false;
    }
    if (const std::optional<std::string> locked = options_.lockedNext ? options_.lockedNext() : std::nullopt) {
        reopen_ = locked;
        // Refreshed on each call while the next chapter is locked, so it ends up as the page count
        // at the time of leaving.
        pagesAtReopen_ = output_->pageCount();
        PressLeave();
        return true;
    }
    if (!options_.novel || !options_.reading || top == nullptr) {
        return false;
    }
    const auto reading = options_.reading();
    if (!reading || reading->first == *options_.novel) {
        return false;
    }
    leaving_ = true;
    // Compares novel and chapter, so the line is written once however many frames the leaving
    // takes.
    if (left_ != reading) {
        left_ = reading;
        // Puts the shared press counter past its limit, so the first press is made at once.
        framesSincePress_ = RETRY_FRAMES;
        const std::optional<std::string> shot =
            options_.screenshot ? options_.screenshot(std::string("screen-") + FEATURED) : std::nullopt;
        output_->Screen(FEATURED, reading->first, reading->second, shot);
    }
    PressLeave();
    return true;
}

void ScreenAutoplay::PressLeave() {
    // One press now and then: the menu area opens the reader menu, its home button leaves.
    if (++framesSincePress_ >= RETRY_FRAMES / 2) {
        // Reset even when there is no control to press; the next try is then 30 updates away.
        framesSincePress_ = 0;
        if (const Engine::RectTransform* control = options_.leaveChapter()) {
            Tap(*pointers_, *control);
        }
    }
}

bool ScreenAutoplay::OffersAnotherNovel(const UI::PlayerWait& wait) const {
    // Without a novel asked for, the run goes on into the novel the end window suggests.
    return options_.novel && wait.novel && *wait.novel != *options_.novel;
}

const Engine::RectTransform* ScreenAutoplay::NovelCover(const UI::PlayerWait& wait) const {
    // reopen_ is not cleared; it stops counting as soon as a page is written and the page count
    // moves on.
    if (reopen_ && output_->pageCount() == pagesAtReopen_) {
        return options_.novelCover ? options_.novelCover(*reopen_) : nullptr;
    }
    if (options_.novel) {
        return options_.novelCover ? options_.novelCover(*options_.novel) : nullptr;
    }
    // The covers in catalog order: the first is the catalog's first novel.
    return wait.controls.empty() ? nullptr : wait.controls.front();
}

void ScreenAutoplay::Act(const UI::PlayerWait& wait) {
    // Also reset when nothing gets pressed, which spaces the retries of a screen without controls.
    framesSincePress_ = 0;
    const Engine::RectTransform* control = nullptr;
    if (wait.screen == MENU) {
        control = NovelCover(wait);
        if (control == nullptr) {
            Fail("The menu has no novel \"" + options_.novel.value_or("") + "\"");
            return;
        }
    } else if (wait.screen == CHAPTER_END && (!wait.chapter || OffersAnotherNovel(wait))) {
        // No next chapter of this novel to go on to.
        Finish("last chapter");
        return;
    } else if (wait.screen == NOVEL && options_.novel && wait.novel != options_.novel && !wait.controls.empty()) {
        // Another novel's window (the one just left): closed, back to the menu.
        control = wait.controls.back();
    } else if (!wait.controls.empty()) {
        // A chapter end that does have a next chapter comes here too, as does the window of the
        // novel being read.
        control = wait.controls.front();
    }
    if (control != nullptr) {
        Tap(*pointers_, *control);
    }
}

}  // namespace folio::App

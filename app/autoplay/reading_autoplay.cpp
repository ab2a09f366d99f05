/*
 * Turns the front-most player wait into page lines and pointer actions: Update picks the wait,
 * writes its line once and hands it to Act, which goes on acting in each frame while that wait
 * stays on top. Serial numbers tell a new wait from one already seen or handled, so no step is
 * repeated for a wait by mistake. Fail sets stuck_, and from then on Update returns at once.
 */
#include "app/autoplay/reading_autoplay.h"

#include <cstdio>

#include "app/autoplay/tap.h"
#include "engine/input_field.h"

namespace folio::App {

// The clock is read through the member options_, since the parameter has been moved from; options_
// must stay declared before lastLineAt_.
ReadingAutoplay::ReadingAutoplay(const UI::PlayerWaits& waits, Engine::PointerInput& pointers,
                                 AutoplayOutput& output, Options options)
    : waits_(&waits), pointers_(&pointers), output_(&output), options_(std::move(options)),
      lastLineAt_(options_.clock->Now()) {}

void ReadingAutoplay::Update(float dt) {
    if (stuck_) {
        return;
    }
    // Checked at the start of the frame, so a line written further down counts as progress in the
    // next Update.
    if (output_->lineCount() != linesSeen_) {
        linesSeen_ = output_->lineCount();
        NoteProgress();
    }
    const UI::PlayerWait* wait = waits_->Top();
    // With no wait to act on, the stuck timer below still runs.
    if (wait != nullptr && (wait->kind == UI::PlayerWait::SCREEN || (options_.ready && !options_.ready()))) {
        wait = nullptr;
    }
    // A submitted answer shows as the field's wait going away.
    if (typing_ && (!wait || wait->serial != handledSerial_)) {
        output_->Type(typing_->first, typing_->second);
        typing_.reset();
    }
    if (wait) {
        lastPage_ = wait->page;
        // A new wait is taken a frame after it was posted, once the screen has caught up with
        // it (control looks follow their state in the next frame).
        if (wait->serial != handledSerial_ && wait->serial != seenSerial_) {
            // With serial 7 new on top, this frame only stores 7; the next one writes the page
            // line and calls Act.
            seenSerial_ = wait->serial;
        } else if (wait->serial != handledSerial_) {
            handledSerial_ = wait->serial;
            char name[64];
            std::snprintf(name, sizeof name, "page-%d", wait->page);
            const std::optional<std::string> shot =
                options_.screenshot ? options_.screenshot(name) : std::nullopt;
            output_->Page(options_.novel, options_.chapter, wait->page, wait->type, wait->view,
                          wait->text, shot);
            fieldStep_ = 0;
        }
        if (wait->serial == handledSerial_) {
            Act(*wait);
        }
    }
    sinceLine_ += dt;
    // Act may already have failed in this frame; testing stuck_ again prevents a second error
    // line.
    if (!stuck_ && sinceLine_ >= STUCK_SECONDS && options_.clock->Now() - lastLineAt_ >= STUCK_WALL_MINIMUM) {
        Fail("stuck on page " + std::to_string(lastPage_));
    }
}

void ReadingAutoplay::Fail(const std::string& message) {
    stuck_ = true;
    output_->Error("autoplay", message, options_.screenshot ? options_.screenshot("stuck") : std::nullopt);
}

void ReadingAutoplay::Act(const UI::PlayerWait& wait) {
    if (SelectorAutoplay::Handles(wait)) {
        const auto press = [this](const Engine::RectTransform& control) { Tap(*pointers_, control); };
        if (!selector_.Step(wait, press, *output_)) {
            Fail(NOTHING_AFFORDABLE + std::to_string(wait.page));
        }
        return;
    }
    if (AnswerAutoplay::Handles(wait)) {
        const auto press = [this](const Engine::RectTransform& control) { Tap(*pointers_, control); };
        if (!answers_.Answer(wait, press, *output_)) {
            Fail(NOTHING_AFFORDABLE + std::to_string(wait.page));
        }
        return;
    }
    if (wait.kind == UI::PlayerWait::TAP) {
        if (!wait.controls.empty()) {
            Tap(*pointers_, *wait.controls.front());
        }
        return;
    }
    if (wait.kind != UI::PlayerWait::FIELD || wait.controls.size() < 2 ||
        wait.field == nullptr) {
        return;
    }
    // One step a frame, so each press is dispatched before the next: focus, type, Ok.
    switch (fieldStep_) {
    case 0:
        Tap(*pointers_, *wait.controls[0]);
        fieldStep_ = 1;
        break;
    case 1:
        // Stays in this step until the tap has given the field focus. Text already in the field is
        // kept and submitted as it is.
        if (wait.field->isFocused()) {
            if (wait.field->text().empty()) {
                wait.field->InsertText(DEFAULT_ANSWER);
            }
            fieldStep_ = 2;
        }
        break;
    case 2:
        // Read back from the field, so the line reports what it really holds; Update writes it
        // once the wait has gone.
        typing_ = {wait.page, wait.field->text()};
        Tap(*pointers_, *wait.controls[1]);
        fieldStep_ = 3;
        break;
    default:
        break;
    }
}

}  // namespace folio::App

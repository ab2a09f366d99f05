#include "app/autoplay/reading_autoplay.h"

#include <algorithm>
#include <cstdio>

#include "engine/input_field.h"
#include "engine/pointer_input.h"
#include "engine/rect_transform.h"
#include "reader_ui/reader_ui.h"
#include "story/narrative.h"

namespace folio::App {
namespace {
constexpr int POINTER_ID = 1;
}

ReadingAutoplay::ReadingAutoplay(Reader::UI::ReaderUI& readerUI, Engine::PointerInput& pointers,
                                 AutoplayOutput& output, Options options)
    : readerUI_(&readerUI), pointers_(&pointers), output_(&output), options_(std::move(options)) {}

void ReadingAutoplay::Click(const Engine::RectTransform& control) {
    Engine::Vec3 corners[4];
    control.GetWorldCorners(corners);
    const Engine::Vec2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    pointers_->PointerDown(POINTER_ID, centre);
    pointers_->PointerUp(POINTER_ID, centre);
}

void ReadingAutoplay::Update(float dt) {
    if (stuck_) {
        return;
    }
    if (output_->lineCount() != linesSeen_) {
        linesSeen_ = output_->lineCount();
        sinceLine_ = 0;
    }
    const auto& wait = readerUI_->waiting();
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
            selectorPresses_ = 0;
        }
        if (wait->serial == handledSerial_) {
            Act(*wait);
        }
    }
    sinceLine_ += dt;
    if (!stuck_ && sinceLine_ >= STUCK_SECONDS) {
        Fail("stuck on page " + std::to_string(lastPage_));
    }
}

void ReadingAutoplay::Fail(const std::string& message) {
    stuck_ = true;
    output_->Error("autoplay", message, options_.screenshot ? options_.screenshot("stuck") : std::nullopt);
}

void ReadingAutoplay::ActSelector(const Reader::UI::PlayerWait& wait) {
    if (selectorPresses_ < 0 || wait.controls.size() < 2) {
        return;
    }
    const auto found = std::find_if(wait.options.begin(), wait.options.end(),
                                    [](const UI::WaitOption& option) { return option.affordable; });
    if (found == wait.options.end()) {
        Fail(NOTHING_AFFORDABLE + std::to_string(wait.page));
        return;
    }
    // One press a frame: the options start with the picture on screen.
    const auto target = static_cast<int>(found - wait.options.begin());
    if (selectorPresses_ < target) {
        Click(*wait.controls[1]);
        ++selectorPresses_;
        return;
    }
    output_->Choose(wait.page, found->tab.empty() ? std::nullopt : std::optional<std::string>(found->tab),
                    found->index, found->price, found->paid);
    Click(*wait.controls[0]);
    selectorPresses_ = -1;
}

void ReadingAutoplay::Act(const Reader::UI::PlayerWait& wait) {
    if (wait.kind == Reader::UI::PlayerWait::CHOOSE && wait.type == Reader::Narrative::PAGE_SELECTOR) {
        ActSelector(wait);
        return;
    }
    if (AnswerAutoplay::Handles(wait)) {
        const auto press = [this](const Engine::RectTransform& control) { Click(control); };
        if (!answers_.Answer(wait, press, *output_)) {
            Fail(NOTHING_AFFORDABLE + std::to_string(wait.page));
        }
        return;
    }
    if (wait.kind == Reader::UI::PlayerWait::TAP) {
        if (!wait.controls.empty()) {
            Click(*wait.controls.front());
        }
        return;
    }
    if (wait.kind != Reader::UI::PlayerWait::FIELD || wait.controls.size() < 2 ||
        wait.field == nullptr) {
        return;
    }
    // One step a frame, so each press is dispatched before the next: focus, type, Ok.
    switch (fieldStep_) {
    case 0:
        Click(*wait.controls[0]);
        fieldStep_ = 1;
        break;
    case 1:
        if (wait.field->isFocused()) {
            if (wait.field->text().empty()) {
                wait.field->InsertText(DEFAULT_ANSWER);
            }
            fieldStep_ = 2;
        }
        break;
    case 2:
        typing_ = {wait.page, wait.field->text()};
        Click(*wait.controls[1]);
        fieldStep_ = 3;
        break;
    default:
        break;
    }
}

}  // namespace folio::App

/*
 * Gives at most one answer per dialogue wait. Answer tells a repeated call by the wait's serial
 * and a question asked again by its page, and passes the refusals gathered on that page to
 * PickAnswer, which keeps no state.
 */
#include "app/autoplay/answer_autoplay.h"

#include "story/narrative.h"

namespace folio::App {

std::optional<UI::WaitOption> PickAnswer(const std::vector<UI::WaitOption>& options,
                                         const std::set<int32_t>& refused) {
    const UI::WaitOption* affordable = nullptr;
    for (const UI::WaitOption& option : options) {
        if (option.control == nullptr || refused.contains(option.index)) {
            continue;
        }
        if (!option.paid) {
            return option;
        }
        // Prices are not compared: with affordable answers at 5 and then 3, the one at 5 is kept,
        // unless a free one follows and returns at once.
        if (option.affordable && affordable == nullptr) {
            affordable = &option;
        }
    }
    return affordable != nullptr ? std::optional(*affordable) : std::nullopt;
}

bool AnswerAutoplay::Handles(const UI::PlayerWait& wait) {
    return wait.kind == UI::PlayerWait::CHOOSE &&
           (wait.type == Reader::Narrative::PAGE_DIALOGUE_LEFT || wait.type == Reader::Narrative::PAGE_DIALOGUE_RIGHT);
}

bool AnswerAutoplay::Answer(const UI::PlayerWait& wait, const Press& press, AutoplayOutput& output) {
    if (wait.serial == answeredSerial_) {
        return true;
    }
    answeredSerial_ = wait.serial;
    if (wait.page != page_) {
        page_ = wait.page;
        // Refused indices mean something only among the answers of their own page.
        refused_.clear();
    } else if (pressed_) {
        // The same page asks again: the answer pressed was not taken.
        refused_.insert(*pressed_);
    }
    pressed_.reset();
    const std::optional<UI::WaitOption> answer = PickAnswer(wait.options, refused_);
    if (!answer) {
        return false;
    }
    pressed_ = answer->index;
    // Written before the press, so the line precedes any output the press sets off.
    output.Choose(wait.page, std::nullopt, answer->index, answer->price, answer->paid);
    press(*answer->control);
    return true;
}

}  // namespace folio::App

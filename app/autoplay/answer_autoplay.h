#pragma once
// Autoplay's answers to a dialogue that waits for a choice: the first free answer, else the
// first the player can pay for, pressed once per wait on its real button. An answer the
// controller refused (not enough gems after all) is not pressed again on that page. Each press
// writes the "choose" line.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/autoplay/autoplay_output.h"
#include "ui/player_waits.h"

namespace folio::Engine {
class RectTransform;
}

namespace folio::App {

// The answer to give among `options`, leaving out the `refused` indices; none when nothing left
// can be afforded.
std::optional<UI::WaitOption> PickAnswer(const std::vector<UI::WaitOption>& options,
                                         const std::set<int32_t>& refused);

class AnswerAutoplay {
public:
    using Press = std::function<void(const Engine::RectTransform& control)>;

    // Whether this part answers the wait: a reading page's choice of answers.
    static bool Handles(const UI::PlayerWait& wait);
    // Presses the answer (once per wait); false when nothing can be afforded.
    bool Answer(const UI::PlayerWait& wait, const Press& press, AutoplayOutput& output);

private:
    uint64_t answeredSerial_ = 0;
    int32_t page_ = 0;
    std::optional<int32_t> pressed_;
    std::set<int32_t> refused_;
};

}  // namespace folio::App

#pragma once
// The reading half of autoplay: it plays the chapter as a person would. When the front-most
// wait of the registry is a page's, it writes the "page" line (after taking the screenshot),
// then acts through the same pointer input a person uses: a tap at the centre of the window,
// or a press on the field, typed text and a press on Ok; on a selector's tab the first picture
// it can pay for, browsed to with the right button, then selected. Screens and windows are left
// to the screen half. 60 s of frame time without a new line ends the run as stuck, once at least
// 5 s have passed on the wall clock too: unpaced frames run through 60 s in a second or two, and
// work done off the main thread (decoding, the embedded server) can take that long on a loaded
// machine without anything being stuck.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/autoplay/answer_autoplay.h"
#include "app/autoplay/selector_autoplay.h"
#include "app/autoplay/autoplay_output.h"
#include "core/clock.h"
#include "ui/player_waits.h"

namespace folio::Engine {
class PointerInput;
class RectTransform;
}  // namespace folio::Engine

namespace folio::App {

class ReadingAutoplay {
public:
    static constexpr float STUCK_SECONDS = 60;
    static constexpr std::chrono::seconds STUCK_WALL_MINIMUM{5};
    static constexpr const char* DEFAULT_ANSWER = "Reader";

    // A tab offers nothing the player can pay for.
    static constexpr const char* NOTHING_AFFORDABLE = "nothing affordable on page ";

    struct Options {
        std::string novel;
        int32_t chapter = 1;
        // Writes a screenshot and gives its path; none when screenshots are off or it failed.
        std::function<std::optional<std::string>(const std::string& name)> screenshot;
        // The page can be seen (the loading shutter has gone); none: always.
        std::function<bool()> ready;
        // The wall clock of the stuck timer's minimum.
        const Clock* clock = &Clock::System();
    };

    ReadingAutoplay(const UI::PlayerWaits& waits, Engine::PointerInput& pointers,
                    AutoplayOutput& output, Options options);

    // The chapter the "page" lines name from now on.
    void SetChapter(std::string novel, int32_t chapter) {
        options_.novel = std::move(novel);
        options_.chapter = chapter;
    }

    // Once a frame, after the frame has run.
    void Update(float dt);
    // The run is stuck: the "error" line was written.
    bool stuck() const { return stuck_; }
    // Restarts the stuck timer (a line written elsewhere counts as progress).
    void NoteProgress() {
        sinceLine_ = 0;
        lastLineAt_ = options_.clock->Now();
    }

private:
    void Act(const UI::PlayerWait& wait);
    // Ends the run with an "error" line.
    void Fail(const std::string& message);

    const UI::PlayerWaits* waits_;
    Engine::PointerInput* pointers_;
    AutoplayOutput* output_;
    Options options_;
    AnswerAutoplay answers_;
    uint64_t seenSerial_ = 0;
    uint64_t handledSerial_ = 0;
    // A field answer given, not yet seen accepted.
    std::optional<std::pair<int32_t, std::string>> typing_;
    int fieldStep_ = 0;
    SelectorAutoplay selector_;
    int32_t lastPage_ = 0;
    float sinceLine_ = 0;
    Clock::TimePoint lastLineAt_;
    int64_t linesSeen_ = 0;
    bool stuck_ = false;
};

}  // namespace folio::App

#pragma once
// The screen half of autoplay: when the front-most wait of the registry is a screen or window,
// it writes the "screen" line (after the screenshot) and presses what goes on: the cover of the
// novel to read in the menu, the read button of the novel window, the next chapter at the end
// of a chapter while fewer than the asked number were read; start-action windows and the ad
// card are closed, a featured chapter of another novel is left by the reader menu, and so is the
// end of a chapter whose next one needs a key the reader does not have (the novel's window is
// opened from the menu then, where a key can be had). Once the
// asked number of chapters was read, the next screen ends the run ("end", "done"); an end of
// chapter that names no next chapter (or, with a novel asked for, another novel's) ends it as
// "last chapter".
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/autoplay/autoplay_output.h"
#include "ui/player_waits.h"

namespace folio::Engine {
class PointerInput;
class RectTransform;
}  // namespace folio::Engine

namespace folio::App {

class ScreenAutoplay {
public:
    // Screen names, as the screens post them.
    static constexpr const char* MENU = "menu";
    static constexpr const char* NOVEL = "novel";
    static constexpr const char* CHAPTER_END = "chapter_end";
    static constexpr const char* FEATURED = "featured";
    // A press that changed nothing is made again after this many frames.
    static constexpr int RETRY_FRAMES = 60;
    // A screen is taken (its screenshot, its press) once it has stood in front this many
    // frames: longer than a window's fade in, and than the fade out of one that stood over it.
    static constexpr int SETTLE_FRAMES = 15;
    // The novel window shown this often with no page read in between does not open its chapter
    // (no key for it): the run fails instead of going round the menu for ever.
    static constexpr int NOVEL_WINDOW_REPEATS = 3;

    struct Options {
        int32_t chapters = 1;
        // The novel to read; none: the catalog's first.
        std::optional<std::string> novel;
        std::function<std::optional<std::string>(const std::string& name)> screenshot;
        // The menu's cover of a novel (null when the menu has none).
        std::function<const Engine::RectTransform*(const std::string& key)> novelCover;
        // The screen can be seen (the loading shutter has gone); none: always.
        std::function<bool()> ready;
        // The novel and chapter being read (none outside a chapter), and the reader menu's
        // control to press next to leave the chapter (the menu area, then its home button).
        std::function<std::optional<std::pair<std::string, int32_t>>()> reading;
        std::function<const Engine::RectTransform*()> leaveChapter;
        // The novel whose next chapter the end of a chapter offers but cannot open: it needs a
        // key and the reader holds none (none otherwise).
        std::function<std::optional<std::string>()> lockedNext;
        // The novel window's chapter needs a key and the reader holds none.
        std::function<bool()> novelLocked;
    };

    ScreenAutoplay(const UI::PlayerWaits& waits, Engine::PointerInput& pointers, AutoplayOutput& output,
                   Options options);

    // Once a frame, after the frame has run.
    void Update();
    // A chapter was read to its end (its completion was recorded).
    void ChapterRead() { ++chaptersRead_; }
    int32_t chaptersRead() const { return chaptersRead_; }
    // The "end" line was written.
    bool finished() const { return finished_; }
    // The "error" line was written (the menu has no such novel, its window opens no chapter).
    bool failed() const { return failed_; }
    // A chapter of another novel than the asked one is being left (its pages are not read).
    bool leaving() const { return leaving_; }

private:
    void Act(const UI::PlayerWait& wait);
    // A featured chapter of another novel opened, or a chapter's end that cannot go on without
    // a key: leaves it by the reader menu.
    bool LeaveChapter(const UI::PlayerWait* top);
    void PressLeave();
    void Finish(const char* reason);
    void Fail(const std::string& message);
    // Counts the novel window's showings without a page between them; true when it goes round.
    bool NovelWindowGoesRound(const UI::PlayerWait& wait);
    // The end of the asked novel's last chapter, suggesting another novel's chapter instead.
    bool OffersAnotherNovel(const UI::PlayerWait& wait) const;
    // The menu's control for the novel to read, or null.
    const Engine::RectTransform* NovelCover(const UI::PlayerWait& wait) const;

    const UI::PlayerWaits* waits_;
    Engine::PointerInput* pointers_;
    AutoplayOutput* output_;
    Options options_;
    uint64_t seenSerial_ = 0;
    int framesInFront_ = 0;
    uint64_t handledSerial_ = 0;
    int framesSincePress_ = 0;
    int32_t chaptersRead_ = 0;
    bool finished_ = false;
    bool failed_ = false;
    bool leaving_ = false;
    std::optional<std::pair<std::string, int32_t>> left_;
    // The novel to open from the menu after a locked chapter's end, while no page was read since.
    std::optional<std::string> reopen_;
    int64_t pagesAtReopen_ = -1;
    int64_t pagesAtNovelWindow_ = -1;
    int novelWindowRepeats_ = 0;
};

}  // namespace folio::App

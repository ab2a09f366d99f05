#pragma once
// The three parts of the reader scene behind the views that the coordinator drives for every
// page: the background picture with its animation, the background effect and the music. The
// coordinator holds each as one of these interfaces; a scene without one passes over its calls
// (nothing is loaded and the background animation ends at once).
#include <functional>
#include <string>
#include <string_view>

#include "engine/routine.h"

namespace folio::Reader::UI {

class INovelBackUI {
public:
    virtual ~INovelBackUI() = default;
    // The key of the picture held (shown, or being loaded); empty when none.
    virtual const std::string& key() const = 0;
    // A routine that loads the picture `name`; ShowImage then shows it.
    virtual Engine::Routine LoadImage(std::string name) = 0;
    // A picture was loaded for the page being prepared and waits for ShowImage.
    virtual bool isLoading() const = 0;
    virtual void ShowImage() = 0;
    // The animation the background plays or last played.
    virtual const std::string& currentAnimation() const = 0;
    // Plays `animation`; `onEnd` runs once when it has ended.
    virtual void Play(std::string_view animation, std::function<void()> onEnd) = 0;
    // Releases the picture shown before the current one.
    virtual void UnloadPrev() = 0;
    virtual void UnloadAll() = 0;
};

class INovelBackEffect {
public:
    virtual ~INovelBackEffect() = default;
    virtual const std::string& key() const = 0;
    virtual Engine::Routine LoadEffect(std::string name) = 0;
    virtual bool isLoading() const = 0;
    virtual void ShowEffect() = 0;
    virtual void UnloadPrev() = 0;
    virtual void UnloadAll() = 0;
};

class ISoundTransition {
public:
    virtual ~ISoundTransition() = default;
    virtual void Stop() = 0;
    // The music `name` is the one playing (or loaded to play).
    virtual bool IsCurrent(std::string_view name) const = 0;
    virtual Engine::Routine LoadClip(std::string name) = 0;
    virtual bool isLoading() const = 0;
    virtual void Play() = 0;
    virtual void Dispose() = 0;
};

}  // namespace folio::Reader::UI

namespace folio::Reader::UI {

// Slides the background sideways when a dialogue character comes in on the other side.
class INovelBackShifter {
public:
    virtual ~INovelBackShifter() = default;
    // Moves the background to the right (or left) over `time` seconds; false when it was there
    // already and nothing moved.
    virtual bool ShiftOffset(bool toRight, float time) = 0;
};

}  // namespace folio::Reader::UI

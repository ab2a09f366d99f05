#pragma once
// Pointer and touch input. The platform reports presses, moves and releases as they happen
// (screen pixels, y up); they are dispatched in the frame's Input phase, in order: a press goes
// to the front-most hit target's down handler, a release to the pressed object's up handler and
// then, when it is released over the same click handler without a drag, to that handler's
// click; moving a pressed pointer past DRAG_THRESHOLD pixels begins a drag on the press's drag
// handler and cancels the click. Handlers destroyed meanwhile are skipped.
//
// touches() lists this frame's touches: a touch appears as Began in the frame it starts, is
// Moved or Stationary while held, and is listed once more as Ended (or Canceled) in the frame it
// ends; positions are also given in canvas units of the canvas set with SetCanvas.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/event.h"
#include "engine/pointer_events.h"

namespace folio::Engine {

class Canvas;
class Component;
class FrameLoop;
class World;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 screenPosition;
    // In units of the canvas given to the input (pixels without one).
    Vec2 position;
    Vec2 deltaPosition;
};

// Lives inside the lifetime of its world and frame loop.
class PointerInput {
public:
    static constexpr float DRAG_THRESHOLD = 10;

    PointerInput(World& world, FrameLoop& loop);
    ~PointerInput();
    PointerInput(const PointerInput&) = delete;
    PointerInput& operator=(const PointerInput&) = delete;

    void SetCanvas(const Canvas* canvas) { canvas_ = canvas; }

    // Any time on the main thread; dispatched in the next Input phase. A mouse reports the
    // button it pressed; the pointer keeps it until released.
    void PointerDown(int id, Vec2 screen, PointerButton button = PointerButton::Left);
    void PointerMove(int id, Vec2 screen);
    void PointerUp(int id, Vec2 screen);
    void PointerCancel(int id);

    const std::vector<Touch>& touches() const { return touches_; }
    size_t touchCount() const { return touches_.size(); }

    // Dispatches the queued events now (the Input phase does it).
    void Dispatch();

private:
    enum class Kind : uint8_t { Down, Move, Up, Cancel };
    struct Queued {
        Kind kind;
        int id;
        Vec2 screen;
        PointerButton button = PointerButton::Left;
    };
    // A component reached by an event, with the token that says it still exists.
    struct Target {
        Component* component = nullptr;
        std::weak_ptr<const void> alive;
        bool valid() const { return component != nullptr && !alive.expired(); }
    };
    struct Pointer {
        int id = 0;
        PointerEventData data;
        Target up;
        Target click;
        Target drag;
        bool eligibleForClick = false;
    };

    Pointer* Find(int id);
    Touch* FindTouch(int id);
    Vec2 ToCanvas(Vec2 screen) const;
    void HandleDown(const Queued& e);
    void HandleMove(const Queued& e);
    void HandleUp(const Queued& e, bool canceled);
    void BeginFrame();

    World* world_;
    FrameLoop* loop_;
    folio::EventHandle hook_ = 0;
    const Canvas* canvas_ = nullptr;
    std::vector<Queued> queue_;
    std::vector<Queued> dispatching_;
    std::vector<Pointer> pointers_;
    std::vector<Touch> touches_;
};

}  // namespace folio::Engine

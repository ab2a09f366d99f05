/*
 * Queues pointer reports and turns them into handler calls and a touch list once per frame. The
 * Input hook first ages the touch list, then dispatches the queue in order. A press looks up its
 * up, click and drag handlers once and stores them in a Pointer record; later moves and the
 * release go to those stored handlers, wherever the pointer is by then. The record ends with the
 * release or cancel, while its touch stays listed until the next BeginFrame.
 */
#include "engine/pointer_input.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas.h"
#include "engine/frame_loop.h"
#include "engine/raycast.h"
#include "engine/safe_call.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace folio::Engine {
namespace {

// The first enabled component implementing `Handler` on the object or its nearest ancestor.
template <class Handler>
Component* FindHandler(SceneObject* object) {
    // A disabled component does not stop the search: another one on the same object, or else an
    // ancestor, can still take the event.
    for (SceneObject* o = object; o != nullptr; o = o->parent()) {
        Component* found = nullptr;
        o->ForEachComponent<Handler>([&](Handler& h) {
            auto* c = dynamic_cast<Component*>(&h);
            if (found == nullptr && c != nullptr && c->isActiveAndEnabled()) {
                found = c;
            }
        });
        if (found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

template <class Handler, class F>
void Send(Component* c, F&& call) {
    // Casts from the stored component back to the interface; a null component gives a null cast
    // and no call.
    if (auto* h = dynamic_cast<Handler*>(c)) {
        SafeCall([&] { call(*h); });
    }
}

}  // namespace

PointerInput::PointerInput(World& world, FrameLoop& loop) : world_(&world), loop_(&loop) {
    // BeginFrame has to come first: after Dispatch it would erase touches that ended this frame
    // and turn new ones Stationary before they could be read. The hook captures `this`, so the
    // destructor removes it.
    hook_ = loop.AddHook(FramePhase::Input, [this](float) {
        BeginFrame();
        Dispatch();
    });
}

PointerInput::~PointerInput() { loop_->RemoveHook(hook_); }

void PointerInput::PointerDown(int id, Vec2 screen, PointerButton button) {
    queue_.push_back({Kind::Down, id, screen, button});
}
void PointerInput::PointerMove(int id, Vec2 screen) { queue_.push_back({Kind::Move, id, screen}); }
void PointerInput::PointerUp(int id, Vec2 screen) { queue_.push_back({Kind::Up, id, screen}); }
void PointerInput::PointerCancel(int id) { queue_.push_back({Kind::Cancel, id, {}}); }

PointerInput::Pointer* PointerInput::Find(int id) {
    for (auto& p : pointers_) {
        if (p.id == id) {
            return &p;
        }
    }
    return nullptr;
}

Touch* PointerInput::FindTouch(int id) {
    for (auto& t : touches_) {
        // A finger can lift and press again within one frame, which leaves two entries with its
        // id; only the live one may be updated.
        if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
            return &t;
        }
    }
    return nullptr;
}

Vec2 PointerInput::ToCanvas(Vec2 screen) const { return canvas_ != nullptr ? canvas_->ScreenToCanvas(screen) : screen; }

void PointerInput::BeginFrame() {
    // Ended touches were listed for one frame; the others stand still until they move.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
}

void PointerInput::Dispatch() {
    // Events that handlers queue during the loop land in the other vector and wait for the next
    // dispatch, so the one being walked does not grow.
    dispatching_.swap(queue_);
    for (const Queued& e : dispatching_) {
        switch (e.kind) {
            case Kind::Down: HandleDown(e); break;
            case Kind::Move: HandleMove(e); break;
            case Kind::Up: HandleUp(e, false); break;
            case Kind::Cancel: HandleUp(e, true); break;
        }
    }
    dispatching_.clear();
}

void PointerInput::HandleDown(const Queued& e) {
    if (Find(e.id) != nullptr) {
        // A second press without a release: the first one is over.
        HandleUp(Queued{Kind::Cancel, e.id, e.screen}, true);
    }
    touches_.push_back(Touch{e.id, TouchPhase::Began, e.screen, ToCanvas(e.screen), {}});
    Pointer p;
    p.id = e.id;
    p.data.pointerId = e.id;
    p.data.button = e.button;
    p.data.position = e.screen;
    p.data.pressPosition = e.screen;
    p.data.hit = RaycastFrontMost(*world_, e.screen);
    // Keeps the liveness token beside the raw pointer, since the component may be destroyed
    // between press and release; test valid() before each use.
    auto target = [](Component* c) { return Target{c, c != nullptr ? c->LivenessToken() : std::weak_ptr<const void>()}; };
    Component* down = FindHandler<IPointerDownHandler>(p.data.hit);
    p.up = target(FindHandler<IPointerUpHandler>(p.data.hit));
    p.click = target(FindHandler<IPointerClickHandler>(p.data.hit));
    p.drag = target(FindHandler<IDragHandler>(p.data.hit));
    p.eligibleForClick = p.click.valid();
    pointers_.push_back(p);
    const PointerEventData data = p.data;
    Component* drag = p.drag.component;
    if (down != nullptr) {
        Send<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    }
    // The down handler has just run and may have destroyed the drag component.
    if (drag != nullptr && !p.drag.alive.expired()) {
        Send<IDragHandler>(drag, [&](IDragHandler& h) { h.OnInitializePotentialDrag(data); });
    }
}

void PointerInput::HandleMove(const Queued& e) {
    if (Touch* t = FindTouch(e.id)) {
        // Adds up over the frame: moves of 3 and 4 units give a delta of 7. BeginFrame sets it
        // back to zero.
        t->deltaPosition = t->deltaPosition + (ToCanvas(e.screen) - t->position);
        t->screenPosition = e.screen;
        t->position = ToCanvas(e.screen);
        // A touch that starts and moves in one frame still shows as Began.
        if (t->phase != TouchPhase::Began) {
            t->phase = TouchPhase::Moved;
        }
    }
    Pointer* p = Find(e.id);
    // Without a press there is no record, so a hovering pointer sends nothing.
    if (p == nullptr) {
        return;
    }
    p->data.delta = e.screen - p->data.position;
    p->data.position = e.screen;
    // Without a live drag handler `dragging` stays false, and the press can still click however
    // far it moves.
    if (!p->data.dragging && p->drag.valid()) {
        const Vec2 moved = e.screen - p->data.pressPosition;
        // Measured from the press, not the last move: (6, 8) is 10 pixels and begins a drag, (6,
        // 7) is about 9.2 and does not.
        if (std::hypot(moved.x, moved.y) >= DRAG_THRESHOLD) {
            p->data.dragging = true;
            p->eligibleForClick = false;
            const PointerEventData data = p->data;
            Send<IDragHandler>(p->drag.component, [&](IDragHandler& h) { h.OnBeginDrag(data); });
        }
    }
    // The handler may have ended this pointer (or started another): look it up again.
    p = Find(e.id);
    if (p != nullptr && p->data.dragging && p->drag.valid()) {
        const PointerEventData data = p->data;
        Send<IDragHandler>(p->drag.component, [&](IDragHandler& h) { h.OnDrag(data); });
    }
}

void PointerInput::HandleUp(const Queued& e, bool canceled) {
    if (Touch* t = FindTouch(e.id)) {
        if (!canceled) {
            t->deltaPosition = t->deltaPosition + (ToCanvas(e.screen) - t->position);
            t->screenPosition = e.screen;
            t->position = ToCanvas(e.screen);
        }
        t->phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
    }
    auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const Pointer& p) { return p.id == e.id; });
    if (it == pointers_.end()) {
        return;
    }
    // Taken off the list before any handler runs, so the press is already over for whatever they
    // do.
    Pointer p = std::move(*it);
    pointers_.erase(it);
    // A cancel is queued with a zero position, so the last known one is kept.
    if (!canceled) {
        p.data.delta = e.screen - p.data.position;
        p.data.position = e.screen;
    }
    p.data.hit = canceled ? nullptr : RaycastFrontMost(*world_, p.data.position);
    const PointerEventData data = p.data;
    if (p.up.valid()) {
        Send<IPointerUpHandler>(p.up.component, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    }
    // The release point is searched afresh and must lead to the same click component. Pressing one
    // child of a button and releasing over another still clicks if both searches end at that
    // button.
    if (!canceled && p.eligibleForClick && p.click.valid() &&
        FindHandler<IPointerClickHandler>(data.hit) == p.click.component) {
        Send<IPointerClickHandler>(p.click.component, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    }
    // Comes after up and click, and also runs on a cancel, so a begun drag gets its end while its
    // handler lives.
    if (p.data.dragging && p.drag.valid()) {
        Send<IDragHandler>(p.drag.component, [&](IDragHandler& h) { h.OnEndDrag(data); });
    }
}

}  // namespace folio::Engine

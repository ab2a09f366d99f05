/*
 * Translates SDL events into pointer calls, wheel scrolling and edits of the input field that has
 * the keyboard. Positions are turned from SDL's y-down coordinates into pixels with y up, using
 * the size last given to SetScreen, which must be set before the first event. The focused field is
 * cached as a pointer with a liveness token; `rescan_` marks the cache as doubtful, and the next
 * focusedField call then searches the scenes. In each frame Handle takes the events one by one,
 * and Update follows once to switch SDL's text input on or off with the focus.
 */
#include "platform/sdl/sdl_input.h"

#include <limits>

#include "engine/input_field.h"
#include "engine/pointer_input.h"
#include "engine/raycast.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/scroll_rect.h"
#include "engine/world.h"
#include "platform/sdl/services.h"

namespace folio::Platform {
namespace {

// Code can focus a field without any input; a slow look-around catches that.
constexpr uint32_t FOCUS_POLL_FRAMES = 10;
// Layout units a scroll view moves per wheel notch.
constexpr float WHEEL_STEP = 80;

// Side buttons count as Left.
Engine::PointerButton ButtonOf(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_RIGHT:
            return Engine::PointerButton::Right;
        case SDL_BUTTON_MIDDLE:
            return Engine::PointerButton::Middle;
        default:
            return Engine::PointerButton::Left;
    }
}

}  // namespace

SdlInput::SdlInput(Engine::World& world, Engine::PointerInput& pointers, IClipboard* clipboard)
    : world_(&world), pointers_(&pointers), clipboard_(clipboard) {
    // Desktop SDL starts with text input on; it should follow the focus instead.
    SDL_StopTextInput();
}

void SdlInput::SetScreen(Engine::Vec2 pixels, Engine::Vec2 pixelsPerPoint) {
    screen_ = pixels;
    pixelsPerPoint_ = pixelsPerPoint;
}

// With 2 pixels per point and a screen 1200 pixels high, y = 100 becomes 1200 - 200 = 1000.
Engine::Vec2 SdlInput::FromPoints(float x, float y) const {
    return {x * pixelsPerPoint_.x, screen_.y - y * pixelsPerPoint_.y};
}

// Touch positions run from 0 to 1 over the window, so they need no point ratio: y = 0.25 on 1200
// pixels gives 900.
Engine::Vec2 SdlInput::FromNormalized(float x, float y) const {
    return {x * screen_.x, (1 - y) * screen_.y};
}

// Finds the pointer id of a finger, or hands out a new one when `create` is set. 0 means an
// unknown finger, which is why the numbering wraps to 1.
int SdlInput::FingerPointer(SDL_FingerID finger, bool create) {
    for (const auto& [id, pointer] : fingers_) {
        if (id == finger) {
            return pointer;
        }
    }
    if (!create) {
        return 0;
    }
    const int pointer = nextFingerPointer_++;
    if (nextFingerPointer_ == std::numeric_limits<int>::max()) {
        nextFingerPointer_ = 1;
    }
    fingers_.emplace_back(finger, pointer);
    return pointer;
}

void SdlInput::ReleaseFinger(SDL_FingerID finger) {
    std::erase_if(fingers_, [&](const auto& f) { return f.first == finger; });
}

// Moves the scroll view under the mouse, found by going up from the front-most object hit.
// `mouse_` comes from the last motion event, so motion is recorded even with no button held.
void SdlInput::Scroll(float x, float y) {
    Engine::SceneObject* hit = Engine::RaycastFrontMost(*world_, mouse_);
    Engine::ScrollRect* scroll =
        hit != nullptr ? hit->GetComponentInParent<Engine::ScrollRect>() : nullptr;
    if (scroll == nullptr || scroll->content == nullptr || !scroll->isActiveAndEnabled()) {
        return;
    }
    const Engine::RectTransform& view =
        scroll->viewport != nullptr ? *scroll->viewport : scroll->rectTransform();
    // How far the content can travel: 1000 units in a view of 600 leave 400, so one notch shifts
    // the normalized position by 80 / 400 = 0.2, say from 0.5 to 0.7. Content that fits leaves no
    // room, and the checks below skip it rather than divide by zero.
    const Engine::Vec2 room = scroll->content->rect().size - view.rect().size;
    Engine::Vec2 at = scroll->normalizedPosition();
    // A wheel notch moves the content by a few lines of text; up shows what is above.
    if (scroll->vertical && room.y > 0) {
        at.y = Engine::Clamp01(at.y + y * WHEEL_STEP / room.y);
    }
    if (scroll->horizontal && room.x > 0) {
        at.x = Engine::Clamp01(at.x + x * WHEEL_STEP / room.x);
    }
    scroll->StopMovement();
    scroll->SetNormalizedPosition(at);
}

// Drops presses whose release may never arrive here. With `fingers_` empty, a later motion or
// release of those fingers finds pointer 0 and is ignored.
void SdlInput::CancelAll() {
    if (mouseButton_ != 0) {
        pointers_->PointerCancel(MOUSE_POINTER_ID);
        mouseButton_ = 0;
    }
    for (const auto& [id, pointer] : fingers_) {
        pointers_->PointerCancel(pointer);
    }
    fingers_.clear();
}

bool SdlInput::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL can report touches as mouse events too; those are skipped, as the finger events
            // cover them. The mouse is one pointer, so a second button pressed while one is held
            // is ignored as well.
            if (e.button.which == SDL_TOUCH_MOUSEID || mouseButton_ != 0) {
                return true;
            }
            mouseButton_ = e.button.button;
            EndEditingUnless(
                FromPoints(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            pointers_->PointerDown(
                MOUSE_POINTER_ID,
                FromPoints(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                ButtonOf(e.button.button));
            rescan_ = true;
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) {
                mouse_ = FromPoints(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                if (mouseButton_ != 0) {
                    pointers_->PointerMove(MOUSE_POINTER_ID, mouse_);
                }
            }
            return true;
        case SDL_MOUSEBUTTONUP:
            // Only the button that began the press ends it: a right click during a left drag
            // changes nothing.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == mouseButton_) {
                mouseButton_ = 0;
                pointers_->PointerUp(MOUSE_POINTER_ID, FromPoints(static_cast<float>(e.button.x),
                                                                  static_cast<float>(e.button.y)));
                rescan_ = true;
            }
            return true;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which != SDL_TOUCH_MOUSEID) {
                Scroll(e.wheel.preciseX, e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED
                                             ? -e.wheel.preciseY
                                             : e.wheel.preciseY);
            }
            return true;
        case SDL_FINGERDOWN:
            EndEditingUnless(FromNormalized(e.tfinger.x, e.tfinger.y));
            pointers_->PointerDown(FingerPointer(e.tfinger.fingerId, true),
                                   FromNormalized(e.tfinger.x, e.tfinger.y));
            rescan_ = true;
            return true;
        case SDL_FINGERMOTION:
            if (const int p = FingerPointer(e.tfinger.fingerId, false); p != 0) {
                pointers_->PointerMove(p, FromNormalized(e.tfinger.x, e.tfinger.y));
            }
            return true;
        case SDL_FINGERUP:
            if (const int p = FingerPointer(e.tfinger.fingerId, false); p != 0) {
                pointers_->PointerUp(p, FromNormalized(e.tfinger.x, e.tfinger.y));
                ReleaseFinger(e.tfinger.fingerId);
                rescan_ = true;
            }
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                CancelAll();
            }
            return false;
        case SDL_TEXTINPUT:
            // Code may have focused another field since the last look; typing must reach it.
            rescan_ = true;
            if (Engine::InputField* field = focusedField()) {
                composition_.clear();
                field->InsertText(e.text.text);
                rescan_ = true;
            }
            return true;
        case SDL_TEXTEDITING:
            composition_ = e.edit.text;
            return true;
        case SDL_KEYDOWN:
            return HandleKey(e.key);
        default:
            return false;
    }
}

// True when a field used the key. The focus is looked up afresh first, since code may have moved
// it.
bool SdlInput::HandleKey(const SDL_KeyboardEvent& key) {
    rescan_ = true;
    Engine::InputField* field = focusedField();
    if (field == nullptr) {
        return false;
    }
    const bool ctrl = (key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
    switch (key.keysym.sym) {
        case SDLK_BACKSPACE:
            field->Backspace();
            break;
        case SDLK_DELETE:
            field->Delete();
            break;
        case SDLK_LEFT:
            field->MoveCaret(-1);
            break;
        case SDLK_RIGHT:
            field->MoveCaret(1);
            break;
        case SDLK_HOME:
            // Half the int range reaches past either end of the text, yet leaves room to add a
            // caret position without overflow.
            field->MoveCaret(std::numeric_limits<int>::min() / 2);
            break;
        case SDLK_END:
            field->MoveCaret(std::numeric_limits<int>::max() / 2);
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (field->lineType == Engine::InputField::LineType::SingleLine) {
                field->Submit();
            } else {
                field->InsertText("\n");
            }
            break;
        case SDLK_ESCAPE:
            field->DeactivateInputField();
            break;
        case SDLK_v:
            // A plain v is left alone: the letter arrives on its own as SDL_TEXTINPUT.
            if (!ctrl || clipboard_ == nullptr) {
                return false;
            }
            field->InsertText(clipboard_->GetText());
            break;
        case SDLK_c:
            if (!ctrl || clipboard_ == nullptr) {
                return false;
            }
            clipboard_->SetText(field->text());
            break;
        default:
            return false;
    }
    rescan_ = true;
    return true;
}

// Searches the scenes for focused fields and settles on one. With A known and B focused since, B
// wins and A is deactivated; with no new one, the known field stays. If several are new, the first
// found is taken.
void SdlInput::RefreshFocus() {
    rescan_ = false;
    std::vector<Engine::InputField*> fields;
    for (size_t s = 0; s < world_->sceneCount(); ++s) {
        const Engine::Scene& scene = world_->GetScene(s);
        for (size_t r = 0; r < scene.rootCount(); ++r) {
            scene.GetRoot(r).GetComponentsInChildren(fields, false);
        }
    }
    Engine::InputField* previous = knownFocusedField() != nullptr ? focused_ : nullptr;
    Engine::InputField* next = previous;
    for (Engine::InputField* f : fields) {
        // A field focused since the last look is the newer one.
        if (f->isFocused() && f != previous) {
            next = f;
            break;
        }
    }
    // One field has the keyboard at a time, as on every platform.
    if (previous != nullptr && next != previous) {
        previous->DeactivateInputField();
    }
    focused_ = next;
    focusedAlive_ = next != nullptr ? next->LivenessToken() : std::weak_ptr<const void>();
}

// Ends editing when a press lands outside the field. Hits on its descendants count as inside, a
// press on nothing as outside. `focused_` needs no reset here, because knownFocusedField passes
// over a field that is no longer focused.
void SdlInput::EndEditingUnless(Engine::Vec2 press) {
    Engine::InputField* field = focused_;
    if (knownFocusedField() == nullptr) {
        return;
    }
    const Engine::SceneObject* hit = Engine::RaycastFrontMost(*world_, press);
    if (hit == nullptr ||
        (hit != &field->sceneObject() && !hit->IsDescendantOf(field->sceneObject()))) {
        field->DeactivateInputField();
    }
}

// Answers from the cache without a search, so each draw can ask. The token is tested before
// isFocused, which must not run on a destroyed field.
const Engine::InputField* SdlInput::knownFocusedField() const {
    return focused_ != nullptr && !focusedAlive_.expired() && focused_->isFocused() ? focused_
                                                                                    : nullptr;
}

// Searches when the cache is doubtful, stale or empty, so without a focused field every call walks
// the scenes.
Engine::InputField* SdlInput::focusedField() {
    if (focused_ != nullptr && (focusedAlive_.expired() || !focused_->isFocused())) {
        rescan_ = true;
    }
    if (rescan_ || focused_ == nullptr) {
        RefreshFocus();
    }
    return focused_;
}

void SdlInput::Update() {
    ++updates_;
    if (updates_ % FOCUS_POLL_FRAMES == 0) {
        rescan_ = true;
    }
    // The test in front spares idle frames that walk: with no field cached, the search waits until
    // input or the tenth update sets `rescan_`.
    const bool focused = (rescan_ || focused_ != nullptr) ? focusedField() != nullptr : false;
    if (focused && SDL_IsTextInputActive() == SDL_FALSE) {
        // Input methods place their candidate window next to the field (window points, y down).
        Engine::Vec3 c[4];
        focused_->rectTransform().GetWorldCorners(c);
        // With 2 pixels per point, a screen 1200 high and a field from y = 400 to 500, the area
        // starts at (1200 - 500) / 2 = 350 and is 50 high.
        SDL_Rect area{static_cast<int>(c[0].x / pixelsPerPoint_.x),
                      static_cast<int>((screen_.y - c[1].y) / pixelsPerPoint_.y),
                      static_cast<int>((c[2].x - c[0].x) / pixelsPerPoint_.x),
                      static_cast<int>((c[1].y - c[0].y) / pixelsPerPoint_.y)};
        SDL_SetTextInputRect(&area);
        SDL_StartTextInput();
    } else if (!focused && SDL_IsTextInputActive() == SDL_TRUE) {
        SDL_StopTextInput();
        composition_.clear();
    }
}

}  // namespace folio::Platform

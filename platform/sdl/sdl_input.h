#pragma once
// SDL's input events to the engine. Mouse and touch become pointer presses, moves and releases
// (screen pixels, y up); keyboard text and editing keys go to the focused InputField: Enter
// submits a single-line field (a multi-line one takes a line break), Escape leaves it, Ctrl+C
// and Ctrl+V use the clipboard. While a field has the focus SDL's text input is on, which is
// what shows the on-screen keyboard on phones. One field edits at a time, and a press anywhere
// else ends its editing. The mouse wheel scrolls the scroll view under it.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/math.h"

namespace folio::Engine {
class InputField;
class PointerInput;
class World;
}  // namespace folio::Engine

namespace folio::Platform {

class IClipboard;

class SdlInput {
public:
    static constexpr int MOUSE_POINTER_ID = -1;

    SdlInput(Engine::World& world, Engine::PointerInput& pointers, IClipboard* clipboard = nullptr);

    // The drawable size in pixels and pixels per window point (mouse positions are in points).
    void SetScreen(Engine::Vec2 pixels, Engine::Vec2 pixelsPerPoint = {1, 1});
    // True when the event was input this class handles.
    bool Handle(const SDL_Event& event);
    // Once per frame, after the pointer events were dispatched: finds the field with the
    // focus (it may have changed by a click or by code) and turns SDL's text input on or off.
    void Update();

    Engine::InputField* focusedField();
    // The field found by the last look-around, if it still has the focus (no search).
    const Engine::InputField* knownFocusedField() const;
    // The text an input method is composing (not yet typed into the field).
    const std::string& composition() const { return composition_; }

private:
    Engine::Vec2 FromPoints(float x, float y) const;
    Engine::Vec2 FromNormalized(float x, float y) const;
    int FingerPointer(SDL_FingerID finger, bool create);
    void ReleaseFinger(SDL_FingerID finger);
    void RefreshFocus();
    // A press anywhere but on the focused field ends its editing.
    void EndEditingUnless(Engine::Vec2 press);
    bool HandleKey(const SDL_KeyboardEvent& key);
    void CancelAll();
    // The wheel scrolls the scroll view under the mouse.
    void Scroll(float x, float y);

    Engine::World* world_;
    Engine::PointerInput* pointers_;
    IClipboard* clipboard_;
    Engine::Vec2 screen_{1, 1};
    Engine::Vec2 pixelsPerPoint_{1, 1};
    int mouseButton_ = 0;  // the SDL button held, 0 when none
    Engine::Vec2 mouse_;
    std::vector<std::pair<SDL_FingerID, int>> fingers_;
    int nextFingerPointer_ = 1;
    Engine::InputField* focused_ = nullptr;
    std::weak_ptr<const void> focusedAlive_;
    bool rescan_ = true;
    uint32_t updates_ = 0;
    std::string composition_;
};

}  // namespace folio::Platform

#pragma once
// Typing: writes a text into a label character by character (code points, markup included).

#include <string>

#include "engine/component.h"
#include "engine/routine.h"

namespace folio::Engine {
class Label;
}

namespace folio::UI {

class TextCharactersAnimation : public Engine::Component {
public:
    TextCharactersAnimation() : Component(Engine::Tick::None) {}

    // A routine (start it on a component, or await it) that types `text` into `label` at
    // `charsPerSec` characters per second and ends with the whole text shown. Its first step
    // runs in the frame it starts, with that frame's time. It ends early, leaving the label
    // alone, if the label is destroyed.
    static Engine::Routine Play(Engine::Label& label, std::string text, float charsPerSec);
};

}  // namespace folio::UI

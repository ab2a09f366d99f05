/*
 * Types a text into a label as a coroutine stepping once per frame: summed frame time multiplied
 * by the speed, rounded down, gives the code points shown.
 */
#include "ui/text_characters_animation.h"

#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "engine/label.h"
#include "engine/text_index.h"
#include "engine/world.h"

namespace folio::UI {
Engine::Routine TextCharactersAnimation::Play(Engine::Label& label, std::string text, float charsPerSec) {
    const std::weak_ptr<const void> alive = label.LivenessToken();
    Engine::World& world = label.world();
    const size_t length = folio::text::CodePointCount(text);
    // A non-positive speed would never finish: the text then appears at once.
    const float totalTime = charsPerSec > 0 ? static_cast<float>(length) / charsPerSec : 0.0f;
    float elapsed = 0;
    for (;;) {
        // Checked after every resume, before the label is touched, since it may be destroyed
        // between frames.
        if (alive.expired()) {
            co_return;
        }
        if (!(totalTime > elapsed)) {
            label.SetText(text);
            co_return;
        }
        // Capped at the full duration: 10 code points at 20 per second take 0.5 s, and 0.25 s
        // shows 5.
        elapsed = std::min(elapsed + world.deltaTime(), totalTime);
        const auto shown = static_cast<size_t>(std::floor(elapsed * charsPerSec));
        label.SetText(Engine::CodePointPrefix(text, std::min(shown, length)));
        co_await Engine::NextFrame();
    }
}

}  // namespace folio::UI

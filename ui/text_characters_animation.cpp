#include "ui/text_characters_animation.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/text.h"
#include "engine/label.h"
#include "engine/world.h"

namespace folio::UI {
namespace {

// The first `count` code points of `text`, never cutting one in half.
std::string_view Prefix(std::string_view text, size_t count) {
    size_t at = 0;
    for (size_t i = 0; i < count && at < text.size(); ++i) {
        at += folio::text::DecodeAt(text, at).length;
    }
    return text.substr(0, at);
}

}  // namespace

Engine::Routine TextCharactersAnimation::Play(Engine::Label& label, std::string text, float charsPerSec) {
    const std::weak_ptr<const void> alive = label.LivenessToken();
    Engine::World& world = label.world();
    const size_t length = folio::text::CodePointCount(text);
    // A non-positive speed would never finish: the text then appears at once.
    const float totalTime = charsPerSec > 0 ? static_cast<float>(length) / charsPerSec : 0.0f;
    float elapsed = 0;
    for (;;) {
        if (alive.expired()) {
            co_return;
        }
        if (!(totalTime > elapsed)) {
            label.SetText(text);
            co_return;
        }
        elapsed = std::min(elapsed + world.deltaTime(), totalTime);
        const auto shown = static_cast<size_t>(std::floor(elapsed * charsPerSec));
        label.SetText(Prefix(text, std::min(shown, length)));
        co_await Engine::NextFrame();
    }
}

}  // namespace folio::UI

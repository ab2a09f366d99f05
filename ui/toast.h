#pragma once
// A short one-line notice near the bottom of the screen ("Link copied"): it fades in, stays two
// seconds and fades out. A new text replaces the one shown and starts its time again, fading
// in from wherever the old one's fade had got to. It never takes the pointer.

#include <string>
#include <string_view>

#include "engine/component.h"

namespace folio::Engine {
class CanvasGroup;
class Label;
class SceneObject;
}  // namespace folio::Engine

namespace folio::UI {

class Skin;

class Toast : public Engine::Component {
public:
    static constexpr float FADE_IN_TIME = 0.2f;
    static constexpr float SHOW_TIME = 2.0f;
    static constexpr float FADE_OUT_TIME = 0.3f;

    enum class Phase { Hidden, FadingIn, Showing, FadingOut };

    Toast() : Component(Engine::Tick::Update) {}

    // Set by the builder.
    Engine::CanvasGroup* group = nullptr;
    Engine::Label* text = nullptr;

    void Show(std::string_view message);
    // Gone at once.
    void Clear();

    Phase phase() const { return phase_; }
    const std::string& message() const { return message_; }
    float alpha() const;

protected:
    void Update(float dt) override;

private:
    void Apply();
    Phase phase_ = Phase::Hidden;
    // Seconds into the current phase.
    float time_ = 0;
    // The alpha the current fade-in starts from.
    float fadeFrom_ = 0;
    std::string message_;
};

// Builds the toast under `parent` (a canvas), over everything built before it, hidden.
Toast& BuildToast(Engine::SceneObject& parent, const Skin& skin);

}  // namespace folio::UI

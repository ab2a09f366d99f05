#pragma once
// The panel folio-preview --watch lays over the reader when the chapter's files have problems:
// a title and one "FILE:ROW: message" line each (the first few, then how many more), across
// the top of the screen so the page below stays readable and tappable.
#include <string>
#include <vector>

namespace folio::Engine {
class Label;
class SceneObject;
}  // namespace folio::Engine
namespace folio::UI {
class Skin;
}

namespace folio::Preview {

class ProblemOverlay {
public:
    static constexpr size_t MAX_LINES = 8;

    // Builds the (hidden) panel on `layer`, the reader scene's overlay layer.
    ProblemOverlay(Engine::SceneObject& layer, const UI::Skin& skin);

    // Shows `problems` under `title`; no problems hides the panel.
    void Show(const std::string& title, const std::vector<std::string>& problems);
    bool shown() const;
    const std::string& text() const;

private:
    Engine::SceneObject* root_ = nullptr;
    Engine::Label* title_ = nullptr;
    Engine::Label* body_ = nullptr;
};

}  // namespace folio::Preview

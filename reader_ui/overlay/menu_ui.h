#pragma once
// The small reader menu: a panel that slides in from the left edge with Menu (back to the
// novels), History (the pages read so far) and the Auto switch. The whole menu fades over
// 0.3 s each way while the panel slides; the home button acts once per showing, so a double
// tap does not leave twice.
#include <functional>
#include <memory>

#include "core/event.h"
#include "engine/component.h"
#include "ui/toggle_state.h"

namespace folio::Engine {
class Button;
class Toggle;
}  // namespace folio::Engine

namespace folio::Reader::UI {

class AutoAdvance;
class HistoryWindow;

class MenuUI : public Engine::Component {
public:
    static constexpr float TOGGLE_TIME = 0.3f;

    MenuUI() : Component(Engine::Tick::None) {}

    // Set in the scene; all but the two animated objects may be absent.
    Animation::AnimatedObject* rootAO = nullptr;
    Animation::AnimatedObject* leftAO = nullptr;
    Engine::Button* homeBtn = nullptr;
    Engine::Button* historyBtn = nullptr;
    Engine::Toggle* autoToggle = nullptr;
    HistoryWindow* history = nullptr;
    AutoAdvance* autoAdvance = nullptr;

    std::function<void()> onExit;
    std::unique_ptr<Animation::ToggleState> showToggle;
    std::unique_ptr<Animation::ToggleState> leftToggle;

    // Shown or showing.
    bool isShown() const { return showToggle != nullptr && showToggle->isActive(); }
    void Show(std::function<void()> exitAction);
    void Hide();
    void OnHome();
    void OnHistory();

protected:
    void OnEnable() override;

private:
    // Builds the toggles and listens to the buttons, once the scene has set them.
    void EnsureInited();

    bool exitTaken_ = false;
    EventHandle homeHandle_ = 0;
    EventHandle historyHandle_ = 0;
    EventHandle autoHandle_ = 0;
};

}  // namespace folio::Reader::UI

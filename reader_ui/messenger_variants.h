#pragma once
// The messenger's answer panel: it slides up from the bottom with one button per answer and
// raises the message list's bottom edge with it, fading the decoration out; an answer closes
// it, and the page ends once it has closed. Its buttons take input only once it is fully open
// and while no answer waits for its result.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/routine.h"
#include "reader_ui/reader_ui.h"
#include "ui/player_waits.h"

namespace folio::Engine {
class CanvasGroup;
class LayoutGroup;
class RectTransform;
}  // namespace folio::Engine
namespace folio::UI {
class IResourcesPanel;
}
namespace folio::User {
class IUserResource;
}

namespace folio::Reader::UI {

class DialogueVariant;

class MessengerVariants : public Engine::Component {
public:
    static constexpr float GEM_FLY_TIME = 0.25f;
    using AcceptCallback = std::function<void(int32_t key, ReaderUI::OnUseVariantResult onResult)>;

    MessengerVariants() : Component(Engine::Tick::None) {}

    // Set in the scene.
    Engine::RectTransform* messagesAnchor = nullptr;
    Engine::CanvasGroup* decoGroup = nullptr;
    Engine::CanvasGroup* group = nullptr;
    Engine::RectTransform* variantsAnchor = nullptr;
    Engine::LayoutGroup* variantsGroup = nullptr;
    std::vector<DialogueVariant*> variants;
    float baseHeight = 60;
    float showTime = 1;
    float hideTime = 0.5f;
    // The scene's gems and keys panel, looked up at every Show; none: no gem flies.
    std::function<folio::UI::IResourcesPanel*()> findResourcesPanel;
    // The player's gems, to tell which answers the player can pay for; none: all of them.
    std::function<User::IUserResource*()> findGems;

    bool isActive() const { return isActive_; }
    // The panel is open and its buttons take input.
    bool isUsable() const;
    std::function<void()> onNext;
    AcceptCallback onAccept;
    std::function<void()> onAnimEnd;
    // Fires when the panel has opened (or a refused answer left it usable): it waits.
    std::function<void()> onWaiting;
    // Fires whenever the panel's height (and so the list's bottom edge) moves.
    std::function<void()> onHeightChanged;

    void Show(const std::vector<VariantChoice>& pairs, const SavedVariants& savedVariants, AcceptCallback accept,
              std::function<void()> next);
    void Hide(std::function<void()> animEnd);
    // The answers on show, as a player waiting on the page sees them.
    std::vector<folio::UI::WaitOption> WaitOptions() const;
    float height() const;
    // What the answer column takes: its buttons, their spacing and its padding.
    float ButtonsHeight() const;

private:
    void OnVariantSelect(int32_t key, int32_t index);
    void OnAcceptResult(int32_t index, UseVariantResult result);
    void StartClosing();
    void SetHeight(float value);
    Engine::Routine Opening();
    Engine::Routine Closing();

    bool isActive_ = false;
    int32_t shown_ = 0;
    folio::UI::IResourcesPanel* resourcesPanel_ = nullptr;
    Engine::RoutineHandle animation_;
};

}  // namespace folio::Reader::UI

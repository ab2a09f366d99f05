#pragma once
// The window at the end of a chapter: the chapter's gem gift, then the chapter that follows
// with the way on to it. The gift flies from the button into the gems counter, which keeps its
// old count until the gift lands. The window takes no key itself (the server takes it when the
// next chapter opens); a next chapter that needs a key the player does not hold greys the
// button out until the keys count changes. A chapter paid for before brings no gift: the
// window opens straight at the next chapter, or offers "Continue" back to the menu.
//
// While its button can be pressed the window posts a "chapter_end" screen wait whose first
// control is that button; the wait names the next chapter when there is one.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/event.h"
#include "engine/routine.h"
#include "server/novel_request.h"
#include "ui/window_base.h"

namespace folio::Engine {
class Button;
class Label;
class SceneObject;
}  // namespace folio::Engine
namespace folio::UI {
class IResourcesPanel;
class PlayerWaits;
}  // namespace folio::UI
namespace folio::User {
class UserStorage;
}

namespace folio::Reader::UI {


class EndOfChapterWindow : public folio::UI::InteractableWindowBase {
public:
    static constexpr const char* SCREEN = "chapter_end";
    static constexpr float INFO_FADE_TIME = 0.25f;
    static constexpr float FLY_TIME = 0.25f;

    // Set in the scene.
    Engine::Label* titleText = nullptr;
    Engine::Label* chapterText = nullptr;
    Engine::Label* infoText = nullptr;
    Engine::Label* continueText = nullptr;
    Engine::SceneObject* continueKey = nullptr;
    Engine::Button* continueBtn = nullptr;
    Animation::AnimatedObject* infoPanelAO = nullptr;
    // Given before Show (the chapter controller's); both may be absent.
    User::UserStorage* user = nullptr;
    folio::UI::IResourcesPanel* resourcesPanel = nullptr;
    folio::UI::PlayerWaits* waits = nullptr;
    // Shown beside the window (the reader menu); the wait comes up once it stands still too.
    const Animation::AnimatedObject* shownWith = nullptr;

    std::function<void()> onContinue;
    bool giftReceived() const { return giftReceived_; }
    const std::optional<Server::NovelInfo>& nextInfo() const { return nextInfo_; }
    // Showing the next chapter, which needs a key the reader does not have: the button does nothing.
    bool keyMissing() const { return isActive() && NeedsKey() && !HasKey(); }
    std::unique_ptr<Animation::ToggleState> infoToggle;

    void Show(const std::optional<std::string>& completedName, int32_t completedChapter,
              int32_t completeReward, std::optional<Server::NovelInfo> nextInfo,
              std::function<void()> onContinue);
    void Hide(bool forceHide) override;
    using WindowBase::Hide;
    // The button.
    void Continue();
    void SetInteractable(bool value) override;
    void OnShow() override;

protected:
    void OnInitAnimations() override;
    void OnDisable() override;

private:
    void ListenToButton();
    void OnGiftReceived();
    void ShowContinue();
    void OnContinue();
    bool NeedsKey() const;
    bool HasKey() const;
    // The button greys out while a needed key is missing; the wait follows the button.
    void UpdateButton();
    void PostWait();
    Engine::Routine UpdateWhenStill();
    void WithdrawWait();
    // Gives back what Show took: the counters' state, a preview still set, the keys listener.
    void Release();

    bool giftReceived_ = false;
    std::optional<Server::NovelInfo> nextInfo_;
    // Between Show and the hide (or the disabling) that gives everything back.
    bool shown_ = false;
    bool statePushed_ = false;
    // The information panel is fading from the gift to the next chapter.
    bool infoSwitching_ = false;
    bool previewSet_ = false;
    User::UserStorage* keysUser_ = nullptr;
    EventHandle keysHandle_ = 0;
    EventHandle clickHandle_ = 0;
    Engine::RoutineHandle stillRoutine_;
};

}  // namespace folio::Reader::UI

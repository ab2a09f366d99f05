#pragma once
// The messenger view ("messenger"): pages as a chat on a phone. Every dialogue page adds a
// bubble at the bottom of a scrolling list (left-hand bubbles for "DL", right-hand ones for
// "DR"), scrolled into view, and waits for a tap once the bubble has appeared; a page with
// answers shows no bubble and opens the answer panel instead, which raises the list's bottom
// edge. At most `messagesCacheSize` bubbles exist: the oldest is reused at the bottom. Hiding
// the view fades it out and destroys its bubbles.
//
// A tap or an answer that comes before the coordinator has set its next-page step (the page's
// background still plays) is kept and delivered when the background has played.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/pointer_events.h"
#include "reader_ui/tap_to_continue.h"
#include "reader_ui/view_behaviour.h"
#include "story/record.h"

namespace folio::Animation {
class AnimatedObject;
class ToggleState;
}  // namespace folio::Animation
namespace folio::Engine {
class ObjectTemplate;
class RectTransform;
class SceneObject;
class ScrollRect;
}  // namespace folio::Engine

namespace folio::Reader::UI {

class MessageElement;
class MessengerVariants;
class PromptUI;

class MessengerView : public ViewBehaviour, public Engine::IPointerClickHandler, public ITapToContinue {
public:
    static constexpr std::string_view KEY = "messenger";
    static constexpr float SHOW_TIME = 0.25f;
    // Room between two bubbles and above the first one.
    float messageSpacing = 16;

    MessengerView();
    ~MessengerView() override;

    // Set in the scene.
    PromptUI* prompt = nullptr;
    int32_t messagesCacheSize = 20;
    std::shared_ptr<const Engine::ObjectTemplate> messageTemplate;
    Engine::SceneObject* messagesAnchor = nullptr;
    Engine::ScrollRect* scroll = nullptr;
    Animation::AnimatedObject* rootAO = nullptr;
    MessengerVariants* variantsView = nullptr;
    // What a tap hits (the wait's control); the view's own rectangle when unset.
    Engine::RectTransform* tapArea = nullptr;

    std::string_view viewKey() const override { return KEY; }
    void Init(ReaderUI& ui, const SavedVariants& savedVariants) override;
    void SetActive(bool isActive) override;
    void PreparePage(const Page& page, std::vector<Engine::Routine>& prepareRoutines) override;
    void OnStateUpdated(ShowState state) override;
    void OnPointerClick(const Engine::PointerEventData& e) override;

    bool isWaiting() const override { return waitMessageRead_ && messageShowed_; }
    std::string_view shownText() const override { return shownText_; }
    void Continue() override;

    const Page* page() const { return page_; }
    int32_t msgIndex() const { return msgIndex_; }
    bool waitMessageRead() const { return waitMessageRead_; }
    bool messageShowed() const { return messageShowed_; }
    // The bubbles that exist, in list order (top to bottom).
    std::vector<MessageElement*> Bubbles() const;
    // Places the bubbles top to bottom and sizes the list to them (done when they change).
    void LayoutMessages();
    // Puts the message in the next bubble of the ring, at the bottom of the list; `label`
    // empty: no name row.
    void AddNextMessage(const std::string& msg, const std::string& label, bool isLeft);

private:
    void ShowNext();
    void OnHide();
    void PostTapWait();
    void PostAnswerWait();
    void ScrollToNewest();

    const Page* page_ = nullptr;
    std::vector<MessageElement*> messagesCache_;
    int32_t msgIndex_ = 0;
    bool waitMessageRead_ = false;
    bool messageShowed_ = false;
    // The player finished the page before its next-page step was set.
    bool pendingNext_ = false;
    std::unique_ptr<Animation::ToggleState> showToggle_;
    std::vector<VariantChoice> cachedVariants_;
    std::string shownText_;
    bool hooked_ = false;
};

}  // namespace folio::Reader::UI

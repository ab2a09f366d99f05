/*
 * Shows each page as a bubble or as an answer panel and reports when the player has finished it.
 * PreparePage stores the page and OnStateUpdated puts it on screen; a tap, or the answer panel
 * once closed, then leads to ShowNext. A tap counts only while waitMessageRead_ and messageShowed_
 * are both set: the first says a message page is open, the second that its bubble has finished
 * appearing.
 */
#include "reader_ui/messenger_view.h"

#include "core/text.h"
#include "engine/object_template.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/scroll_rect.h"
#include "reader_ui/message_element.h"
#include "reader_ui/messenger_variants.h"
#include "reader_ui/prompt_ui.h"
#include "reader_ui/reader_ui.h"
#include "story/narrative.h"
#include "story/table_error.h"
#include "ui/animated_object.h"
#include "ui/animation_modifiers.h"
#include "ui/toggle_state.h"

namespace folio::Reader::UI {
namespace {

std::string_view Text(const OptionalText& text) { return text.value_or(std::string_view()); }

}  // namespace

// Both are defined here because showToggle_ owns a type the header only declares, and deleting it
// needs the full definition.
MessengerView::MessengerView() = default;
MessengerView::~MessengerView() = default;

void MessengerView::Init(ReaderUI& ui, const SavedVariants& savedVariants) {
    ViewBehaviour::Init(ui, savedVariants);
    if (hooked_) {
        return;
    }
    hooked_ = true;
    if (rootAO != nullptr) {
        using Animation::Modifiers::DisplayState;
        showToggle_ = std::make_unique<Animation::ToggleState>(
            *rootAO, SHOW_TIME, Animation::ModifierList{std::make_shared<DisplayState>(true)}, SHOW_TIME,
            Animation::ModifierList{std::make_shared<DisplayState>(false)});
    }
    if (variantsView != nullptr) {
        variantsView->onWaiting = [this] { PostAnswerWait(); };
        variantsView->onHeightChanged = [this] { ScrollToNewest(); };
    }
}

void MessengerView::SetActive(bool isActive) {
    if (isActive) {
        allProcessesEnd_ = true;
        // The ring has at least one slot, since AddNextMessage takes a remainder by its size; a
        // messagesCacheSize of 0 gives a ring of 1.
        messagesCache_.assign(static_cast<size_t>(std::max(messagesCacheSize, 1)), nullptr);
        sceneObject().SetActive(true);
        if (showToggle_ != nullptr) {
            showToggle_->SetActive(true);
        }
        return;
    }
    // A tap during the fade finds waitMessageRead_ off and does nothing, and a kept finish is
    // dropped.
    allProcessesEnd_ = false;
    waitMessageRead_ = false;
    pendingNext_ = false;
    if (prompt != nullptr && prompt->isActive()) {
        prompt->Hide(false);
    }
    if (variantsView != nullptr && variantsView->isActive()) {
        // Leaving with the panel open closes it without ending the page.
        variantsView->Hide(nullptr);
    }
    if (showToggle_ == nullptr || !sceneObject().activeInHierarchy()) {
        OnHide();
        return;
    }
    std::weak_ptr<const void> alive = LivenessToken();
    showToggle_->SetActive(false, [this, alive] {
        if (!alive.expired()) {
            OnHide();
        }
    });
}

void MessengerView::OnHide() {
    for (MessageElement*& bubble : messagesCache_) {
        if (bubble != nullptr) {
            bubble->sceneObject().Destroy();
            bubble = nullptr;
        }
    }
    sceneObject().SetActive(false);
    OnProcessesEnd();
}

void MessengerView::PreparePage(const Page& page, std::vector<Engine::Routine>& /*prepareRoutines*/) {
    // Only the address is kept, so the page must stay alive while the view uses it. A finish left
    // from the previous page must not end this one.
    page_ = &page;
    pendingNext_ = false;
}

void MessengerView::OnStateUpdated(ShowState state) {
    if (state == ShowState::BackgroundPlayed) {
        // The player finished the page while its background still played.
        if (pendingNext_) {
            // Cleared before the call, because ShowNext sets it again if the next-page step is
            // still unset.
            pendingNext_ = false;
            ShowNext();
        }
        return;
    }
    if (page_ == nullptr) {
        return;
    }
    const Page& page = *page_;
    const std::string_view type = page.type;
    if (type != Narrative::PAGE_DIALOGUE_LEFT && type != Narrative::PAGE_DIALOGUE_RIGHT) {
        LogTableError("Unknown window type `" + std::string(type) + "` on page " + text::IntToString(page.id));
        ShowNext();
        return;
    }
    // Cleared for every page, or one without answers would open the panel with those of an earlier
    // page.
    cachedVariants_.clear();
    if (page.variants) {
        readerUI_->FilterVariants(page, cachedVariants_);
    }
    // A page whose answers all fail their conditions is read as a message, not as an empty
    // panel that offers no way on.
    if (!cachedVariants_.empty() && variantsView != nullptr) {
        shownText_.clear();
        variantsView->Show(
            cachedVariants_, *savedVariants_,
            [this](int32_t key, ReaderUI::OnUseVariantResult onResult) {
                readerUI_->AcceptVariant(key, std::move(onResult));
            },
            [this] { ShowNext(); });
    } else {
        // Set before the bubble is added: if none can be made, AddNextMessage posts the tap wait
        // itself, and isWaiting must already hold by then.
        waitMessageRead_ = true;
        AddNextMessage(std::string(Text(page.text)), std::string(Text(page.title)),
                       type == Narrative::PAGE_DIALOGUE_LEFT);
    }
    if (!Text(page.prompt).empty() && prompt != nullptr) {
        prompt->Show(std::string(Text(page.prompt)));
    }
}

void MessengerView::AddNextMessage(const std::string& msg, const std::string& label, bool isLeft) {
    if (msg.empty()) {
        LogTableError("Message text cannot be empty");
    }
    if (messagesCache_.empty()) {
        messagesCache_.assign(static_cast<size_t>(std::max(messagesCacheSize, 1)), nullptr);
    }
    // The oldest bubble's slot comes up for reuse: with 3 slots, messages 1 to 3 create bubbles,
    // and message 4 takes over message 1's and moves it to the bottom. The remainder also covers
    // an index left from a larger ring.
    MessageElement*& slot = messagesCache_[static_cast<size_t>(msgIndex_) % messagesCache_.size()];
    if (slot != nullptr) {
        slot->sceneObject().SetAsLastSibling();
    } else if (messageTemplate != nullptr && messagesAnchor != nullptr) {
        Engine::SceneObject& made = messageTemplate->Instantiate(*messagesAnchor);
        made.SetActive(true);
        slot = made.GetComponent<MessageElement>();
    }
    messageShowed_ = false;
    msgIndex_ = (msgIndex_ + 1) % static_cast<int32_t>(messagesCache_.size());
    shownText_ = readerUI_->ReplaceAliases(msg);
    std::optional<std::string> name;
    if (!label.empty()) {
        name = readerUI_->ReplaceAliases(label);
    }
    // No bubble could be made; the message counts as shown, so a tap still leads on.
    if (slot == nullptr) {
        messageShowed_ = true;
        PostTapWait();
        return;
    }
    std::weak_ptr<const void> alive = LivenessToken();
    slot->Init(shownText_, name, isLeft, [this, alive] {
        if (!alive.expired() && !messageShowed_) {
            messageShowed_ = true;
            PostTapWait();
        }
    });
    // The layout reads the bubble's height, so it follows Init; the scroll comes last because the
    // layout changes the list's height.
    LayoutMessages();
    ScrollToNewest();
}

// Read from the scene because the ring's order differs once a slot is reused: messages 4, 2, 3 in
// the ring stand as 2, 3, 4 in the list.
std::vector<MessageElement*> MessengerView::Bubbles() const {
    std::vector<MessageElement*> list;
    if (messagesAnchor == nullptr) {
        return list;
    }
    for (size_t i = 0; i < messagesAnchor->childCount(); ++i) {
        if (auto* bubble = messagesAnchor->GetChild(i).GetComponent<MessageElement>()) {
            list.push_back(bubble);
        }
    }
    return list;
}

void MessengerView::LayoutMessages() {
    if (messagesAnchor == nullptr) {
        return;
    }
    // A later child is lower; every bubble spans the list's width and keeps its own height.
    float top = messageSpacing;
    for (size_t i = 0; i < messagesAnchor->childCount(); ++i) {
        Engine::SceneObject& child = messagesAnchor->GetChild(i);
        if (!child.activeSelf()) {
            continue;
        }
        Engine::RectTransform& rt = child.rectTransform();
        const float height = rt.sizeDelta().y;
        rt.SetAnchors({0, 1}, {1, 1});
        // With spacing 16, pivot 0.5 and bubbles 40 and 60 high, the first sits at -(16 + 20) =
        // -36 and top becomes 72; the second sits at -(72 + 30) = -102, and the list ends up 148
        // high.
        rt.SetAnchoredPosition({0, -(top + height * (1 - rt.pivot().y))});
        top += height + messageSpacing;
    }
    messagesAnchor->rectTransform().SetSizeWithCurrentAnchors(1, top);
}

void MessengerView::ScrollToNewest() {
    if (scroll != nullptr) {
        scroll->StopMovement();
        scroll->SetNormalizedPosition({0, 0});
    }
}

void MessengerView::OnPointerClick(const Engine::PointerEventData& /*e*/) {
    if (waitMessageRead_ && messageShowed_) {
        // Both flags are cleared before ShowNext: a second tap cannot end the page twice, and
        // flags set for a following page are not wiped.
        waitMessageRead_ = false;
        messageShowed_ = false;
        ShowNext();
    }
}

void MessengerView::Continue() { OnPointerClick({}); }

void MessengerView::ShowNext() {
    // The old wait goes first, as OnPageReaded may bring up a page that posts its own.
    readerUI_->ClearWait();
    if (prompt != nullptr && prompt->isActive()) {
        prompt->Hide(false);
    }
    if (!onPageReaded) {
        pendingNext_ = true;
        return;
    }
    OnPageReaded();
}

void MessengerView::PostTapWait() {
    if (page_ == nullptr || readerUI_ == nullptr) {
        return;
    }
    PlayerWait wait;
    wait.kind = PlayerWait::TAP;
    wait.page = page_->id;
    wait.type = std::string(page_->type);
    wait.view = std::string(KEY);
    wait.text = shownText_;
    wait.controls.push_back(tapArea != nullptr ? tapArea : &rectTransform());
    readerUI_->PostWait(std::move(wait));
}

// Runs when the panel has opened and again after a refused answer, so the options are rebuilt with
// the gems the player has by then. The text comes from the page, since shownText_ is empty while
// the panel stands in for a bubble.
void MessengerView::PostAnswerWait() {
    if (page_ == nullptr || readerUI_ == nullptr || variantsView == nullptr || !variantsView->isActive()) {
        return;
    }
    PlayerWait wait;
    wait.kind = PlayerWait::CHOOSE;
    wait.page = page_->id;
    wait.type = std::string(page_->type);
    wait.view = std::string(KEY);
    wait.text = readerUI_->ReplaceAliases(Text(page_->text));
    wait.options = variantsView->WaitOptions();
    readerUI_->PostWait(std::move(wait));
}

}  // namespace folio::Reader::UI

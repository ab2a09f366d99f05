/*
 * Lays out one chat bubble on the left or right side and plays its appearing animation. Init sets
 * the content, starts the animation and then sizes the bubble to its text, in an order where later
 * measurements depend on the width set before them. OnAnimationEnd switches the animator off and
 * calls the callback that Init stored.
 */
#include "reader_ui/message_element.h"

#include <algorithm>

#include "engine/animator.h"
#include "engine/label.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"

namespace folio::Reader::UI {

void MessageElement::Init(const std::string& msg, const std::optional<std::string>& labelText, bool left,
                          std::function<void()> animEnd) {
    isLeft_ = left;
    onAnimEnd = std::move(animEnd);
    if (text != nullptr) {
        text->SetText(msg);
    }
    if (leftObj != nullptr) {
        leftObj->SetActive(left);
    }
    if (rightObj != nullptr) {
        rightObj->SetActive(!left);
    }
    if (animator != nullptr) {
        // OnAnimationEnd switches the animator off, so a reused element must enable it again
        // before setting the trigger.
        animator->SetEnabled(true);
        animator->SetTrigger(ADDED);
    }
    const bool named = labelText.has_value() && !labelText->empty();
    if (labelObj != nullptr) {
        labelObj->SetActive(named);
    }
    if (named && label != nullptr) {
        label->SetText(*labelText);
    }

    Engine::RectTransform& own = rectTransform();
    own.SetPivot({left ? 0.0f : 1.0f, own.pivot().y});
    if (bgRect == nullptr || text == nullptr) {
        return;
    }
    if (left) {
        bgRect->SetAnchors({0, 0}, {0, 1});
        bgRect->SetPivot({0, 0});
        bgRect->SetAnchoredPosition({speakerPadding, 0});
    } else {
        bgRect->SetAnchors({1, 0}, {1, 1});
        bgRect->SetPivot({1, 0});
        bgRect->SetAnchoredPosition({-speakerPadding, 0});
    }
    bgRect->SetSizeDelta({bgRect->sizeDelta().x, 0});

    float labelWidth = 0;
    if (named && label != nullptr) {
        labelWidth = label->preferredWidth();
    }
    const float ownWidth = own.rect().size.x;
    const Engine::Padding margins = text->margins();
    // The first width lets the text wrap as it would in the widest bubble.
    const float first =
        std::max(labelWidth, std::min(text->preferredWidth(), ownWidth - (speakerPadding + oppositePadding)));
    bgRect->SetSizeWithCurrentAnchors(0, first);
    // Then the bubble shrinks to its widest line, with room for the rounded corners.
    const float widest = text->textInfo().width + margins.left + margins.right;
    const float tight = std::min(widest, text->preferredWidth());
    // For an own width of 600 and paddings of 20 and 80, a text 900 wide first gets 500; if its
    // widest line then takes 480 with margins, a font size of 24 makes the bubble 504 wide. A
    // label wider than that line replaces it in the sum.
    bgRect->SetSizeWithCurrentAnchors(0, std::max(labelWidth, tight) + text->fontSize());

    Engine::RectTransform& textRect = text->rectTransform();
    textRect.SetOffsetMax({textRect.offsetMax().x, named ? -labelHeight : 0});
    // Read after the final width, since wrapping sets the height: 60 of text and a label of 30
    // give 90.
    own.SetSizeWithCurrentAnchors(1, text->preferredHeight() + (named ? labelHeight : 0));

    if (named && label != nullptr) {
        label->alignment = left ? Engine::TextAnchor::MiddleLeft : Engine::TextAnchor::MiddleRight;
    }
    const bool oneLine = text->lineCount() < 2;
    // Only a one-line message on the right is aligned right; longer ones read from the left on
    // both sides.
    text->alignment = left || !oneLine ? Engine::TextAnchor::MiddleLeft : Engine::TextAnchor::MiddleRight;
}

void MessageElement::OnAnimationEnd(const Engine::AnimatorStateInfo& stateInfo) {
    // ADDED names both the trigger and the state; the ends of other states are ignored.
    if (!stateInfo.IsName(ADDED)) {
        return;
    }
    // A bubble at rest has nothing to animate: a long chat does not pay for its old bubbles.
    if (animator != nullptr) {
        animator->SetEnabled(false);
    }
    if (onAnimEnd) {
        onAnimEnd();
    }
}

}  // namespace folio::Reader::UI

/*
 * Opens and closes the answer panel by changing its height a little each frame. Show fills the
 * buttons and starts Opening, which switches input on at the end. A click goes through
 * OnVariantSelect to the accept callback, and OnAcceptResult then frees the buttons for another
 * try or closes the panel. Hide and an accepted answer both leave their follow-up in onAnimEnd and
 * go through StartClosing. Opening and Closing share animation_, so starting one stops the other.
 */
#include "reader_ui/messenger_variants.h"

#include <algorithm>

#include "engine/canvas_group.h"
#include "engine/layout_group.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "reader_ui/dialogue_variant.h"
#include "story/table_error.h"
#include "ui/animation_modifier.h"
#include "ui/resource_counters.h"
#include "user/resource.h"

namespace folio::Reader::UI {
namespace {

// The step must not be negative. The result stops at the target: from 0.9 towards 1 by 0.2 gives
// 1, not 1.1.
float MoveTowards(float from, float to, float step) {
    return from < to ? std::min(from + step, to) : std::max(from - step, to);
}

}  // namespace

float MessengerVariants::height() const {
    return variantsAnchor != nullptr ? variantsAnchor->sizeDelta().y : 0;
}

float MessengerVariants::ButtonsHeight() const {
    if (variantsGroup == nullptr) {
        return 0;
    }
    // The buttons keep the heights their texts gave them, so the column is as tall as they are.
    const Engine::SceneObject& column = variantsGroup->sceneObject();
    float total = variantsGroup->padding.top + variantsGroup->padding.bottom;
    int count = 0;
    for (size_t i = 0; i < column.childCount(); ++i) {
        const Engine::SceneObject& child = column.GetChild(i);
        if (child.activeSelf()) {
            total += child.rectTransform().size().y;
            ++count;
        }
    }
    // There is one gap fewer than there are buttons, and none for an empty column. Three buttons
    // of 50 with spacing 10 and padding 5 + 5 need 10 + 150 + 20 = 180.
    return total + variantsGroup->spacing() * static_cast<float>(std::max(count - 1, 0));
}

bool MessengerVariants::isUsable() const {
    return isActive_ && group != nullptr && group->interactable() && !animation_.isRunning();
}

void MessengerVariants::SetHeight(float value) {
    if (variantsAnchor != nullptr) {
        variantsAnchor->SetSizeWithCurrentAnchors(1, value);
    }
    // The list keeps its top where it is and stands on the panel.
    if (messagesAnchor != nullptr) {
        messagesAnchor->SetOffsetMin({messagesAnchor->offsetMin().x, value});
    }
    if (onHeightChanged) {
        onHeightChanged();
    }
}

void MessengerVariants::Show(const std::vector<VariantChoice>& pairs, const SavedVariants& savedVariants, AcceptCallback accept,
                             std::function<void()> next) {
    resourcesPanel_ = findResourcesPanel ? findResourcesPanel() : nullptr;
    onNext = std::move(next);
    onAccept = std::move(accept);
    isActive_ = true;
    shown_ = 0;
    // Answers beyond the number of buttons in the scene are dropped; shown_ counts those that got
    // one.
    for (size_t i = 0; i < pairs.size() && i < variants.size(); ++i) {
        const auto& [key, variant] = pairs[i];
        const std::string text(variant->text.value_or(std::string_view()));
        if (text.empty()) {
            LogTableError("Variant text cannot be empty");
        }
        const bool bought = variant->priceKey && savedVariants.contains(*variant->priceKey);
        variants[i]->Show(text, variant->price, bought, key, static_cast<int32_t>(i),
                          [this](int32_t k, int32_t index) { OnVariantSelect(k, index); });
        ++shown_;
    }
    // A closing still under way is stopped first, or two routines would pull the height in
    // opposite directions.
    StopRoutine(animation_);
    animation_ = StartRoutine(Opening());
}

Engine::Routine MessengerVariants::Opening() {
    if (group != nullptr) {
        group->SetInteractable(false);
    }
    // The layout is applied before ButtonsHeight measures the column.
    if (variantsGroup != nullptr) {
        variantsGroup->Apply();
    }
    const float target = ButtonsHeight() + baseHeight;
    // This speed would cover the whole target in showTime, so starting from baseHeight takes less:
    // buttons of 180 and a base of 60 make a target of 240, and at 240 a second the remaining 180
    // take 0.75 s.
    const float speed = target / showTime;
    const float alphaStep = (1 / showTime) * speed;
    for (;;) {
        const float current = height();
        if (Animation::ApproximatelyEqual(current, target)) {
            break;
        }
        const float dt = co_await Engine::NextFrame();
        SetHeight(MoveTowards(height(), target, speed * dt));
        // A fixed amount a frame, as the panel has always faded its decoration.
        if (decoGroup != nullptr) {
            decoGroup->SetAlpha(MoveTowards(decoGroup->alpha(), 0, alphaStep));
        }
    }
    if (group != nullptr) {
        group->SetInteractable(true);
    }
    if (onWaiting) {
        onWaiting();
    }
}

void MessengerVariants::Hide(std::function<void()> animEnd) {
    isActive_ = false;
    onAnimEnd = std::move(animEnd);
    StartClosing();
}

void MessengerVariants::StartClosing() {
    StopRoutine(animation_);
    if (isActiveAndEnabled()) {
        animation_ = StartRoutine(Closing());
        return;
    }
    // Switched off meanwhile: closed at once.
    SetHeight(baseHeight);
    for (DialogueVariant* variant : variants) {
        variant->Hide();
    }
    // The callback is taken out before it is called, so it runs once and may itself set a new one.
    if (auto end = std::exchange(onAnimEnd, nullptr)) {
        end();
    }
}

Engine::Routine MessengerVariants::Closing() {
    if (group != nullptr) {
        group->SetInteractable(false);
    }
    // The full height would be covered in hideTime: 240 in 0.5 s is 480 a second, so coming down
    // to a base of 60 takes 0.375 s.
    const float speed = height() / hideTime;
    const float alphaStep = (1 / showTime) * speed;
    while (height() > baseHeight) {
        const float dt = co_await Engine::NextFrame();
        SetHeight(std::max(baseHeight, height() - speed * dt));
        if (decoGroup != nullptr) {
            decoGroup->SetAlpha(MoveTowards(decoGroup->alpha(), 1, alphaStep));
        }
    }
    // The buttons are hidden before the callback runs, as it may lead to the next Show and its new
    // buttons.
    for (DialogueVariant* variant : variants) {
        variant->Hide();
    }
    if (auto end = std::exchange(onAnimEnd, nullptr)) {
        end();
    }
}

void MessengerVariants::OnVariantSelect(int32_t key, int32_t index) {
    if (!isUsable() || !onAccept) {
        return;
    }
    // Blocks a second click until the result arrives.
    if (group != nullptr) {
        group->SetInteractable(false);
    }
    // The result may come after this object is gone, so the token is checked before `this` is
    // used.
    onAccept(key, [this, index, alive = LivenessToken()](UseVariantResult result) {
        if (!alive.expired()) {
            OnAcceptResult(index, result);
        }
    });
}

void MessengerVariants::OnAcceptResult(int32_t index, UseVariantResult result) {
    if (group != nullptr) {
        group->SetInteractable(true);
    }
    if (!HasFlag(result, UseVariantResult::Success)) {
        // Not enough gems, or the purchase failed: the buttons are usable again.
        if (onWaiting) {
            onWaiting();
        }
        return;
    }
    // A success without Paid, without a resources panel or with an index that has no button closes
    // the panel at once, with no flight.
    const bool fly = HasFlag(result, UseVariantResult::Paid) && resourcesPanel_ != nullptr && index >= 0 &&
                     static_cast<size_t>(index) < variants.size();
    if (!fly) {
        isActive_ = false;
        onAnimEnd = onNext;
        StartClosing();
        return;
    }
    // Input stays off while the gem flies; the closing starts when the flight ends.
    if (group != nullptr) {
        group->SetInteractable(false);
    }
    resourcesPanel_->gemsIcon().CreateFlyParticle(
        variants[static_cast<size_t>(index)]->rectTransform(), true, GEM_FLY_TIME, [this, alive = LivenessToken()] {
            if (alive.expired()) {
                return;
            }
            if (group != nullptr) {
                group->SetInteractable(true);
            }
            isActive_ = false;
            onAnimEnd = onNext;
            StartClosing();
        });
}

std::vector<folio::UI::WaitOption> MessengerVariants::WaitOptions() const {
    // Only the first shown_ buttons were filled by the latest Show.
    return DialogueVariant::WaitOptions(variants, shown_, findGems ? findGems() : nullptr);
}

}  // namespace folio::Reader::UI

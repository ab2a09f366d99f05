/*
 * Shows one resource as a counter and plays its showing, hiding and flying copies. SetResource
 * subscribes to the resource, and its events end in UpdateState, which writes the count and
 * decides whether the countdown runs; while it runs, Update calls UpdateTimer about once a second.
 * Visibility is a separate path: ChangeState and PopState keep a stack and go through Apply, which
 * drives the show toggle. The preview flag stops UpdateState at its first line, so switching it
 * off has to read the count again.
 */
#include "menu/resource_icon.h"

#include <algorithm>
#include <cstdio>

#include "engine/label.h"
#include "engine/object_template.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "loading/pool.h"
#include "menu/countdown_text.h"
#include "menu/fly_particle.h"
#include "ui/animated_object.h"
#include "ui/animation_modifiers.h"
#include "ui/toggle_state.h"

namespace folio::Menu::UI {

namespace Mods = Animation::Modifiers;

ResourceIcon::ResourceIcon() = default;

ResourceIcon::~ResourceIcon() = default;

void ResourceIcon::OnDestroy() { Unbind(); }

// Handle 0 stands for no subscription, so a second call does nothing. The resource is kept as a
// raw pointer and is called here, so it must still exist when the icon is rebound or destroyed.
void ResourceIcon::Unbind() {
    if (resource_ != nullptr && countHandle_ != 0) {
        resource_->onCountChanged().Remove(countHandle_);
    }
    if (infinite_ != nullptr && infinityHandle_ != 0) {
        infinite_->onInfinityChanged().Remove(infinityHandle_);
    }
    countHandle_ = 0;
    infinityHandle_ = 0;
    resource_ = nullptr;
    recoverable_ = nullptr;
    infinite_ = nullptr;
}

void ResourceIcon::SetResource(User::IUserResource& resource) {
    // Bound again at every enabling: one subscription per resource, never one more.
    Unbind();
    resource_ = &resource;
    // Both casts give null when the resource lacks that ability; later code reads null as "does
    // not recover" or "cannot be unlimited".
    recoverable_ = dynamic_cast<User::IRecoverableResource*>(&resource);
    infinite_ = dynamic_cast<User::IInfiniteResource*>(&resource);
    countHandle_ = resource.onCountChanged().Add([this](int32_t count) { UpdateState(count); });
    if (infinite_ != nullptr) {
        infinityHandle_ = infinite_->onInfinityChanged().Add([this] {
            if (!preview_ && resource_ != nullptr) {
                UpdateState(resource_->count());
            }
        });
    }
    UpdateState(resource.count());
}

// Each toggle is built once, on first need, because the animated objects and offsets are filled in
// after construction. Callers run this before changing their flag, so ForceSetActive sets the old
// state and the following SetActive has a change to play.
void ResourceIcon::InitToggles() {
    if (!showToggle_ && rootAO != nullptr) {
        showToggle_ = std::make_unique<Animation::ToggleState>(
            *rootAO, SHOW_TIME,
            Animation::ModifierList{std::make_shared<Mods::DisplayState>(true),
                                    std::make_shared<Mods::RTPosition>(rootHideOffset.x, rootHideOffset.y,
                                                                       rootShowOffset.x, rootShowOffset.y)},
            SHOW_TIME,
            Animation::ModifierList{std::make_shared<Mods::DisplayState>(false),
                                    std::make_shared<Mods::RTPosition>(rootShowOffset.x, rootShowOffset.y,
                                                                       rootHideOffset.x, rootHideOffset.y)});
        showToggle_->ForceSetActive(isShowed_);
    }
    if (!timerToggle_ && timerAO != nullptr) {
        timerToggle_ = std::make_unique<Animation::ToggleState>(
            *timerAO, TIMER_TIME,
            Animation::ModifierList{std::make_shared<Mods::DisplayState>(true),
                                    std::make_shared<Mods::RTPosition>(timerHideOffset.x, timerHideOffset.y,
                                                                       timerShowOffset.x, timerShowOffset.y)},
            TIMER_TIME,
            Animation::ModifierList{std::make_shared<Mods::DisplayState>(false),
                                    std::make_shared<Mods::RTPosition>(timerShowOffset.x, timerShowOffset.y,
                                                                       timerHideOffset.x, timerHideOffset.y)});
        timerToggle_->ForceSetActive(timerShown_);
    }
}

void ResourceIcon::Apply(bool showed) {
    if (showed == isShowed_) {
        return;
    }
    InitToggles();
    isShowed_ = showed;
    if (showToggle_) {
        showToggle_->SetActive(showed);
    }
    if (showed && resource_ != nullptr) {
        UpdateState(resource_->count());
    }
}

// Pushes even when the visibility stays the same, so each call needs its own PopState. From
// hidden, ChangeState(true) then ChangeState(false) leaves [hidden, shown] on the stack; two pops
// show the icon and then hide it.
void ResourceIcon::ChangeState(bool showed) {
    stateStack_.push_back(isShowed_);
    Apply(showed);
}

void ResourceIcon::PopState() {
    if (stateStack_.empty()) {
        return;
    }
    // Copied to a plain bool before the pop, since back() of a vector<bool> is a proxy into the
    // storage that pop_back shrinks.
    const bool previous = stateStack_.back();
    stateStack_.pop_back();
    Apply(previous);
}

void ResourceIcon::SetPreview(bool enabled) {
    preview_ = enabled;
    if (!enabled && resource_ != nullptr) {
        UpdateState(resource_->count());
    }
}

void ResourceIcon::ShowTimer(bool shown) {
    if (shown == timerShown_) {
        return;
    }
    InitToggles();
    timerShown_ = shown;
    if (timerToggle_) {
        timerToggle_->SetActive(shown);
    }
}

void ResourceIcon::UpdateState(int32_t count) {
    if (preview_) {
        return;
    }
    ++refreshes_;
    if (countText != nullptr) {
        // Room for the longest 32-bit number, 11 characters with its sign, and the terminator.
        // Only the top is capped: 123456 is written as 99999.
        char text[16];
        std::snprintf(text, sizeof(text), "%d", std::min(count, MAX_SHOWN_COUNT));
        countText->SetText(text);
    }
    const bool unlimited = infinite_ != nullptr && infinite_->isInfinite();
    // Remembered so that UpdateTimer can tell when the unlimited state differs from what was last
    // drawn.
    shownUnlimited_ = unlimited;
    if (infinite_ != nullptr && infiniteMark != nullptr) {
        infiniteMark->SetActive(unlimited);
    }
    if (recoverable_ == nullptr && !unlimited) {
        return;
    }
    // With a maximum of 5, a count of 4 shows the countdown and 5 hides it; unlimited time shows
    // it at any count.
    if (unlimited || (recoverable_ != nullptr && count < recoverable_->maxCount())) {
        ShowTimer(true);
        // The second starts from zero only when the countdown starts, so count changes during a
        // run do not delay the next tick.
        if (!timerRunning_) {
            timerRunning_ = true;
            timerElapsed_ = 0;
        }
        UpdateTimer();
    } else {
        ShowTimer(false);
        timerRunning_ = false;
    }
}

void ResourceIcon::UpdateTimer() {
    // A user record can end the unlimited time without an event: the next tick notices.
    if (infinite_ != nullptr && infinite_->isInfinite() != shownUnlimited_ && resource_ != nullptr) {
        // UpdateState stores the new unlimited state before it can call back here, so the nested
        // call finds no difference and the recursion ends. During a preview it returns at once and
        // the countdown text stays as it was.
        UpdateState(resource_->count());
        return;
    }
    User::TimeSpan left{};
    // Unlimited time takes precedence over recovery when a resource has both.
    if (infinite_ != nullptr && infinite_->isInfinite()) {
        left = infinite_->infinityTimeLeft();
    } else if (recoverable_ != nullptr) {
        left = recoverable_->recoverTimeLeft();
    }
    std::string text = ResourceCountdown(left);
    if (text != timerValue_) {
        timerValue_ = std::move(text);
        if (timerText != nullptr) {
            timerText->SetText(timerValue_);
        }
    }
}

void ResourceIcon::Update(float dt) {
    if (!timerRunning_) {
        return;
    }
    timerElapsed_ += dt;
    if (timerElapsed_ >= 1) {
        // Subtracting keeps the remainder, so ticks do not drift: 0.99 plus a frame of 0.03 leaves
        // 0.02. A long frame gives one tick, and the rest is caught up on later frames.
        timerElapsed_ -= 1;
        UpdateTimer();
    }
}

void ResourceIcon::CreateFlyParticle(const Engine::RectTransform& target, bool resToTarget, float flyTime,
                                     std::function<void()> onFlyEnd) {
    if (pool == nullptr || flyTemplate == nullptr) {
        // With nothing to fly, the end is reported at once, so the caller's next step still
        // happens.
        if (onFlyEnd) {
            onFlyEnd();
        }
        return;
    }
    Engine::SceneObject& fly = pool->Get(*flyTemplate);
    fly.SetParent(&sceneObject());
    fly.rectTransform().SetLocalScale({1, 1, 1});
    fly.SetActive(true);
    const Engine::Vec3 icon = WorldCentre(iconTransform != nullptr ? *iconTransform : rectTransform());
    const Engine::Vec3 other = WorldCentre(target);
    FlyParticle* particle = fly.GetComponent<FlyParticle>();
    if (particle == nullptr) {
        particle = &fly.AddComponent<FlyParticle>();
    }
    // Copied to locals so that the callback does not use this icon, which may be gone when the
    // flight ends. The pool is checked through its token before the copy is released, and the
    // receiver is the target's owner whichever way the copy flies.
    Loading::Pool* from = pool;
    const Engine::ObjectTemplate* kind = flyTemplate;
    particle->Fly(resToTarget ? icon : other, resToTarget ? other : icon, flyTime,
                  [from, poolAlive = pool->LivenessToken(), kind, &fly, receiver = target.owner().LivenessToken(),
                   onFlyEnd = std::move(onFlyEnd)] {
                      if (!poolAlive.expired()) {
                          from->Release(*kind, fly);
                      }
                      // A flight whose receiver went away ends quietly.
                      if (onFlyEnd && !receiver.expired()) {
                          onFlyEnd();
                      }
                  });
}

}  // namespace folio::Menu::UI

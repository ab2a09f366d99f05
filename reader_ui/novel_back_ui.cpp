/*
 * Changes the background in steps driven by the caller: load, show, animate, then release the old
 * picture. LoadImage only moves the keys, so the screen stays as it was until ShowImage puts them
 * into the two slots. Play walks a named list of animator states, with OnAnimationEnd moving from
 * one to the next and the callback running after the last.
 */
#include "reader_ui/novel_back_ui.h"

#include <exception>

#include "core/log.h"
#include "engine/animator.h"
#include "engine/image.h"
#include "loading/resources_container.h"

namespace folio::Reader::UI {

// The scene's list is turned into a map on the first call, so later changes to it are not seen. Of
// two entries with the same name the first wins, since emplace keeps what is there.
bool NovelBackUI::HasAnimation(std::string_view name) {
    if (!prepared_) {
        for (const BackAnim& animation : animations) {
            preparedAnimations_.emplace(animation.name, animation.states);
        }
        prepared_ = true;
    }
    return preparedAnimations_.find(name) != preparedAnimations_.end();
}

Engine::Routine NovelBackUI::LoadImage(std::string name) {
    if (resources == nullptr) {
        co_return;
    }
    // The previous picture is still loaded: going back to it needs no load.
    if (name != prevKey_) {
        isLoading_ = true;
        bool loaded = false;
        try {
            co_await resources->Load<Engine::Sprite>(name);
            loaded = resources->Get<Engine::Sprite>(name) != nullptr;
        } catch (const std::exception& e) {
            Log::Error(e.what());
        }
        if (!loaded) {
            isLoading_ = false;
            co_return;
        }
    }
    // Set even when no load was needed, and left set on return: the picture counts as loading
    // until ShowImage puts it in its slot.
    isLoading_ = true;
    prevKey_ = std::move(key_);
    key_ = std::move(name);
}

void NovelBackUI::ShowIn(Engine::Image* slot, const std::string& name) {
    if (slot == nullptr) {
        return;
    }
    slot->sprite = name.empty() || resources == nullptr ? nullptr : resources->Get<Engine::Sprite>(name);
    // An empty slot shows nothing (an image without a picture would paint its colour).
    slot->SetEnabled(slot->sprite != nullptr);
}

void NovelBackUI::ShowImage() {
    isLoading_ = false;
    if (prevKey_ == key_) {
        return;
    }
    if (!prevKey_.empty()) {
        ShowIn(prevBgImage, prevKey_);
    }
    ShowIn(bgImage, key_);
}

void NovelBackUI::UnloadPrev() {
    // Equal keys mean the current picture still uses this resource, so it stays loaded.
    if (!prevKey_.empty() && resources != nullptr && prevKey_ != key_) {
        resources->Unload(prevKey_);
    }
    ShowIn(prevBgImage, {});
    prevKey_.clear();
}

void NovelBackUI::UnloadAll() {
    if (resources != nullptr) {
        for (const std::string* name : {&prevKey_, &key_}) {
            if (!name->empty()) {
                resources->Unload(*name);
            }
        }
    }
    ShowIn(prevBgImage, {});
    ShowIn(bgImage, {});
    prevKey_.clear();
    key_.clear();
    isLoading_ = false;
    // A new chapter starts its first animation afresh.
    curAnimation_.clear();
    curStates_ = nullptr;
    callback_ = nullptr;
}

void NovelBackUI::Play(std::string_view animation, std::function<void()> onEnd) {
    curAnimation_ = std::string(animation);
    callback_ = std::move(onEnd);
    curStates_ = nullptr;
    if (!animation.empty()) {
        if (!HasAnimation(animation)) {
            Log::Error("[Table Error] Animation `" + curAnimation_ + "` not found");
        } else if (const auto& states = preparedAnimations_.find(animation)->second;
                   !states.empty() && animator != nullptr) {
            // The pointer stays valid because the map is filled once and its nodes do not move.
            curStates_ = &states;
            PlayState(0);
            return;
        }
    }
    Finish();
}

void NovelBackUI::PlayState(size_t index) {
    curStateIndex_ = static_cast<int>(index);
    const StatePlayInfo& info = (*curStates_)[index];
    animator->speed = info.speed;
    if (info.crossFadeTime <= 0) {
        animator->Play(info.state);
    } else {
        animator->CrossFade(info.state, info.crossFadeTime);
    }
}

void NovelBackUI::Finish() {
    // Emptied before the call, so the callback can start another Play without losing the callback
    // that Play stores.
    auto callback = std::move(callback_);
    callback_ = nullptr;
    if (callback) {
        callback();
    }
}

// An end that names another state, such as one left from an earlier animation, is ignored. With
// two states, the end of index 0 plays index 1, since 0 + 1 is below 2, and the end of index 1
// calls Finish.
void NovelBackUI::OnAnimationEnd(const Engine::AnimatorStateInfo& stateInfo) {
    if (curStates_ == nullptr || !callback_) {
        return;
    }
    const auto index = static_cast<size_t>(curStateIndex_);
    if (index >= curStates_->size() || !stateInfo.IsName((*curStates_)[index].state)) {
        return;
    }
    if (index + 1 < curStates_->size()) {
        PlayState(index + 1);
    } else {
        Finish();
    }
}

}  // namespace folio::Reader::UI

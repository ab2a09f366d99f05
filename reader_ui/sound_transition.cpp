/*
 * Moves the music from slot to slot, where slot i is sources[i] with its clip name in
 * resNames_[i]. LoadClip advances sourceIndex_ before it loads, so Update at once treats the
 * former source as outgoing; Play then starts the new clip in the slot chosen. Update moves the
 * volumes each frame and empties a slot that has gone silent.
 */
#include "reader_ui/sound_transition.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "core/log.h"
#include "engine/audio.h"
#include "loading/resources_container.h"

namespace folio::Reader::UI {

// Empty indexes resNames_ without a check, so its callers run this first.
void SoundTransition::EnsureSlots() {
    if (resNames_.size() != sources.size()) {
        resNames_.resize(sources.size());
    }
}

// While music plays, a name still loading already counts as current, because LoadClip names the
// slot first.
bool SoundTransition::IsCurrent(std::string_view name) const {
    return isPlaying_ && sourceIndex_ < resNames_.size() && resNames_[sourceIndex_] == name;
}

void SoundTransition::Empty(size_t index) {
    Engine::AudioSource* source = sources[index];
    if (source != nullptr) {
        source->Stop();
        source->clip = nullptr;
        source->SetVolume(0);
    }
    std::string name = std::move(resNames_[index]);
    resNames_[index].clear();
    if (name.empty() || resources == nullptr) {
        return;
    }
    // The slot's own name is cleared by now: with slots "a" and "a", emptying one still finds the
    // other and keeps the clip.
    if (std::find(resNames_.begin(), resNames_.end(), name) == resNames_.end()) {
        resources->Unload(name);
    }
}

Engine::Routine SoundTransition::LoadClip(std::string name) {
    EnsureSlots();
    if (sources.empty()) {
        co_return;
    }
    // After a successful load this stays true until Play or Dispose.
    isLoading_ = true;
    const size_t before = sourceIndex_;
    sourceIndex_ = (sourceIndex_ + 1) % sources.size();
    Empty(sourceIndex_);
    // Named before the load, so that a fading slot with the same clip does not unload it when
    // emptied.
    resNames_[sourceIndex_] = name;
    bool loaded = false;
    if (resources != nullptr) {
        try {
            co_await resources->Load<Engine::AudioClip>(name);
            loaded = resources->Get<Engine::AudioClip>(name) != nullptr;
        } catch (const std::exception& e) {
            Log::Error(e.what());
        }
    }
    if (!loaded) {
        // The music that played goes on as if nothing had been asked.
        resNames_[sourceIndex_].clear();
        sourceIndex_ = before;
        isLoading_ = false;
    }
}

void SoundTransition::Play() {
    isLoading_ = false;
    EnsureSlots();
    if (sources.empty() || resources == nullptr) {
        return;
    }
    Engine::AudioSource* source = sources[sourceIndex_];
    auto clip = resources->Get<Engine::AudioClip>(resNames_[sourceIndex_]);
    if (source == nullptr || !clip) {
        return;
    }
    source->clip = std::move(clip);
    source->loop = true;
    source->SetVolume(transitionTime > 0 ? 0.0f : 1.0f);
    source->Play();
    isPlaying_ = true;
}

void SoundTransition::Dispose() {
    EnsureSlots();
    for (size_t i = 0; i < sources.size(); ++i) {
        Empty(i);
    }
    isPlaying_ = false;
    isLoading_ = false;
}

void SoundTransition::Update(float dt) {
    EnsureSlots();
    // With transitionTime 0.5 and dt 0.1 the step is 0.2, about five frames for a full fade; the
    // infinite step is clamped to 0 or 1 in one frame.
    const float step = transitionTime > 0 ? dt / transitionTime : std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < sources.size(); ++i) {
        Engine::AudioSource* source = sources[i];
        if (source == nullptr || !source->clip) {
            continue;
        }
        const float volume = source->volume();
        if (i == sourceIndex_ && isPlaying_) {
            if (volume < 1) {
                source->SetVolume(std::min(1.0f, volume + step));
            }
            continue;
        }
        if (volume > 0) {
            source->SetVolume(std::max(0.0f, volume - step));
        }
        if (source->volume() <= 0) {
            Empty(i);
        }
    }
}

}  // namespace folio::Reader::UI

/*
 * Keeps the volume and play position of sources and passes changes to an optional backend. A
 * source's effective volume is its own volume times that of its mixer group, or 0 when muted;
 * PushVolume compares it with the last value and reports a difference while the source plays.
 * Update polls the mixer's revision, so a group change reaches the backend at the source's next
 * update, and moves the position on until the clip loops or stops.
 */
#include "engine/audio.h"

#include <algorithm>
#include <cmath>

namespace folio::Engine {

float DecibelsToLinear(float decibels) {
    if (decibels <= SILENT_DECIBELS) {
        return 0;
    }
    // -20 dB gives 10^-1 = 0.1; values above 0 dB are capped at full volume.
    return std::min(1.0f, std::pow(10.0f, decibels / 20.0f));
}

void AudioMixer::AddGroup(std::string group, std::string volumeParameter) {
    groups_.push_back({std::move(group), std::move(volumeParameter), 0});
    ++revision_;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
    bool found = false;
    // No early exit: groups may share a parameter, and each of them takes the value.
    for (auto& g : groups_) {
        if (g.parameter == parameter) {
            g.decibels = decibels;
            found = true;
        }
    }
    if (found) {
        ++revision_;
    }
    return found;
}

std::optional<float> AudioMixer::GetFloat(std::string_view parameter) const {
    for (const auto& g : groups_) {
        if (g.parameter == parameter) {
            return g.decibels;
        }
    }
    return std::nullopt;
}

float AudioMixer::GroupVolume(std::string_view group) const {
    for (const auto& g : groups_) {
        if (g.name == group) {
            return DecibelsToLinear(g.decibels);
        }
    }
    return 1;
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    PushVolume();
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    PushVolume();
}

float AudioSource::effectiveVolume() const {
    if (mute_) {
        return 0;
    }
    return volume_ * (mixer != nullptr ? mixer->GroupVolume(outputGroup) : 1.0f);
}

void AudioSource::PushVolume() {
    const float v = effectiveVolume();
    if (v != lastVolume_) {
        lastVolume_ = v;
        if (backend != nullptr && playing_) {
            backend->SetVolume(*this, v);
        }
    }
}

void AudioSource::Play() {
    if (!clip || !isActiveAndEnabled()) {
        return;
    }
    if (playing_ && backend != nullptr) {
        backend->Stop(*this);
    }
    playing_ = true;
    paused_ = false;
    time_ = 0;
    // No effective volume is negative, so -1 makes PushVolume send the volume to the newly started
    // sound.
    lastVolume_ = -1;
    if (backend != nullptr) {
        backend->Start(*this);
    }
    PushVolume();
}

void AudioSource::Stop() {
    if (!playing_) {
        return;
    }
    playing_ = false;
    paused_ = false;
    time_ = 0;
    if (backend != nullptr) {
        backend->Stop(*this);
    }
}

void AudioSource::Pause() {
    if (!playing_ || paused_) {
        return;
    }
    paused_ = true;
    if (backend != nullptr) {
        backend->Pause(*this);
    }
}

void AudioSource::UnPause() {
    if (!paused_) {
        return;
    }
    paused_ = false;
    if (backend != nullptr) {
        backend->Resume(*this);
    }
}

void AudioSource::OnEnable() {
    if (playOnEnable) {
        Play();
    }
}

void AudioSource::Update(float dt) {
    if (mixer != nullptr && mixer->revision() != mixerRevision_) {
        mixerRevision_ = mixer->revision();
        PushVolume();
    }
    if (!isPlaying() || !clip) {
        return;
    }
    time_ += dt;
    if (time_ < clip->length) {
        return;
    }
    if (loop && clip->length > 0) {
        // Keeps the overshoot: 2.1 seconds into a clip of 2 becomes 0.1. The backend is not told
        // of the lap.
        time_ = std::fmod(time_, clip->length);
    } else {
        Stop();
    }
}

}  // namespace folio::Engine

#pragma once
// Audio as the interface sees it: sources that play clips, routed to the groups of a mixer
// whose volumes are exposed parameters in decibels (the "Music" volume of the settings). The
// model keeps the state and the play position; the platform's IAudioBackend makes the sound.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"

namespace folio::Engine {

class AudioSource;

struct AudioClip {
    std::string name;
    float length = 0;
    // Opaque to the engine: the decoded sound the backend plays.
    std::shared_ptr<const void> data;
};

class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;
    virtual void Start(const AudioSource& source) = 0;
    virtual void Stop(const AudioSource& source) = 0;
    // Holds the sound where it is, and lets it go on from there.
    virtual void Pause(const AudioSource& source) = 0;
    virtual void Resume(const AudioSource& source) = 0;
    // The effective volume (source, mute and mixer group together) has changed.
    virtual void SetVolume(const AudioSource& source, float volume) = 0;
};

inline constexpr float SILENT_DECIBELS = -80.0f;
// 0 dB is full volume; SILENT_DECIBELS and below are silence.
float DecibelsToLinear(float decibels);

class AudioMixer {
public:
    // A group whose volume is the exposed parameter `volumeParameter` (0 dB to start).
    void AddGroup(std::string group, std::string volumeParameter);
    // False when no group exposes the parameter.
    bool SetFloat(std::string_view parameter, float decibels);
    std::optional<float> GetFloat(std::string_view parameter) const;
    // 1 for an unknown group, so a source without a group plays as set.
    float GroupVolume(std::string_view group) const;
    // Counts changes, so sources notice a new group volume without a subscription.
    uint64_t revision() const { return revision_; }

private:
    struct Group {
        std::string name;
        std::string parameter;
        float decibels = 0;
    };
    std::vector<Group> groups_;
    uint64_t revision_ = 0;
};

class AudioSource : public Component {
public:
    AudioSource() : Component(Tick::Update) {}

    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    bool playOnEnable = false;
    // The mixer group the source plays through, with its mixer (not owned).
    const AudioMixer* mixer = nullptr;
    std::string outputGroup;
    IAudioBackend* backend = nullptr;

    float volume() const { return volume_; }
    void SetVolume(float volume);
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    float effectiveVolume() const;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const { return playing_ && !paused_; }
    // Seconds into the clip.
    float time() const { return time_; }

protected:
    void OnEnable() override;
    void OnDisable() override { Stop(); }
    void Update(float dt) override;

private:
    void PushVolume();

    float volume_ = 1;
    bool mute_ = false;
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
    float lastVolume_ = -1;
    uint64_t mixerRevision_ = 0;
};

}  // namespace folio::Engine

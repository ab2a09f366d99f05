#pragma once
// Sound on SDL_mixer, behind the engine's IAudioBackend. Clips are decoded from memory (Ogg
// Vorbis, MP3, and WAV) into chunks; each playing source holds one mixer channel whose volume is
// the source's effective volume (the engine already folds in mute and the mixer group's decibels,
// such as the "Music" volume). Without a sound device it falls back to SDL's dummy driver, so
// everything runs and stays silent.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "platform/sdl/services.h"

struct Mix_Chunk;

namespace folio::Platform {

struct DecodedClip {
    std::shared_ptr<const Engine::AudioClip> clip;  // null on failure
    std::string error;
    explicit operator bool() const { return clip != nullptr; }
};

class MixerAudio final : public Engine::IAudioBackend, public ISoundDecoder {
public:
    static constexpr int CHANNELS = 32;

    MixerAudio();
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    bool ok() const { return open_; }
    // Whether the device is the dummy one (no sound is heard).
    bool silent() const { return silent_; }

    DecodedClip Decode(std::span<const uint8_t> bytes, std::string name) const;
    std::shared_ptr<const Engine::AudioClip> DecodeSound(std::span<const uint8_t> bytes,
                                                         std::string name, SoundType type,
                                                         std::string* error) const override;

    void Start(const Engine::AudioSource& source) override;
    void Stop(const Engine::AudioSource& source) override;
    void Pause(const Engine::AudioSource& source) override;
    void Resume(const Engine::AudioSource& source) override;
    void SetVolume(const Engine::AudioSource& source, float volume) override;

    // The channel a source plays on, -1 when it plays nowhere (for tests and diagnostics).
    int ChannelOf(const Engine::AudioSource& source) const;

private:
    struct Playing {
        const Engine::AudioSource* source;
        int channel;
        Mix_Chunk* chunk;
        std::shared_ptr<const Engine::AudioClip> clip;  // keeps the chunk alive while it plays
    };
    Playing* Find(const Engine::AudioSource& source);

    bool open_ = false;
    bool silent_ = false;
    int frequency_ = 0;
    int channels_ = 0;
    uint16_t format_ = 0;
    std::vector<Playing> playing_;
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace folio::Platform

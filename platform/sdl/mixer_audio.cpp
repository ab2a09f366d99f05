/*
 * Decodes sounds from memory into SDL_mixer chunks and plays them for the engine's audio sources,
 * one mixer channel to a source. Decode wraps a chunk in a ChunkHolder and hides it behind the
 * clip's untyped data pointer; Start looks it up among the live holders before it casts. playing_
 * ties a source's address to its channel, and the control calls compare the channel's current
 * chunk with the remembered one, since the mixer gives finished channels to other sounds. alive_
 * tells clips that outlive the backend that the mixer is gone, so the destructor drops it before
 * closing the device.
 */
#include "platform/sdl/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_set>

#include "core/log.h"

namespace folio::Platform {
namespace {

// Owns a decoded chunk; freeing it after the mixer closed would touch freed mixer state, so the
// clip checks the mixer's liveness first (closing the mixer halts every channel anyway).
struct ChunkHolder;
std::mutex holdersLock;
// The clips' payloads this backend made, so that a clip from elsewhere is never taken for one.
std::unordered_set<const void*>& Holders() {
    // Callers keep holdersLock for as long as they use the returned reference, because it is the
    // shared set itself.
    static std::unordered_set<const void*> live;
    return live;
}

struct ChunkHolder {
    Mix_Chunk* chunk = nullptr;
    std::weak_ptr<const void> mixerAlive;
    ChunkHolder() {
        std::lock_guard lock(holdersLock);
        Holders().insert(this);
    }
    ~ChunkHolder() {
        {
            // The lock covers the erase alone, so the mixer is called without it.
            std::lock_guard lock(holdersLock);
            Holders().erase(this);
        }
        if (chunk != nullptr && !mixerAlive.expired()) {
            Mix_FreeChunk(chunk);
        }
    }
    ChunkHolder(const ChunkHolder&) = delete;
    ChunkHolder& operator=(const ChunkHolder&) = delete;
    // Looks up the address without reading through it, so data of another kind yields null. The
    // caller must keep the clip alive, as the lock is gone once this returns.
    static const ChunkHolder* From(const void* data) {
        std::lock_guard lock(holdersLock);
        return Holders().contains(data) ? static_cast<const ChunkHolder*>(data) : nullptr;
    }
};

// SDL_mixer 2.6 does not always free a source it was given when it cannot read it, so the
// source stays ours.
Mix_Chunk* LoadChunk(std::span<const uint8_t> bytes) {
    // The bytes are not copied here; they need to last until the close below, as the chunk holds
    // its own decoded samples.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) {
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);
    SDL_RWclose(rw);
    return chunk;
}

// MIX_MAX_VOLUME is 128, so 0.5 becomes 64 and anything above 1 stays at 128.
int ToMixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

MixerAudio::MixerAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        Log::Warning(std::string("No sound device, playing silently: ") + SDL_GetError());
        // Gives back the first attempt's hold on the audio subsystem, since SDL picks its driver
        // while initialising and has to do that again to see the hint.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // The hint outranks a SDL_AUDIODRIVER naming a driver that cannot open.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
            Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
            Log::Error(std::string("Audio unavailable: ") + Mix_GetError());
            return;
        }
        silent_ = true;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    // The dummy driver can also be picked from outside, in which case the first attempt succeeds
    // and only the driver's name shows it.
    silent_ = silent_ || (driver != nullptr && std::string_view(driver) == "dummy");
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    Mix_AllocateChannels(CHANNELS);
    // The device's real format, which Decode needs for clip lengths. channels_ counts its
    // speakers' channels, not the mixing channels allocated above.
    Mix_QuerySpec(&frequency_, &format_, &channels_);
    open_ = true;
}

MixerAudio::~MixerAudio() {
    if (open_) {
        Mix_HaltChannel(-1);
        // Clips released here may still free their chunks, as the mixer is open. Once alive_ is
        // reset, holders that live on skip that call.
        playing_.clear();
        alive_.reset();
        Mix_CloseAudio();
        Mix_Quit();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

DecodedClip MixerAudio::Decode(std::span<const uint8_t> bytes, std::string name) const {
    DecodedClip out;
    if (!open_) {
        out.error = name + ": audio unavailable";
    } else if (Mix_Chunk* chunk = LoadChunk(bytes)) {
        auto holder = std::make_shared<ChunkHolder>();
        holder->chunk = chunk;
        holder->mixerAlive = alive_;
        const int bytesPerFrame = (SDL_AUDIO_BITSIZE(format_) / 8) * channels_;
        auto clip = std::make_shared<Engine::AudioClip>();
        clip->name = std::move(name);
        // The mixer converts samples to the device format on loading, so alen is in that format.
        // With 16-bit stereo at 44100 Hz a frame is 4 bytes, and 176400 bytes last 1 second.
        clip->length = bytesPerFrame > 0 && frequency_ > 0
                           ? static_cast<float>(chunk->alen) / static_cast<float>(bytesPerFrame) /
                                 static_cast<float>(frequency_)
                           : 0;
        clip->data = holder;
        out.clip = std::move(clip);
        return out;
    } else {
        out.error = name + ": " + Mix_GetError();
    }
    Log::Warning("Sound not decoded: " + out.error);
    return out;
}

std::shared_ptr<const Engine::AudioClip> MixerAudio::DecodeSound(std::span<const uint8_t> bytes,
                                                                 std::string name, SoundType type,
                                                                 std::string* error) const {
    // The type is checked first, so that bytes of another format fail here even if the mixer could
    // decode them. On success error is left untouched.
    if (!LooksLikeSoundType(bytes, type)) {
        if (error != nullptr) {
            *error = name + (type == SoundType::OggVorbis ? ": not an Ogg stream" : ": not MPEG audio");
        }
        Log::Warning("Sound not decoded: " + name + ": not of the type asked for");
        return nullptr;
    }
    DecodedClip decoded = Decode(bytes, std::move(name));
    if (!decoded && error != nullptr) {
        *error = decoded.error;
    }
    return decoded.clip;
}

MixerAudio::Playing* MixerAudio::Find(const Engine::AudioSource& source) {
    for (Playing& p : playing_) {
        if (p.source == &source) {
            return &p;
        }
    }
    return nullptr;
}

int MixerAudio::ChannelOf(const Engine::AudioSource& source) const {
    for (const Playing& p : playing_) {
        // A paused channel counts as playing to the mixer, so a paused source still reports its
        // channel.
        if (p.source == &source && Mix_GetChunk(p.channel) == p.chunk &&
            Mix_Playing(p.channel) != 0) {
            return p.channel;
        }
    }
    return -1;
}

void MixerAudio::Start(const Engine::AudioSource& source) {
    // Restarting a source ends its earlier sound, which keeps one entry per source in playing_.
    Stop(source);
    if (!open_ || !source.clip || !source.clip->data) {
        return;
    }
    // Only clips this backend decoded carry a chunk.
    const ChunkHolder* holder = ChunkHolder::From(source.clip->data.get());
    if (holder == nullptr || holder->mixerAlive.lock() != alive_) {
        Log::Warning("Sound clip not made by the mixer: " + source.clip->name);
        return;
    }
    // Finished channels are free for reuse; forget what played on them.
    std::erase_if(playing_, [](const Playing& p) {
        // This has to come before the new sound starts: a finished entry with the same chunk would
        // match again once its channel was reused, and its source would then control the new
        // sound.
        return Mix_Playing(p.channel) == 0 || Mix_GetChunk(p.channel) != p.chunk;
    });
    const int channel = Mix_PlayChannel(-1, holder->chunk, source.loop ? -1 : 0);
    if (channel < 0) {
        Log::Warning(std::string("No free sound channel: ") + Mix_GetError());
        return;
    }
    // A channel keeps the volume of its last sound, so it is set on each start.
    Mix_Volume(channel, ToMixerVolume(source.effectiveVolume()));
    playing_.push_back({&source, channel, holder->chunk, source.clip});
}

void MixerAudio::Stop(const Engine::AudioSource& source) {
    Playing* p = Find(source);
    if (p == nullptr) {
        return;
    }
    // If the channel has passed to another chunk, that sound belongs to someone else and plays on;
    // just the entry goes.
    if (Mix_GetChunk(p->channel) == p->chunk) {
        Mix_HaltChannel(p->channel);
    }
    std::erase_if(playing_, [&](const Playing& q) { return q.source == &source; });
}

void MixerAudio::Pause(const Engine::AudioSource& source) {
    if (Playing* p = Find(source); p != nullptr && Mix_GetChunk(p->channel) == p->chunk) {
        Mix_Pause(p->channel);
    }
}

void MixerAudio::Resume(const Engine::AudioSource& source) {
    if (Playing* p = Find(source); p != nullptr && Mix_GetChunk(p->channel) == p->chunk) {
        Mix_Resume(p->channel);
    }
}

void MixerAudio::SetVolume(const Engine::AudioSource& source, float volume) {
    if (Playing* p = Find(source); p != nullptr && Mix_GetChunk(p->channel) == p->chunk) {
        Mix_Volume(p->channel, ToMixerVolume(volume));
    }
}

}  // namespace folio::Platform

// Sound through SDL_mixer on the dummy device: decoding from memory, channels that follow the
// sources, and the mixer's decibel volume.

#include <SDL_mixer.h>

#include <cmath>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/audio.h"
#include "platform/sdl/mixer_audio.h"
#include "tests/platform/sdl/sdl_fixture.h"
#include "tests/support/ogg_tone.h"

namespace folio::testing {
namespace {

// Seconds of a quiet 16-bit mono tone as a WAV file.
std::vector<uint8_t> Wav(float seconds, int rate = 22050) {
    const auto samples = static_cast<uint32_t>(seconds * static_cast<float>(rate));
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    u32(36 + samples * 2);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(samples * 2);
    for (uint32_t i = 0; i < samples; ++i) {
        u16(static_cast<uint16_t>((i / 50) % 2 == 0 ? 800 : -800));
    }
    return out;
}

class Audio : public SdlFixture {
protected:
    void SetUp() override {
        SdlFixture::SetUp();
        audio = std::make_unique<Platform::MixerAudio>();
        ASSERT_TRUE(audio->ok());
        root = &MakeCanvas(world.CreateScene("Audio"));
    }
    void TearDown() override {
        // Sources stop through their backend when destroyed, so they go first.
        if (root != nullptr) {
            root->Destroy();
            loop.Tick(0);
        }
        root = nullptr;
        audio.reset();
        SdlFixture::TearDown();
    }
    std::unique_ptr<Platform::MixerAudio> audio;
    Engine::AudioMixer mixer;
    Engine::SceneObject* root = nullptr;
};

TEST_F(Audio, HeadlessRunsOnTheSilentDevice) {
    EXPECT_TRUE(audio->silent());
    // The players for the formats the content ships in are there.
    EXPECT_EQ(Mix_HasChunkDecoder("OGG"), SDL_TRUE);
    EXPECT_EQ(Mix_HasChunkDecoder("MP3"), SDL_TRUE);
}

TEST_F(Audio, ClipsDecodeFromMemoryWithTheirLength) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        float seconds;
    };
    const Case cases[] = {{"wav", Wav(1.5f), 1.5f}, {"ogg", Ogg(1.0f), 1.0f}};
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.name;
        const Platform::DecodedClip clip = audio->Decode(c.bytes, c.name);
        ASSERT_TRUE(clip) << clip.error;
        EXPECT_NEAR(clip.clip->length, c.seconds, 0.05f) << c.name;
        EXPECT_EQ(clip.clip->name, c.name);
    }
    const Platform::ISoundDecoder& decoder = *audio;
    std::string error;
    EXPECT_NE(decoder.DecodeSound(Ogg(0.25f), "short", Platform::SoundType::OggVorbis, &error), nullptr) << error;
    const std::vector<uint8_t> junk{'O', 'g', 'g', 'S', 0, 1, 2, 3, 4, 5};
    EXPECT_EQ(decoder.DecodeSound(junk, "junk", Platform::SoundType::Any, &error), nullptr);
    EXPECT_NE(error.find("junk"), std::string::npos);
    // An Ogg stream asked for as MPEG is refused; MPEG is told by its tag or frame sync.
    EXPECT_EQ(decoder.DecodeSound(Ogg(0.25f), "as-mp3", Platform::SoundType::Mpeg, &error), nullptr);
    EXPECT_NE(error.find("as-mp3"), std::string::npos);
    EXPECT_TRUE(Platform::LooksLikeSoundType(std::vector<uint8_t>{'I', 'D', '3', 4}, Platform::SoundType::Mpeg));
    EXPECT_TRUE(Platform::LooksLikeSoundType(std::vector<uint8_t>{0xFF, 0xFB, 0x90}, Platform::SoundType::Mpeg));
    EXPECT_FALSE(Platform::LooksLikeSoundType(std::vector<uint8_t>{'O', 'g', 'g'}, Platform::SoundType::OggVorbis));
    for (const auto& bytes : {std::vector<uint8_t>{}, junk}) {
        const Platform::DecodedClip bad = audio->Decode(bytes, "junk");
        EXPECT_FALSE(bad);
        EXPECT_NE(bad.error.find("junk"), std::string::npos);
    }
}

TEST_F(Audio, SourcesPlayOnChannelsAtTheMixersDecibelVolume) {
    const Platform::DecodedClip clip = audio->Decode(Wav(2), "music");
    ASSERT_TRUE(clip);
    mixer.AddGroup("Music", "Music");
    auto& source = root->CreateChild("Source").AddComponent<Engine::AudioSource>();
    source.clip = clip.clip;
    source.backend = audio.get();
    source.mixer = &mixer;
    source.outputGroup = "Music";
    source.loop = true;
    source.Play();
    const int channel = audio->ChannelOf(source);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME);

    struct Step {
        float decibels;
        float sourceVolume;
        int expected;
    };
    const Step steps[] = {
        {-6.0206f, 1, 64}, {-6.0206f, 0.5f, 32}, {0, 0.25f, 32}, {Engine::SILENT_DECIBELS, 1, 0}};
    for (const Step& s : steps) {
        mixer.SetFloat("Music", s.decibels);
        source.SetVolume(s.sourceVolume);
        loop.Tick(1.0f / 60.0f);
        EXPECT_EQ(Mix_Volume(channel, -1), s.expected)
            << s.decibels << " dB, source " << s.sourceVolume;
    }
    // Pausing the source holds its channel; going on lets it play again.
    source.Pause();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(Mix_Paused(channel), 1);
    source.UnPause();
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(Mix_Paused(channel), 0);
    source.Stop();
    EXPECT_EQ(audio->ChannelOf(source), -1);
    EXPECT_EQ(Mix_Playing(channel), 0);
}

TEST(AudioWithoutDevice, FallsBackToSilenceAndStillDecodes) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = before != nullptr ? before : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        Platform::MixerAudio audio;
        EXPECT_TRUE(audio.ok());
        EXPECT_TRUE(audio.silent());
        EXPECT_TRUE(audio.Decode(Wav(0.5f), "tone"));
    }
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (saved.empty()) {
        unsetenv("SDL_AUDIODRIVER");
    } else {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    }
}

TEST_F(Audio, ClipsMadeElsewhereAreNotPlayed) {
    auto foreign = std::make_shared<Engine::AudioClip>();
    foreign->name = "foreign";
    foreign->length = 1;
    foreign->data = std::make_shared<int>(3);
    auto& source = root->CreateChild("Source").AddComponent<Engine::AudioSource>();
    source.clip = foreign;
    source.backend = audio.get();
    source.Play();
    EXPECT_EQ(audio->ChannelOf(source), -1);
}

}  // namespace
}  // namespace folio::testing

// The music cross-fader on the real SDL_mixer backend (dummy device) with Ogg clips encoded in
// the test: page sequences with the volumes heard, channels freed, clips released only once
// nobody plays them, and the mixer's music switch.

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/sdl/sdl_runtime.h"
#include "tests/reader_ui/background_scene.h"
#include "tests/support/log_capture.h"
#include "tests/support/ogg_tone.h"

namespace folio::testing {
namespace {

using Reader::UI::SoundTransition;

const std::map<std::string, std::string> ADDRESSES = {{"waves", "novel/sounds/waves"}, {"bell", "novel/sounds/bell"}};

class Music : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::UseHeadlessDrivers();
        audio = std::make_unique<Platform::MixerAudio>();
        ASSERT_TRUE(audio->ok());
        mixer.AddGroup(Reader::UI::MUSIC_GROUP, "Music");
        float pitch = 0.05f;
        for (const auto& [name, address] : ADDRESSES) {
            const Platform::DecodedClip clip = audio->Decode(Ogg(2.0f, 22050, pitch += 0.02f), name);
            ASSERT_TRUE(clip) << clip.error;
            pack.AddClip(address, clip.clip);
        }
        bg.Build({nullptr, &mixer, audio.get()});
    }
    void TearDown() override {
        // The sources stop through the backend, so they go before it.
        canvas.root.Destroy();
        canvas.loop.Tick(0);
    }
    SoundTransition& sound() { return *bg.parts.sound; }
    Engine::AudioSource& Source(size_t i) { return *sound().sources[i]; }
    // What the coordinator does with a page's sound.
    void Page(const std::string& name) {
        if (name == "silence") {
            sound().Stop();
        } else if (!name.empty() && !sound().IsCurrent(name)) {
            ASSERT_TRUE(bg.Run(sound().LoadClip(name)));
            if (sound().isLoading()) {
                sound().Play();
            }
        }
    }
    // The volume the source of `name` plays at (0 when no source plays it).
    float Heard(const std::string& name) {
        float loudest = 0;
        for (Engine::AudioSource* s : sound().sources) {
            if (s->clip && s->clip->name == name && s->isPlaying()) {
                loudest = std::max(loudest, s->volume());
            }
        }
        return loudest;
    }
    // Runs frames for `seconds`, checking that no clip is released while a source plays it.
    void Play(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += BackgroundScene::DT) {
            bg.Tick();
            for (const auto& [name, address] : ADDRESSES) {
                if (pack.releases[address] > 0) {
                    EXPECT_EQ(Heard(name), 0) << name << " released while heard";
                }
            }
        }
    }
    int ChannelsInUse() {
        int used = 0;
        for (Engine::AudioSource* s : sound().sources) {
            used += audio->ChannelOf(*s) >= 0;
        }
        return used;
    }

    // Declared first, so that it goes last: the clips the pack holds give their sound back to it.
    std::unique_ptr<Platform::MixerAudio> audio;
    Engine::AudioMixer mixer;
    PrefabCatalog pack;
    HeadlessCanvas canvas;
    BackgroundScene bg{pack, canvas.loop, canvas.root};
};

TEST_F(Music, PageSequencesCrossFadeReleaseAndFreeChannels) {
    struct Volumes {
        float waves;
        float bell;
    };
    struct Case {
        const char* name;
        std::vector<std::string> pages;  // one page a second, the last one measured
        Volumes at025;
        Volumes at05;
        std::map<std::string, int> released;
        int channels;  // in use at the end
    };
    const Case cases[] = {
        {"change", {"waves", "bell"}, {0.5f, 0.5f}, {0, 1}, {{"waves", 1}, {"bell", 0}}, 1},
        {"silence", {"waves", "silence"}, {0.5f, 0}, {0, 0}, {{"waves", 1}, {"bell", 0}}, 0},
        {"no sound keeps the music", {"waves", ""}, {1, 0}, {1, 0}, {{"waves", 0}, {"bell", 0}}, 1},
        {"the same music again", {"waves", "waves"}, {1, 0}, {1, 0}, {{"waves", 0}, {"bell", 0}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pack.releases.clear();
        for (size_t i = 0; i + 1 < c.pages.size(); ++i) {
            Page(c.pages[i]);
            Play(1.0f);
        }
        pack.releases.clear();
        Page(c.pages.back());
        Play(0.25f);
        EXPECT_NEAR(Heard("waves"), c.at025.waves, 0.11f);
        EXPECT_NEAR(Heard("bell"), c.at025.bell, 0.11f);
        Play(0.3f);
        EXPECT_NEAR(Heard("waves"), c.at05.waves, 0.01f);
        EXPECT_NEAR(Heard("bell"), c.at05.bell, 0.01f);
        for (const auto& [name, count] : c.released) {
            EXPECT_EQ(pack.releases[ADDRESSES.at(name)], count) << name;
        }
        EXPECT_EQ(ChannelsInUse(), c.channels);
        sound().Dispose();
        EXPECT_EQ(ChannelsInUse(), 0);
        bg.container.UnloadAll();
        bg.container.Collect(pack.locations);
    }
}

// Music, silence and the same music again within the fade: the fading source lets its clip go
// without releasing it, since the new source plays it.
TEST_F(Music, AQuickReturnKeepsTheClipThatPlaysAgain) {
    Page("waves");
    Play(1.0f);
    Page("silence");
    Play(0.2f);
    const float fading = Heard("waves");
    EXPECT_NEAR(fading, 0.6f, 0.11f);
    Page("waves");
    EXPECT_EQ(sound().resNames(), (std::vector<std::string>{"waves", "waves"}));
    Play(0.35f);
    // The sources take turns, the first music in the second one.
    EXPECT_EQ(Source(1).volume(), 0);  // the old one has faded out and stopped
    EXPECT_EQ(audio->ChannelOf(Source(1)), -1);
    EXPECT_NEAR(Source(0).volume(), 0.7f, 0.11f);
    Play(0.5f);
    EXPECT_EQ(Heard("waves"), 1);
    EXPECT_EQ(pack.releases["novel/sounds/waves"], 0);
    EXPECT_TRUE(sound().IsCurrent("waves"));
    EXPECT_EQ(sound().resNames(), (std::vector<std::string>{"waves", ""}));
}

TEST_F(Music, TheMusicSwitchSilencesItAtMinus80DecibelsAndBringsItBackWithoutRestarting) {
    Page("waves");
    Play(1.0f);
    Engine::AudioSource& source = Source(sound().sourceIndex());
    const int channel = audio->ChannelOf(source);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME);
    mixer.SetFloat("Music", Engine::SILENT_DECIBELS);
    Play(0.1f);
    EXPECT_EQ(Mix_Volume(channel, -1), 0);
    EXPECT_TRUE(source.isPlaying());
    const float before = source.time();
    Play(0.5f);
    mixer.SetFloat("Music", 0);
    Play(0.1f);
    EXPECT_EQ(audio->ChannelOf(source), channel);
    EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME);
    EXPECT_GT(source.time(), before);
    EXPECT_EQ(source.volume(), 1);
}

TEST_F(Music, ATransitionTimeOfZeroSwitchesAtOnceAndAMissingClipKeepsTheMusic) {
    sound().transitionTime = 0;
    Page("waves");
    EXPECT_EQ(Heard("waves"), 1);
    Page("bell");
    Play(0.05f);
    EXPECT_EQ(Heard("waves"), 0);
    EXPECT_EQ(Heard("bell"), 1);
    EXPECT_EQ(pack.releases["novel/sounds/waves"], 1);

    LogCapture log;
    Page("thunder");
    Play(0.1f);
    EXPECT_TRUE(log.Contains("Resource not found: `thunder`. Possibly missing alias, or alias parameters."));
    EXPECT_EQ(Heard("bell"), 1);
    EXPECT_TRUE(sound().IsCurrent("bell"));
    EXPECT_FALSE(sound().isLoading());
}

}  // namespace
}  // namespace folio::testing

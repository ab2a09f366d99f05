/*
 * Checks loading and unloading scenes by name, building objects from templates, and audio playback
 * through a mixer. A scene is registered with a function that fills it; a load request returns an
 * operation that finishes during a later tick, so the tests look at the operation, the manager's
 * list and the world's scene count before and after ticking. The audio test is separate and sets
 * up its own world.
 */
#include "engine/scene_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/audio.h"
#include "engine/frame_loop.h"
#include "engine/object_template.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "tests/support/log_capture.h"

namespace folio::Engine {
namespace {

class SceneManagerTest : public ::testing::Test {
protected:
    FrameLoop loop;
    World world{loop};
    // Declared last because it is built from the two members above, and so it is destroyed before
    // them.
    SceneManager scenes{world, loop};
};

TEST_F(SceneManagerTest, LoadsAdditivelyOnTheNextFrameWithProgressAndUnloads) {
    scenes.Register("Menu", [](Scene& s) { s.CreateObject("menu root"); });
    scenes.Register("Gameplay", [](Scene& s) { s.CreateObject("reader"); });
    auto menu = scenes.LoadSceneAdditive("Menu");
    int completions = 0;
    // The listener is added before the tick that finishes the load, and must be called exactly
    // once.
    menu->completed.Add([&] { ++completions; });
    EXPECT_FALSE(menu->isDone());
    EXPECT_FLOAT_EQ(menu->progress(), 0);
    loop.Tick(0.016f);
    EXPECT_TRUE(menu->isDone());
    EXPECT_FLOAT_EQ(menu->progress(), 1);
    EXPECT_EQ(completions, 1);

    // The returned operation is dropped here, and the load goes ahead without it.
    scenes.LoadSceneAdditive("Gameplay");
    loop.Tick(0.016f);
    EXPECT_EQ(scenes.loadedScenes(), (std::vector<std::string>{"Menu", "Gameplay"}));
    ASSERT_NE(scenes.GetScene("Gameplay"), nullptr);
    EXPECT_NE(scenes.GetScene("Gameplay")->FindRoot("reader"), nullptr);

    EXPECT_TRUE(scenes.UnloadScene("Menu"));
    // The name leaves the manager's list at once, while the scene itself goes in the next tick. A
    // second unload therefore finds nothing and returns false.
    EXPECT_EQ(scenes.loadedScenes(), (std::vector<std::string>{"Gameplay"}));
    loop.Tick(0.016f);
    EXPECT_EQ(world.sceneCount(), 1u);
    EXPECT_FALSE(scenes.UnloadScene("Menu"));
}

TEST_F(SceneManagerTest, AnUnloadHandleIsDoneOnceTheSceneHasGone) {
    scenes.Register("Gameplay", [](Scene& s) { s.CreateObject("reader"); });
    EXPECT_EQ(scenes.UnloadSceneAsync("Gameplay"), nullptr) << "not loaded";
    scenes.LoadSceneAdditive("Gameplay");
    loop.Tick(0.016f);
    auto unload = scenes.UnloadSceneAsync("Gameplay");
    ASSERT_NE(unload, nullptr);
    EXPECT_FALSE(unload->isDone());
    EXPECT_TRUE(scenes.loadedScenes().empty());
    // The same frame loads the scene again: the new one must not keep the old handle waiting.
    scenes.LoadSceneAdditive("Gameplay");
    loop.Tick(0.016f);
    EXPECT_EQ(world.sceneCount(), 1u) << "the old scene went at the end of the frame";
    loop.Tick(0.016f);
    EXPECT_TRUE(unload->isDone());
    EXPECT_FLOAT_EQ(unload->progress(), 1);
    EXPECT_EQ(scenes.loadedScenes(), std::vector<std::string>{"Gameplay"});
}

TEST_F(SceneManagerTest, UnknownOrFailingScenesFailTheirOperation) {
    testing::LogCapture log;
    // Throwing after an object was created checks that a partly built scene is removed too, and
    // not just left off the list.
    scenes.Register("Broken", [](Scene& s) {
        s.CreateObject("half built");
        throw std::runtime_error("set-up failed");
    });
    auto unknown = scenes.LoadSceneAdditive("Nowhere");
    auto broken = scenes.LoadSceneAdditive("Broken");
    loop.Tick(0.016f);
    EXPECT_TRUE(unknown->isDone());
    EXPECT_TRUE(unknown->failed());
    EXPECT_TRUE(broken->failed());
    EXPECT_TRUE(scenes.loadedScenes().empty());
    // The half-built scene is gone from the world after one more tick.
    loop.Tick(0.016f);
    EXPECT_EQ(world.sceneCount(), 0u);
    // One line for the unknown name and one for the set-up that threw.
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(SceneManagerTest, TemplatesMakeAFreshObjectEachTime) {
    Scene& scene = world.CreateScene("Test");
    SceneObject& list = scene.CreateObject("list");
    // The function runs again for every instance, so the rows share no objects and both have their
    // own label.
    ObjectTemplate row("row", [](SceneObject& o) {
        o.rectTransform().SetSizeDelta({100, 20});
        o.CreateChild("label");
    });
    SceneObject& a = row.Instantiate(list);
    SceneObject& b = row.Instantiate(list);
    EXPECT_NE(&a, &b);
    EXPECT_EQ(list.childCount(), 2u);
    EXPECT_NE(b.FindChild("label"), nullptr);
    // Instantiating into a scene instead of an object makes a root, which has no parent.
    EXPECT_EQ(row.Instantiate(scene).parent(), nullptr);
}

TEST(Audio, SourcesPlayThroughTheMixersMusicVolume) {
    FrameLoop loop;
    World world{loop};
    AudioMixer mixer;
    mixer.AddGroup("Music", "Music");
    auto& source = world.CreateScene("Test").CreateObject("music").AddComponent<AudioSource>();
    source.clip = std::make_shared<AudioClip>(AudioClip{"theme", 1.0f, nullptr});
    source.mixer = &mixer;
    source.outputGroup = "Music";
    source.SetVolume(0.5f);
    EXPECT_FALSE(mixer.SetFloat("Missing", -10));
    EXPECT_TRUE(mixer.SetFloat("Music", -20));
    EXPECT_FLOAT_EQ(*mixer.GetFloat("Music"), -20);
    // Decibels turn into a factor of 10^(dB / 20), so -20 dB is 0.1, and 0.1 times the source's
    // own 0.5 is 0.05.
    EXPECT_NEAR(source.effectiveVolume(), 0.05f, 1e-6f);
    mixer.SetFloat("Music", SILENT_DECIBELS);
    // The silent level must give exactly zero, not merely a very small volume.
    EXPECT_FLOAT_EQ(source.effectiveVolume(), 0);

    source.Play();
    // Six ticks of 0.2 s make 1.2 s, which is past the end of the one-second clip.
    for (int i = 0; i < 6; ++i) {
        loop.Tick(0.2f);
    }
    EXPECT_FALSE(source.isPlaying());  // a one-second clip without loop has ended
    source.loop = true;
    source.Play();
    for (int i = 0; i < 6; ++i) {
        loop.Tick(0.2f);
    }
    EXPECT_TRUE(source.isPlaying());
    // Play starts again from the beginning, and 1.2 s wraps round the one-second clip to 0.2 s.
    EXPECT_NEAR(source.time(), 0.2f, 1e-4f);
}

}  // namespace
}  // namespace folio::Engine

/*
 * Tests animators described in prefab JSON, from parsing to playing and to the messages for bad
 * input. The fixture first teaches the registry how to read components, then a prefab is parsed
 * against it, built into the scene and advanced by ticking the loop. The error cases stop at
 * validation and build nothing.
 */
#include "ui/prefab_animator.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/animator.h"
#include "engine/frame_loop.h"
#include "engine/prefab.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace folio::Animation {
namespace {

using Engine::Prefab;
using Engine::SceneObject;
using Engine::Vec2;

class PrefabAnimatorTest : public ::testing::Test {
protected:
    // Both sets of readers must be registered before a test parses or validates a prefab, since
    // that is how the Animator type becomes known.
    PrefabAnimatorTest() {
        Engine::RegisterEngineComponentReaders(registry);
        RegisterAnimatorReader(registry);
    }
    Engine::PrefabRegistry registry;
    // The world is constructed on the loop, so the loop is declared first and is destroyed last.
    Engine::FrameLoop loop;
    Engine::World world{loop};
    Engine::Scene& scene = world.CreateScene("Test");
};

TEST_F(PrefabAnimatorTest, TheFirstStatePlaysOnEnableOnEveryBuildSeparately) {
    const Prefab prefab = Prefab::Parse("wind", R"({"name": "wind", "components": [{"type": "Animator", "states": [
        {"name": "Blow", "length": 1, "loop": true, "speed": 1,
         "clip": [{"modifier": "RTPosition", "from": [0, 0], "to": [100, 0]},
                  {"modifier": "FadingAnimation", "other": {"modifier": "Scaling", "from_scale": [1, 1, 1], "to_scale": [2, 2, 1]}}]},
        {"name": "Still", "length": 2}]}]})",
                                        registry);
    SceneObject& a = prefab.Instantiate(scene, {});
    // This tick passes before b exists. After the next one a has played 0.5 s and b 0.25 s of a
    // one-second clip, which puts them near x = 50 and 25.
    loop.Tick(0.25f);
    SceneObject& b = prefab.Instantiate(scene, {});
    loop.Tick(0.25f);
    const auto* animator = a.GetComponent<Engine::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Blow"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().loop);
    // Each object runs its own modifiers: a has played twice as long as b.
    const float ax = a.rectTransform().anchoredPosition().x;
    const float bx = b.rectTransform().anchoredPosition().x;
    EXPECT_GT(ax, 0);
    EXPECT_GT(bx, 0);
    EXPECT_NEAR(ax, 2 * bx, 1.0f);
    EXPECT_GT(a.rectTransform().localScale().x, 1.0f);
}

TEST_F(PrefabAnimatorTest, RefusesBadStatesAndModifiers) {
    struct Case {
        const char* states;
        const char* message;
    };
    // Each row breaks one rule, and the message names the state once its name is known. The
    // duplicate row gives no lengths and is still refused for its names, so a length may be left
    // out.
    const Case cases[] = {
        {"[]", "Animator: `states` must be a non-empty list"},
        {R"([{"length": 1}])", "Animator: `name` must be a non-empty string"},
        {R"([{"name": "A", "length": 0}])", "Animator: state `A`: `length` must be above 0"},
        {R"([{"name": "A"}, {"name": "A"}])", "Animator: two states named `A`"},
        {R"([{"name": "A", "clip": [{"modifier": "Spin"}]}])", "Animator: state `A`: unknown modifier `Spin`"},
        {R"([{"name": "A", "clip": [{"modifier": "RTPosition", "from": 1}]}])",
         "Animator: state `A`: RTPosition: `from` must be [x, y]"},
        {R"([{"name": "A", "clip": [{"modifier": "PlayTime", "play_time": 1}]}])",
         "Animator: state `A`: PlayTime: `other` must be a modifier"},
        {R"([{"name": "A", "clip": [{"modifier": "DisableOnEnd", "when": 1}]}])",
         "Animator: state `A`: DisableOnEnd: unknown member `when`"},
        {R"([{"name": "A", "clip": [{"modifier": "Shake", "swings": "many"}]}])",
         "Animator: state `A`: Shake: `swings` must be a number"},
    };
    for (const Case& c : cases) {
        const std::string json =
            std::string(R"({"name": "fx", "components": [{"type": "Animator", "states": )") + c.states + "}]}";
        // Validation returns the message as an optional, prefixed with the prefab and the node,
        // which share the name `fx` here because the component sits on the root.
        EXPECT_EQ(Engine::ValidatePrefab("fx", json, registry, {}),
                  std::optional<std::string>(std::string("Prefab `fx`: node `fx`: ") + c.message))
            << c.states;
    }
}

}  // namespace
}  // namespace folio::Animation

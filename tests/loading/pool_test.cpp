#include "loading/pool.h"

#include <gtest/gtest.h>

#include "engine/frame_loop.h"
#include "engine/object_template.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace folio::Loading {
namespace {

class PoolTest : public ::testing::Test {
protected:
    Engine::FrameLoop loop;
    Engine::World world{loop};
    Engine::Scene& scene = world.CreateScene("Menu");
    Engine::SceneObject& host = scene.CreateObject("Pool");
    Pool& pool = host.AddComponent<Pool>();
    int made = 0;
    Engine::ObjectTemplate icon{"Icon", [this](Engine::SceneObject& o) {
                                    ++made;
                                    o.AddComponent<PooledObject>();
                                }};
    Engine::ObjectTemplate plain{"Plain", [this](Engine::SceneObject&) { ++made; }};
};

TEST_F(PoolTest, HandsOutTheLastReleasedAndMakesNewOnesWhenEmpty) {
    Engine::SceneObject& a = pool.Get(icon);
    Engine::SceneObject& b = pool.Get(icon);
    EXPECT_NE(&a, &b);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(a.parent(), nullptr);
    pool.Release(icon, a);
    pool.Release(icon, b);
    EXPECT_FALSE(a.activeSelf());
    EXPECT_EQ(a.parent(), &host);
    EXPECT_EQ(&pool.Get(icon), &b);
    EXPECT_EQ(b.parent(), nullptr);
    EXPECT_EQ(&pool.Get(icon), &a);
    EXPECT_EQ(made, 2);
    // Objects without a PooledObject are pooled too.
    Engine::SceneObject& p = pool.Get(plain);
    pool.Release(plain, p);
    pool.Release(plain, p);
    EXPECT_EQ(pool.idleCount(plain), 1u);
}

TEST_F(PoolTest, AnActivePooledObjectIsPushedOnceSoTwoGetsNeverShareIt) {
    Engine::SceneObject& a = pool.Get(icon);
    a.SetActive(true);
    // Releasing deactivates it, which makes its PooledObject release it again: once only.
    pool.Release(icon, a);
    EXPECT_EQ(pool.idleCount(icon), 1u);
    Engine::SceneObject& first = pool.Get(icon);
    Engine::SceneObject& second = pool.Get(icon);
    EXPECT_NE(&first, &second);

    // Disabling an object that came from the pool returns it by itself.
    first.SetActive(true);
    first.SetActive(false);
    EXPECT_EQ(pool.idleCount(icon), 1u);
    EXPECT_EQ(first.parent(), &host);
}

TEST_F(PoolTest, APooledObjectBeingDestroyedOrWithoutAPoolDoesNothing) {
    Engine::SceneObject& a = pool.Get(icon);
    a.Destroy();
    loop.Tick(0.016f);
    EXPECT_EQ(pool.idleCount(icon), 0u);
    // Made elsewhere: no pool to go back to.
    Engine::SceneObject& stray = icon.Instantiate(scene);
    stray.SetActive(false);
    EXPECT_EQ(pool.idleCount(icon), 0u);
    EXPECT_EQ(stray.parent(), nullptr);
    // An idle object destroyed with the pool's scene is not handed out.
    Engine::SceneObject& b = pool.Get(icon);
    pool.Release(icon, b);
    b.Destroy();
    loop.Tick(0.016f);
    Engine::SceneObject& c = pool.Get(icon);
    EXPECT_FALSE(c.isDestroying());
}

}  // namespace
}  // namespace folio::Loading

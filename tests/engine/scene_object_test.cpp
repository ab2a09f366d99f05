/*
 * Checks the life of scene objects and their components: callback order, activity inherited from
 * parents, deferred destruction, searches, sibling order and reparenting. A recording component
 * writes its tag and callback name to a list owned by the fixture. The tests change the tree, tick
 * the loop where an update or a destruction is due, then take the list and compare it as a whole,
 * so an extra or missing callback fails as well as a wrong order.
 */
#include "engine/scene_object.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/world.h"
#include "tests/support/log_capture.h"

namespace folio::Engine {
namespace {

using Calls = std::vector<std::string>;

// Several recorders share one list by reference, which is what makes the order between components
// visible. The list must outlive them all.
class Recorder : public Component {
public:
    Recorder(Calls& calls, std::string tag) : calls_(calls), tag_(std::move(tag)) {}
    std::function<void()> onUpdate;

protected:
    void Awake() override { calls_.push_back(tag_ + ".Awake"); }
    void OnEnable() override { calls_.push_back(tag_ + ".OnEnable"); }
    void OnDisable() override { calls_.push_back(tag_ + ".OnDisable"); }
    void Update(float) override {
        // Recorded before onUpdate runs, so the entry is there even when that function throws.
        calls_.push_back(tag_ + ".Update");
        if (onUpdate) {
            onUpdate();
        }
    }
    void OnDestroy() override { calls_.push_back(tag_ + ".OnDestroy"); }

private:
    Calls& calls_;
    std::string tag_;
};

class SceneObjectTest : public ::testing::Test {
protected:
    Calls calls;  // outlives the world, whose teardown still records
    FrameLoop loop;
    World world{loop};
    Scene& scene = world.CreateScene("Test");

    Recorder& Add(SceneObject& o, const std::string& tag) { return o.AddComponent<Recorder>(calls, tag); }
    // Hands over the recorded calls and leaves the list empty, so the next comparison covers just
    // what happened since. Tests also call it to drop the set-up calls.
    Calls Take() { return std::exchange(calls, {}); }
};

TEST_F(SceneObjectTest, LifecycleRunsInItsDocumentedOrder) {
    SceneObject& parent = scene.CreateObject("parent");
    SceneObject& child = parent.CreateChild("child");
    Add(parent, "p");
    Add(child, "c");
    // Awake and OnEnable run inside AddComponent, so no tick is needed to see them.
    EXPECT_EQ(Take(), (Calls{"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable"}));

    loop.Tick(0.1f);
    EXPECT_EQ(Take(), (Calls{"p.Update", "c.Update"}));

    parent.SetActive(false);
    EXPECT_EQ(Take(), (Calls{"p.OnDisable", "c.OnDisable"}));
    // Switching the parent off leaves the child's own flag alone, which is how the child can come
    // back with the parent.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    loop.Tick(0.1f);
    EXPECT_EQ(Take(), Calls{});

    parent.SetActive(true);
    EXPECT_EQ(Take(), (Calls{"p.OnEnable", "c.OnEnable"}));

    parent.Destroy();
    EXPECT_TRUE(parent.isDestroying());
    // Deferred: the objects still update in this frame and go at its end.
    loop.Tick(0.1f);
    // The whole subtree is disabled before anything in it gets OnDestroy, so an OnDestroy here
    // never runs while a relative is still enabled.
    EXPECT_EQ(Take(), (Calls{"p.Update", "c.Update", "p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
    EXPECT_EQ(scene.rootCount(), 0u);
}

TEST_F(SceneObjectTest, ActiveInHierarchyFollowsEveryAncestor) {
    SceneObject& a = scene.CreateObject("a");
    SceneObject& b = a.CreateChild("b");
    SceneObject& c = b.CreateChild("c");
    Add(c, "c");
    Take();
    b.SetActive(false);
    // The child is already inactive through b, so changing its own flag calls nothing. That flag
    // then keeps it off when b returns, leaving the single OnDisable caused by b.
    c.SetActive(false);
    b.SetActive(true);  // c stays off by itself
    EXPECT_FALSE(c.activeInHierarchy());
    EXPECT_EQ(Take(), (Calls{"c.OnDisable"}));

    c.SetActive(true);
    a.SetActive(false);
    a.SetActive(true);
    // With its own flag on again, the component follows a, two levels up.
    EXPECT_EQ(Take(), (Calls{"c.OnEnable", "c.OnDisable", "c.OnEnable"}));
}

TEST_F(SceneObjectTest, DisabledComponentsAreNotUpdatedAndAddedOnesStartNextFrame) {
    SceneObject& o = scene.CreateObject("o");
    Recorder& first = Add(o, "a");
    first.onUpdate = [&] {
        // Without this test, another component would be added in every frame.
        if (o.componentCount() == 1) {
            Add(o, "b");
        }
    };
    Take();
    loop.Tick(0.1f);
    // The new component wakes and is enabled in the middle of the update pass, but its first
    // Update waits for the next frame.
    EXPECT_EQ(Take(), (Calls{"a.Update", "b.Awake", "b.OnEnable"}));
    first.SetEnabled(false);
    loop.Tick(0.1f);
    EXPECT_EQ(Take(), (Calls{"a.OnDisable", "b.Update"}));
}

TEST_F(SceneObjectTest, AComponentSwitchedOffAndOnAgainUpdatesOncePerFrame) {
    SceneObject& o = scene.CreateObject("o");
    Recorder& a = Add(o, "a");
    Add(o, "b");
    Take();
    a.SetEnabled(false);
    // Back on before any tick: if the earlier place in the update order were kept beside the new
    // one, the component would update twice.
    a.SetEnabled(true);
    loop.Tick(0.1f);
    // Updates follow the order of enabling: a came back after b.
    EXPECT_EQ(Take(), (Calls{"a.OnDisable", "a.OnEnable", "b.Update", "a.Update"}));
    o.SetActive(false);
    o.SetActive(true);
    Take();
    loop.Tick(0.1f);
    // Reactivating the object enables its components in the order they were added, which puts a in
    // front again.
    EXPECT_EQ(Take(), (Calls{"a.Update", "b.Update"}));
}

TEST_F(SceneObjectTest, DestroyingParentAndChildInOneFrameTearsDownEachOnce) {
    SceneObject& parent = scene.CreateObject("parent");
    SceneObject& child = parent.CreateChild("child");
    Add(child, "c");
    Take();
    child.Destroy();
    parent.Destroy();
    child.Destroy();
    // Taken before the tick because the reference to the child is no longer valid afterwards. The
    // token can still be asked then, and has expired.
    auto token = child.LivenessToken();
    loop.Tick(0.1f);
    EXPECT_EQ(Take(), (Calls{"c.Update", "c.OnDisable", "c.OnDestroy"}));
    EXPECT_TRUE(token.expired());
}

TEST_F(SceneObjectTest, AFailingCallbackEndsOnlyItself) {
    testing::LogCapture log;
    SceneObject& o = scene.CreateObject("o");
    Add(o, "a").onUpdate = [] { throw std::runtime_error("update broke"); };
    Add(o, "b");
    Take();
    loop.Tick(0.1f);
    // The exception from a does not stop the pass, so b is updated in the same frame.
    EXPECT_EQ(Take(), (Calls{"a.Update", "b.Update"}));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].message, "update broke");
}

TEST_F(SceneObjectTest, FindsComponentsBelowInDrawingOrderWithOrWithoutInactiveParts) {
    SceneObject& root = scene.CreateObject("root");
    SceneObject& first = root.CreateChild("first");
    SceneObject& off = root.CreateChild("off");
    SceneObject& deep = off.CreateChild("deep");
    Recorder& a = Add(first, "a");
    Recorder& b = Add(deep, "b");
    // Added last but expected first: the result follows the tree, an object before its children,
    // and not the order of adding.
    Recorder& c = Add(root, "c");
    off.SetActive(false);
    std::vector<Recorder*> found;
    root.GetComponentsInChildren(found, true);
    EXPECT_EQ(found, (std::vector<Recorder*>{&c, &a, &b}));
    found.clear();
    root.GetComponentsInChildren(found, false);
    EXPECT_EQ(found, (std::vector<Recorder*>{&c, &a}));
    // The search starts at the object itself and then goes up. It finds b although that object is
    // inactive, while "off" has no recorder and gets the root's.
    EXPECT_EQ(deep.GetComponentInParent<Recorder>(), &b);
    EXPECT_EQ(off.GetComponentInParent<Recorder>(), &c);
}

TEST_F(SceneObjectTest, SiblingOrderMovesToTheEndOrTheTop) {
    SceneObject& root = scene.CreateObject("root");
    for (const char* name : {"a", "b", "c", "d"}) {
        root.CreateChild(name);
    }
    auto names = [&] {
        std::string out;
        for (size_t i = 0; i < root.childCount(); ++i) {
            out += root.GetChild(i).name();
        }
        return out;
    };
    root.FindChild("b")->SetAsLastSibling();
    EXPECT_EQ(names(), "acdb");
    root.FindChild("d")->SetAsFirstSibling();
    EXPECT_EQ(names(), "dacb");
    // The index counts places after the object is taken out: "dacb" without d is "acb", and
    // inserting at 2 gives "acdb".
    root.FindChild("d")->SetSiblingIndex(2);
    EXPECT_EQ(names(), "acdb");
    EXPECT_EQ(root.FindChild("b")->siblingIndex(), 3u);
}

TEST_F(SceneObjectTest, ReparentingFollowsTheNewParentsActivityAndRefusesCycles) {
    testing::LogCapture log;
    SceneObject& off = scene.CreateObject("off");
    off.SetActive(false);
    SceneObject& on = scene.CreateObject("on");
    SceneObject& child = on.CreateChild("child");
    Add(child, "c");
    Take();

    EXPECT_TRUE(child.SetParent(&off));
    EXPECT_EQ(Take(), (Calls{"c.OnDisable"}));
    EXPECT_EQ(off.childCount(), 1u);
    EXPECT_EQ(on.childCount(), 0u);

    // The child is already below "off", so this would close a loop. The call returns false, logs
    // one error and leaves the tree as it was.
    EXPECT_FALSE(off.SetParent(&child));
    EXPECT_EQ(child.parent(), &off);
    EXPECT_EQ(log.Errors().size(), 1u);

    Scene& other = world.CreateScene("Other");
    SceneObject& holder = other.CreateObject("holder");
    off.SetActive(true);
    EXPECT_TRUE(child.SetParent(&holder));
    EXPECT_EQ(&child.scene(), &other);
    // The OnEnable comes from switching "off" on while the child is still under it. The move to
    // another active parent, even in another scene, changes no activity and so calls nothing.
    EXPECT_EQ(Take(), (Calls{"c.OnEnable"}));
}

TEST_F(SceneObjectTest, UnloadingASceneDestroysItsObjectsAtTheEndOfTheFrame) {
    SceneObject& o = scene.CreateObject("o");
    Add(o, "a");
    Take();
    world.UnloadScene(scene);
    // The scene can no longer be found by name straight away, yet its objects get one last update
    // before they are destroyed.
    EXPECT_EQ(world.FindScene("Test"), nullptr);
    loop.Tick(0.1f);
    EXPECT_EQ(Take(), (Calls{"a.Update", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(world.sceneCount(), 0u);
}

}  // namespace
}  // namespace folio::Engine

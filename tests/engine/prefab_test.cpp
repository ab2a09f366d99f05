/*
 * Reads prefabs from JSON text, builds them into a scene and checks the tree, the error messages
 * and the order of the build. Parsing turns the text into a reusable prefab with the help of the
 * component readers in the registry, and instantiating then creates the objects. Pictures matter
 * at both stages: an optional check of their paths while parsing and a lookup of the sprites while
 * building. Validation reports the same messages as parsing but returns them where parsing throws.
 */
#include "engine/prefab.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/canvas_group.h"
#include "engine/frame_loop.h"
#include "engine/image.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace folio::Engine {
namespace {

class PrefabTest : public ::testing::Test {
protected:
    // The tests name components by type in their JSON, so the readers have to be in place before
    // any of them parses.
    PrefabTest() { RegisterEngineComponentReaders(registry); }

    // Captures the fixture and looks in the map when it is called, so the returned function must
    // not outlive the test.
    PictureExists Exists() const {
        return [this](std::string_view path) { return sprites.count(std::string(path)) != 0; };
    }
    PrefabPictures Pictures() const {
        // Null is the answer for an unknown path, and the build turns it into an error. The return
        // type is spelled out because the two branches, a null pointer and a shared pointer, would
        // not settle it alone.
        return [this](std::string_view path) -> std::shared_ptr<const Sprite> {
            auto it = sprites.find(std::string(path));
            return it == sprites.end() ? nullptr : it->second;
        };
    }

    PrefabRegistry registry;
    // The only picture that exists in these tests; other paths count as missing.
    std::map<std::string, std::shared_ptr<const Sprite>> sprites{
        {"images/a.png", std::make_shared<Sprite>(Sprite{"a", {10, 20}, nullptr})}};
    FrameLoop loop;
    World world{loop};
    Scene& scene = world.CreateScene("Test");
};

// Sets every rectangle member to something other than its default, so a member that was not read
// would show.
TEST_F(PrefabTest, BuildsTheTreeAsWritten) {
    const Prefab prefab = Prefab::Parse("fig", R"({
        "name": "root",
        "rect": {"anchor_min": [0, 0.5], "anchor_max": [1, 0.5], "pivot": [0.5, 0],
                 "position": [3, 4], "size": [300, 400], "scale": [2, 2]},
        "components": [{"type": "CanvasGroup", "alpha": 0.5, "interactable": false}],
        "children": [
            {"name": "face", "active": false,
             "components": [{"type": "Image", "picture": "images/a.png", "color": "#ff000080",
                             "preserve_aspect": true}]},
            {"name": "plain"}
        ]})",
                                        registry, Exists());
    // The prefab lists the pictures it uses, so they can be known before anything is built.
    EXPECT_EQ(prefab.pictures(), std::vector<std::string>{"images/a.png"});

    SceneObject& made = prefab.Instantiate(scene, Pictures());
    EXPECT_EQ(made.name(), "root");
    EXPECT_TRUE(made.activeSelf());
    const RectTransform& rt = made.rectTransform();
    EXPECT_EQ(rt.anchorMin(), (Vec2{0, 0.5f}));
    EXPECT_EQ(rt.anchorMax(), (Vec2{1, 0.5f}));
    EXPECT_EQ(rt.pivot(), (Vec2{0.5f, 0}));
    EXPECT_EQ(rt.anchoredPosition(), (Vec2{3, 4}));
    EXPECT_EQ(rt.sizeDelta(), (Vec2{300, 400}));
    // The file gives two numbers for the scale; z is filled in as 1.
    EXPECT_EQ(rt.localScale(), (Vec3{2, 2, 1}));
    ASSERT_NE(made.GetComponent<CanvasGroup>(), nullptr);
    EXPECT_FLOAT_EQ(made.GetComponent<CanvasGroup>()->alpha(), 0.5f);
    EXPECT_FALSE(made.GetComponent<CanvasGroup>()->interactable());

    ASSERT_EQ(made.childCount(), 2u);
    SceneObject& face = made.GetChild(0);
    EXPECT_EQ(face.name(), "face");
    EXPECT_FALSE(face.activeSelf());
    const Image* image = face.GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    // Compares pointers: the image shares the sprite from the map and does not hold a copy.
    EXPECT_EQ(image->sprite, sprites["images/a.png"]);
    // Hex 80 is 128, so alpha is 128 / 255, about 0.5, and not exactly one half.
    EXPECT_EQ(image->color, (Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_TRUE(image->preserveAspect);
    // Defaults of an empty node: centred anchors and pivot, 100 x 100.
    const RectTransform& plain = made.GetChild(1).rectTransform();
    EXPECT_EQ(plain.anchorMin(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(plain.pivot(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(plain.sizeDelta(), (Vec2{100, 100}));

    // A second build is a separate object.
    SceneObject& again = prefab.Instantiate(scene, Pictures());
    EXPECT_NE(&again, &made);
    EXPECT_EQ(scene.rootCount(), 2u);
}

// Compares whole messages, so their wording and the path of the node in them, such as `r/c` for a
// child, are fixed by this table.
TEST_F(PrefabTest, RefusesBadFilesNamingThePrefab) {
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {"{", "Prefab `fig`: not valid JSON"},
        {"[]", "Prefab `fig`: the file must be a JSON object"},
        {R"({"active": true})", "Prefab `fig`: the root node needs a `name` string"},
        {R"({"name": "r", "colour": 1})", "Prefab `fig`: node `r`: unknown member `colour`"},
        {R"({"name": "r", "active": 1})", "Prefab `fig`: node `r`: `active` must be true or false"},
        {R"({"name": "r", "rect": {"size": [1]}})", "Prefab `fig`: node `r`: rect: `size` must be [x, y]"},
        {R"({"name": "r", "components": [{"type": "Sparkle"}]})",
         "Prefab `fig`: node `r`: unknown component `Sparkle`"},
        {R"({"name": "r", "components": [{"alpha": 1}]})", "Prefab `fig`: node `r`: a component needs a `type` string"},
        {R"({"name": "r", "components": [{"type": "Image", "color": "red"}]})",
         "Prefab `fig`: node `r`: Image: `color` must be \"#rrggbb\" or \"#rrggbbaa\""},
        {R"({"name": "r", "components": [{"type": "CanvasGroup", "alpha": "1"}]})",
         "Prefab `fig`: node `r`: CanvasGroup: `alpha` must be a number"},
        {R"({"name": "r", "children": [{"name": "c", "components": [{"type": "Image", "picture": "images/b.png"}]}]})",
         "Prefab `fig`: node `r/c`: Image: missing picture `images/b.png`"},
        {R"({"name": "r", "children": [3]})", "Prefab `fig`: a child of `r` must be a JSON object"},
        {R"({"name": "r", "children": {}})", "Prefab `fig`: node `r`: `children` must be an array"},
    };
    for (const Case& c : cases) {
        try {
            Prefab::Parse("fig", c.json, registry, Exists());
            // Reached only if parsing did not throw, so a file that is wrongly accepted fails the
            // test.
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const PrefabError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.json;
        }
        // The same text has to give the same message when it is returned instead of thrown.
        EXPECT_EQ(ValidatePrefab("fig", c.json, registry, Exists()), std::optional<std::string>(c.message));
    }
    // A name alone makes a valid file, and no message is returned.
    EXPECT_EQ(ValidatePrefab("fig", R"({"name": "r"})", registry, Exists()), std::nullopt);
}

TEST_F(PrefabTest, RefusesTreesTooDeep) {
    std::string json = R"({"name": "n"})";
    // Each round wraps the text in one more parent, so the result is 41 levels deep.
    for (int i = 0; i < 40; ++i) {
        json = R"({"name": "n", "children": [)" + json + "]}";
    }
    auto error = ValidatePrefab("deep", json, registry, Exists());
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("nested deeper than"), std::string::npos) << *error;
}

TEST_F(PrefabTest, ABuildWithoutItsPictureLeavesNothingActive) {
    // Read without a check (every picture accepted), built where the picture is missing.
    const Prefab prefab = Prefab::Parse(
        "fig", R"({"name": "r", "children": [{"name": "c", "components": [{"type": "Image", "picture": "images/x.png"}]}]})",
        registry);
    // Parsing had no picture check, so the missing picture is only noticed halfway through the
    // build, when the root already exists.
    try {
        prefab.Instantiate(scene, Pictures());
        ADD_FAILURE() << "built without its picture";
    } catch (const PrefabError& e) {
        EXPECT_EQ(std::string(e.what()), "Prefab `fig`: missing picture `images/x.png`");
    }
    // The unfinished root is still in the scene, but it is inactive and marked for destruction, so
    // nothing of it can run. The next tick takes it out.
    ASSERT_EQ(scene.rootCount(), 1u);
    EXPECT_FALSE(scene.GetRoot(0).activeInHierarchy());
    EXPECT_TRUE(scene.GetRoot(0).isDestroying());
    loop.Tick(0.016f);
    EXPECT_EQ(scene.rootCount(), 0u);
}

TEST_F(PrefabTest, ComponentsAreEnabledOnceTheTreeIsComplete) {
    // A reader registered by a higher layer sees its node's children when it is enabled.
    size_t childrenSeen = 99;
    class Probe : public Component {
    public:
        explicit Probe(size_t& seen) : Component(Tick::None), seen_(seen) {}
        // Looks two levels down, at the children of its first child, so it depends on the whole
        // tree being there when it is enabled.
        void OnEnable() override { seen_ = sceneObject().GetChild(0).childCount(); }
        size_t& seen_;
    };
    // A reader works in two stages: it runs while parsing and returns a function that runs on each
    // build. That function is used after the reader has returned, so it may refer only to things
    // that live longer, such as the counter of this test.
    registry.Register("Probe", [&](const Json&, const PrefabReadContext&) -> ComponentBuild {
        return [&](SceneObject& o, const PrefabPictures&) { o.AddComponent<Probe>(childrenSeen); };
    });
    const Prefab prefab = Prefab::Parse(
        "p", R"({"name": "r", "components": [{"type": "Probe"}], "children": [{"name": "a", "children": [{"name": "b"}]}]})",
        registry);
    prefab.Instantiate(scene, Pictures());
    // Node `a` has one child. The starting value of 99 would remain if the component were never
    // enabled, and 0 would mean it was enabled too early.
    EXPECT_EQ(childrenSeen, 1u);
}

}  // namespace
}  // namespace folio::Engine

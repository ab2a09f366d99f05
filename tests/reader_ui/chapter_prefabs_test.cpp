/*
 * Parses prefab JSON with the chapter's component registry and checks both what comes out and what
 * is refused. The first test goes the whole way, from text through Prefab::Parse and Instantiate
 * to the typed fields of the components on the made object. The second gives short component texts
 * to ValidateChapterPrefab, which returns no value for an accepted prefab and otherwise a message
 * naming prefab, node and fault.
 */
#include "reader_ui/chapter_prefabs.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "reader_ui/emotion_part.h"
#include "reader_ui/part_info.h"

namespace folio::Reader::UI {
namespace {

// The emotions map a key to the name of a child node, so each name on the right must match an
// entry in children. Only the default face starts active.
constexpr const char* FACE = R"({
  "name": "keeper_face_part",
  "components": [
    {"type": "PartInfo", "offset": 3, "image_size": [600, 1200], "part_rect": [220, 80, 160, 180]},
    {"type": "EmotionPart", "default": "neutral", "change_time": 0.3,
     "emotions": {"neutral": "face_neutral", "smile": "face_smile"}}],
  "children": [{"name": "face_neutral"}, {"name": "face_smile", "active": false}]})";

TEST(ChapterPrefabsTest, FigurePartsCarryTheirInfoAndFaces) {
    const Engine::PrefabRegistry registry = ChapterPrefabRegistry();
    const Engine::Prefab prefab = Engine::Prefab::Parse("keeper_face_part", FACE, registry);
    Engine::FrameLoop loop;
    Engine::World world{loop};
    Engine::SceneObject& made = prefab.Instantiate(world.CreateScene("Test"), {});

    const auto* info = made.GetComponent<PartInfo>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->transformOffset, 3);
    EXPECT_EQ(info->imageSize, (Engine::Vec2{600, 1200}));
    EXPECT_EQ(info->partRect, (Engine::Rect{{220, 80}, {160, 180}}));

    const auto* emotion = made.GetComponent<EmotionPart>();
    ASSERT_NE(emotion, nullptr);
    EXPECT_EQ(emotion->defaultEmotion, "neutral");
    EXPECT_FLOAT_EQ(emotion->changeTime, 0.3f);
    ASSERT_EQ(emotion->emotions.size(), 2u);
    EXPECT_EQ(emotion->emotions[0].key, "neutral");
    // The child name has been resolved to an object of this very instance, so "neutral" points at
    // child 0, made from face_neutral.
    EXPECT_EQ(emotion->emotions[0].emotion, &made.GetChild(0));
    EXPECT_EQ(emotion->emotions[1].key, "smile");
    EXPECT_EQ(emotion->emotions[1].emotion, &made.GetChild(1));
    EXPECT_TRUE(emotion->HasEmotion("smile"));
    EXPECT_FALSE(emotion->HasEmotion("angry"));
}

TEST(ChapterPrefabsTest, ValidationNamesTheFault) {
    struct Case {
        const char* components;
        const char* message;  // empty: accepted
    };
    const Case cases[] = {
        {R"({"type": "PartInfo", "offset": 1.5})", "PartInfo: `offset` must be a whole number"},
        {R"({"type": "PartInfo", "part_rect": [0, 0, -1, 3]})",
         "PartInfo: `part_rect` must be [x, y, width, height] with sizes not negative"},
        {R"({"type": "EmotionPart", "default": "neutral", "emotions": {"neutral": "face_x"}})",
         "EmotionPart: emotion `neutral` must name a child of the node"},
        {R"({"type": "EmotionPart", "default": "calm", "emotions": {"neutral": "c"}})",
         "EmotionPart: default emotion `calm` is not among `emotions`"},
        {R"({"type": "EmotionPart", "emotions": {"neutral": "c"}})",
         "EmotionPart: `default` must be a non-empty string"},
        {R"({"type": "Image", "picture": "images/none.png"})", "Image: missing picture `images/none.png`"},
        {R"({"type": "Image", "picture": "images/c.png"})", ""},
        {R"({"type": "Animator", "states": [{"name": "Idle"}]})", ""},
    };
    // Takes the place of a lookup in the chapter's files: images/c.png is the one picture that
    // exists.
    auto exists = [](std::string_view path) { return path == "images/c.png"; };
    for (const Case& c : cases) {
        // Each case becomes the components of a node p with the single child c. That makes "c" a
        // valid emotion target and "face_x" a missing one, and gives the expected messages a
        // common prefix.
        const std::string json =
            std::string(R"({"name": "p", "components": [)") + c.components + R"(], "children": [{"name": "c"}]})";
        const auto error = ValidateChapterPrefab("p", json, exists);
        if (*c.message == '\0') {
            EXPECT_EQ(error, std::nullopt) << c.components;
        } else {
            EXPECT_EQ(error, std::optional<std::string>(std::string("Prefab `p`: node `p`: ") + c.message)) << c.components;
        }
    }
}

}  // namespace
}  // namespace folio::Reader::UI

#pragma once
// A chapter scene with the real resource container over in-memory figure parts, a character
// loader and a story reader; frames tick at fixed steps.

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <utility>

#include "engine/frame_loop.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "reader_ui/character_loader.h"
#include "story/reader.h"
#include "tests/reader_ui/prefab_catalog.h"

namespace folio::testing {

// A part prefab: its PartInfo values and, optionally, more components and children.
inline std::string PartPrefab(const std::string& name, int offset, const std::string& imageSize,
                              const std::string& partRect, const std::string& more = "") {
    return R"({"name": ")" + name + R"(", "components": [{"type": "PartInfo", "offset": )" + std::to_string(offset) +
           R"(, "image_size": )" + imageSize + R"(, "part_rect": )" + partRect + "}" + more + "]}";
}

// Faces of the keeper: calm (default), happy and angry.
inline constexpr const char* FACE_PART = R"({
  "name": "keeper_face_part",
  "components": [
    {"type": "PartInfo", "offset": 5, "image_size": [1000, 2000], "part_rect": [400, 100, 200, 200]},
    {"type": "EmotionPart", "default": "calm", "change_time": 0.2,
     "emotions": {"calm": "face_calm", "happy": "face_happy", "angry": "face_angry"}}],
  "children": [{"name": "face_calm"}, {"name": "face_happy"}, {"name": "face_angry"}]})";

class RoutineHost final : public Engine::Component {
public:
    RoutineHost() : Engine::Component(Engine::Tick::None) {}
};

class FigureFixture : public ::testing::Test {
protected:
    FigureFixture() {
        catalog.Add("harbor/figures/anna_body_part", PartPrefab("anna_body_part", 2, "[1000, 2000]", "[100, 200, 300, 400]"));
        catalog.Add("harbor/figures/body_part", PartPrefab("body_part", 2, "[1000, 2000]", "[0, 0, 10, 10]"));
        catalog.Add("common/figures/dress_part", PartPrefab("dress_part", 0, "[1200, 1800]", "[0, 900, 1200, 900]"));
        catalog.Add("harbor/figures/hair_part", PartPrefab("hair_part", 1, "[1000, 2100]", "[300, 0, 400, 500]"));
        catalog.Add("harbor/figures/bare_part", R"({"name": "bare_part"})");
        catalog.Add("harbor/figures/keeper_face_part", FACE_PART);
        catalog.Add("harbor/figures/sailor", R"({"name": "sailor"})");
        container.Collect(catalog.locations);
        loader.resources = &container;
        loader.reader = &reader;
        place.rectTransform().SetSizeDelta({600, 1000});
    }

    void Tick(int frames = 1, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) {
            loop.Tick(dt);
        }
    }

    // Builds the key through the loader; the figure, or null with the routine's failure.
    struct Built {
        Engine::SceneObject* figure = nullptr;
        std::string error;
        int callbacks = 0;
    };
    static Engine::Routine Capture(Engine::Routine routine, Built& built) {
        try {
            co_await std::move(routine);
        } catch (const std::exception& e) {
            built.error = e.what();
        }
    }
    Built Build(const std::string& key) {
        Built built;
        host.StartRoutine(Capture(loader.Instantiate(key,
                                                     [&built](Engine::SceneObject& made) {
                                                         built.figure = &made;
                                                         ++built.callbacks;
                                                     }),
                                  built));
        for (int i = 0; i < 20 && built.figure == nullptr && built.error.empty(); ++i) {
            Tick();
        }
        return built;
    }
    // Frames until the destroyed objects are gone.
    void Settle() { Tick(2); }

    PrefabCatalog catalog;
    // Outlives the scene, whose emotion parts listen to it.
    ::folio::Reader::Reader reader;
    Engine::FrameLoop loop;
    Engine::World world{loop};
    Engine::Scene& scene = world.CreateScene("Gameplay");
    Engine::SceneObject& root = scene.CreateObject("Reader");
    Engine::SceneObject& place = root.CreateChild("FigurePlace");
    RoutineHost& host = root.AddComponent<RoutineHost>();
    CollectedContainer& container = root.AddComponent<CollectedContainer>(catalog);
    Reader::UI::CharacterLoader& loader = root.AddComponent<Reader::UI::CharacterLoader>();
};

}  // namespace folio::testing

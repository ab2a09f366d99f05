#pragma once
// A chapter scene for figures: the real resource container over an in-memory prefab catalog,
// a character loader wired to it and to a story reader, and a place to put figures in.

#include <string>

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

struct FigureScene {
    // Collects the catalog's locations (call once its prefabs are added) and wires the loader.
    void Ready() {
        container.Collect(catalog.locations);
        loader.resources = &container;
        loader.reader = &reader;
    }
    void Tick(int frames = 1, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) {
            loop.Tick(dt);
        }
    }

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

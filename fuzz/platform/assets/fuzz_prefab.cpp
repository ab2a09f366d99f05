// Any bytes as a chapter prefab: read with every component reader, then built when it reads.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/frame_loop.h"
#include "engine/prefab.h"
#include "engine/scene.h"
#include "engine/world.h"
#include "reader_ui/chapter_prefabs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace folio;
    static const Engine::PrefabRegistry registry = Reader::UI::ChapterPrefabRegistry();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const Engine::Prefab prefab = Engine::Prefab::Parse("fuzz", text, registry);
        Engine::FrameLoop loop;
        Engine::World world{loop};
        prefab.Instantiate(world.CreateScene("Fuzz"), {});
        loop.Tick(0.016f);
    } catch (const Engine::PrefabError&) {
    }
    return 0;
}

// A reader frame drawn by SDL's software renderer at 1080 x 1920 on the offscreen driver: a
// full-screen background and a six-part figure scaled to the screen's height, its face at rest
// (0) or always in a cross-fade (1). The whole frame loop runs (layout, drawing, present).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/offscreen_host.h"
#include "engine/animator.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/pointer_input.h"
#include "engine/scene_object.h"
#include "platform/sdl/sdl_host.h"
#include "reader_ui/dynamic_part.h"
#include "reader_ui/emotion_part.h"
#include "tests/reader_ui/figure_scene.h"

namespace folio::Reader::UI {
namespace {

// The figure scene on a real rendering host. The figure member is set only near the end of the
// constructor, so a null figure covers both a missing host and a failed build, and the benchmark
// needs just that one test.
struct RenderedFigure : testing::FigureScene {
    RenderedFigure() {
        const char* names[] = {"body", "legs", "coat", "hair", "hat"};
        // Paired with names by index, so both arrays must keep the same order and length.
        const char* rects[] = {"[200, 400, 600, 1600]", "[250, 1200, 500, 800]", "[150, 500, 700, 900]",
                               "[300, 0, 400, 500]", "[320, 0, 360, 200]"};
        for (int i = 0; i < 5; ++i) {
            const std::string name = std::string("keeper_") + names[i] + "_part";
            catalog.Add("harbor/figures/" + name, testing::PartPrefab(name, i, "[1000, 2000]", rects[i]));
        }
        catalog.Add("harbor/figures/keeper_face_part", testing::FACE_PART);
        Ready();

        sdl = Platform::SdlHost::Create(loop, world, pointers, bench::SoftwareOffscreenHost(1080, 1920));
        if (!sdl) {
            return;
        }
        root.AddComponent<Engine::CanvasScaler>();
        pointers.SetCanvas(&root.AddComponent<Engine::Canvas>());
        sdl->SyncCanvases();
        const Platform::TextureLoader pictures = sdl->textureLoader();
        Engine::Image& back = root.CreateChild("Back").AddComponent<Engine::Image>();
        Stretch(back.sceneObject());
        back.sprite = pictures.Solid(1080, 1920, 0xFF304050, "back").sprite;
        // Siblings are drawn in order, so a background added late has to move to the front of the
        // list or it would cover what the canvas already holds.
        back.sceneObject().SetAsFirstSibling();
        Stretch(place);

        Engine::SceneObject* built = nullptr;
        host.StartRoutine(loader.Instantiate("keeper: body, legs, coat, hair, hat, face",
                                              [&built](Engine::SceneObject& made) { built = &made; }));
        // No frame is run between starting the routine and this test, so the figure has to be made
        // within StartRoutine itself; otherwise the constructor gives up here.
        if (built == nullptr) {
            return;
        }
        built->SetParent(&place);
        // Anchor and pivot are the same point, the middle of the edge at y = 0, so scaling the
        // figure leaves that point in place.
        built->rectTransform().SetAnchors({0.5f, 0}, {0.5f, 0});
        built->rectTransform().SetPivot({0.5f, 0});
        // Every part and face drawn as a translucent picture of its size.
        std::vector<Engine::SceneObject*> drawn;
        for (size_t i = 0; i < built->childCount(); ++i) {
            drawn.push_back(&built->GetChild(i));
        }
        face = built->FindChild("keeper_face_part");
        // The faces are children of the face part, so the loop over the figure's own children
        // doesn't reach them. Each is stretched to fill the part.
        for (size_t i = 0; i < face->childCount(); ++i) {
            Engine::SceneObject& f = face->GetChild(i);
            Stretch(f);
            drawn.push_back(&f);
        }
        for (Engine::SceneObject* object : drawn) {
            // A small solid picture is enough, as it is scaled to the object's rectangle. Its
            // alpha of 0xC0 is 192 of 255, about 75%, so overlapping parts have to be blended and
            // can't simply be copied.
            object->AddComponent<Engine::Image>().sprite = pictures.Solid(64, 64, 0xC0D09070, object->name()).sprite;
        }
        // Called once the pictures are attached and before the first frame, so that frame already
        // draws the figure as shown.
        CallDynamicParts(*built, DynamicCall::Show);
        figure = built;
        loop.Tick(1.0f / 60);
    }
    static void Stretch(Engine::SceneObject& object) {
        object.rectTransform().SetAnchors({0, 0}, {1, 1});
        object.rectTransform().SetOffsetMin({0, 0});
        object.rectTransform().SetOffsetMax({0, 0});
    }

    // Built from the base class's world and loop, which exist before any member here. The host is
    // declared after it and so is destroyed first.
    Engine::PointerInput pointers{world, loop};
    std::unique_ptr<Platform::SdlHost> sdl;
    Engine::SceneObject* figure = nullptr;
    Engine::SceneObject* face = nullptr;
};

// Only the frames are timed; building the scene and its first frame happen before the loop.
void BM_RenderedFigureFrame(benchmark::State& state) {
    const bool fading = state.range(0) == 1;
    RenderedFigure s;
    if (s.figure == nullptr) {
        state.SkipWithError("no SDL host or no figure");
        return;
    }
    auto* animator = s.face->GetComponent<Engine::Animator>();
    const std::string emotions[] = {"happy", "calm"};
    size_t next = 0;
    for (auto _ : state) {
        // A new fade begins as soon as the last has ended, so the face keeps fading between
        // "happy" and "calm". The update goes through the whole figure, after the parameter is
        // set, and its cost is part of the measured time.
        if (fading && !animator->IsInTransition()) {
            s.reader.SetParam("emotion", emotions[next]);
            next = 1 - next;
            CallDynamicParts(*s.figure, DynamicCall::Update);
        }
        s.loop.Tick(1.0f / 60);
    }
    // Reports the figure's vertical scale beside the time, since the size it is drawn at affects
    // the cost of a frame.
    state.counters["scale"] = s.figure->rectTransform().localScale().y;
}
BENCHMARK(BM_RenderedFigureFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace
}  // namespace folio::Reader::UI

BENCHMARK_MAIN();

// One frame of a busy interface: 2,000 objects under a canvas in 20 vertical layout groups, of
// which 200 play looping animations and 50 run routines. Reports the time per frame and the
// heap allocations per frame once the scene has warmed up (counted by replacing the global
// operator new).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "engine/canvas.h"
#include "engine/canvas_group.h"
#include "engine/frame_loop.h"
#include "engine/image.h"
#include "engine/layout_group.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "ui/animated_object.h"
#include "ui/animation_modifiers.h"

namespace folio::Engine {
namespace {

// The total counts the canvas object and the 20 panels too, which leaves 1,979 items to share out
// among the panels.
constexpr int OBJECTS = 2000;
constexpr int GROUPS = 20;
constexpr int ANIMATING = 200;
constexpr int ROUTINES = 50;

// Plays its animation again and again.
class Pulse : public Component {
public:
    Pulse() : Component(Tick::None) {}
    void Start(Animation::AnimatedObject& animated, Animation::ModifierList modifiers) {
        animated_ = &animated;
        modifiers_ = std::move(modifiers);
        Replay();
    }

private:
    // The end callback calls Replay again, so each finished animation starts the next one. Start
    // has to come first, since animated_ is null until then; the modifiers are kept as a member
    // because every replay passes them again.
    void Replay() { animated_->PlayOneShot(0.5f, [this] { Replay(); }, modifiers_); }
    Animation::AnimatedObject* animated_ = nullptr;
    Animation::ModifierList modifiers_;
};

class Ticker : public Component {
public:
    Ticker() : Component(Tick::None) {}
    void Begin() { StartRoutine(Run()); }
    uint64_t steps = 0;

private:
    // Never returns: each round waits for a frame, counts a step, then waits 0.05 s. That wait is
    // three frames of 1/60 s, so a routine wakes in some frames and is only waiting in others.
    Routine Run() {
        for (;;) {
            co_await NextFrame();
            ++steps;
            co_await WaitSeconds(0.05f);
        }
    }
};

struct BusyScene {
    // Declared before world, which is built on it, so it is constructed first and destroyed last.
    FrameLoop loop;
    World world{loop};

    BusyScene() {
        Scene& scene = world.CreateScene("Bench");
        SceneObject& root = scene.CreateObject("canvas");
        root.AddComponent<CanvasScaler>();
        root.AddComponent<Canvas>().SetScreen({1080, 1920});
        // Starts at 1 for the canvas object itself.
        int made = 1;
        int animating = 0;
        int routines = 0;
        for (int g = 0; g < GROUPS; ++g) {
            SceneObject& panel = root.CreateChild("panel");
            panel.rectTransform().SetSizeDelta({300, 4000});
            auto& layout = panel.AddComponent<VerticalLayoutGroup>();
            layout.SetSpacing(2);
            layout.childControlWidth = true;
            ++made;
            // Spreads the remainder over the first panels: 1,979 items over 20 panels is 98 each
            // with 19 left, so panels 0 to 18 get 99 and the last gets 98, and the total comes out
            // at exactly 2,000.
            const int perGroup = (OBJECTS - 1 - GROUPS) / GROUPS + (g < (OBJECTS - 1 - GROUPS) % GROUPS ? 1 : 0);
            for (int i = 0; i < perGroup; ++i, ++made) {
                SceneObject& item = panel.CreateChild("item");
                item.rectTransform().SetSizeDelta({100, 30});
                item.AddComponent<Image>();
                // Indexes 0, 10, up to 90 give ten places in every panel, so 20 panels fill the
                // quota of 200 exactly, with none to spare.
                if (animating < ANIMATING && i % 10 == 0) {
                    ++animating;
                    item.AddComponent<CanvasGroup>();
                    auto& player = item.AddComponent<Animation::AnimatedObject>();
                    using namespace Animation::Modifiers;
                    // The modifiers are made once here and held by shared pointers, so a replay
                    // reuses them instead of building new ones.
                    item.AddComponent<Pulse>().Start(
                        player, {std::make_shared<DisplayState>(true), std::make_shared<Scaling>(0.5f, 0.5f, 1, 1, 1, 1),
                                   std::make_shared<FadingAnimation>(std::make_shared<RTPivotOffset>(0, 0, 1, 1))});
                } else if (routines < ROUTINES && i % 10 == 5) {
                    // Indexes 5, 15, up to 95 also give ten places a panel, so the first five
                    // panels hold all 50 routines.
                    ++routines;
                    item.AddComponent<Ticker>().Begin();
                }
            }
        }
        objects = made;
        animated = animating;
        running = routines;
    }
    int objects = 0;
    int animated = 0;
    int running = 0;
};

void BM_Frame(benchmark::State& state) {
    BusyScene scene;
    // Catches constants that no longer fit together: with ANIMATING at 300, for example, the 20
    // panels would still offer only 200 places, and the results would describe a different scene.
    if (scene.objects != OBJECTS || scene.animated != ANIMATING || scene.running != ROUTINES) {
        state.SkipWithError("the scene is not the one described");
        return;
    }
    // Warm-up: every buffer reaches its steady size, every animation has restarted.
    for (int i = 0; i < 120; ++i) {
        scene.loop.Tick(1.0f / 60);
    }
    // Read after the warm-up, so that building the scene and the first growth of buffers stay out
    // of the per-frame figure.
    const uint64_t before = folio::bench::Allocations();
    uint64_t frames = 0;
    for (auto _ : state) {
        scene.loop.Tick(1.0f / 60);
        ++frames;
    }
    const uint64_t allocated = folio::bench::Allocations() - before;
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(frames));
    // Ticker routines never return by themselves, so a figure below 50 here means some stopped
    // during the run.
    state.counters["routines"] = static_cast<double>(scene.world.routines().runningCount());
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace folio::Engine

BENCHMARK_MAIN();

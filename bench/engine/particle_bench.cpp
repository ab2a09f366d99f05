// Simulating a full pool of 4,096 particles for one 60 Hz step (target: at most 0.2 ms and no
// heap allocation per frame), and lightning stepping through its strikes.

#include <benchmark/benchmark.h>

#include "bench/support/allocation_counter.h"
#include "engine/frame_loop.h"
#include "engine/lightning.h"
#include "engine/particle_system.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace folio::Engine {
namespace {

struct Field {
    FrameLoop loop;
    World world{loop};
    // Set up after loop and world, in declaration order, because it refers to an object inside
    // that world; the reference is good for as long as the Field lives.
    SceneObject& object = world.CreateScene("Effects").CreateObject("Effect");
    Field() { object.rectTransform().SetSizeDelta({960, 1280}); }
};

void BM_ParticleStep(benchmark::State& state) {
    Field field;
    ParticleSettings rain;
    rain.capacity = ParticleSettings::MAX_CAPACITY;
    // Kept above what the pool can hold: at 6,000 a second and a life of at least 1 s, some 6,000
    // particles would be alive, more than the 4,096 places.
    rain.rate = 6000;
    rain.lifeMin = 1.0f;
    rain.lifeMax = 1.4f;
    rain.spawn = SpawnArea::Top;
    rain.speedMin = 700;
    rain.speedMax = 900;
    rain.directionMin = -100;
    rain.directionMax = -96;
    rain.acceleration = {0, -200};
    rain.shape = ParticleShape::Streak;
    rain.prewarm = 2;
    auto& system = field.object.AddComponent<ParticleSystem>();
    system.Configure(rain);
    // Read after Configure, so what the set-up allocates is not charged to the frames.
    const uint64_t before = bench::Allocations();
    uint64_t frames = 0;
    for (auto _ : state) {
        // Steps the component directly; the loop never ticks, so the time holds none of the
        // world's other frame work.
        system.Step(1.0f / 60);
        ++frames;
    }
    // Shows whether the pool was still full at the end; a lower count would make the timing cover
    // less work.
    state.counters["particles"] = static_cast<double>(system.count());
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames));
}
BENCHMARK(BM_ParticleStep)->Unit(benchmark::kMicrosecond);

void BM_LightningStep(benchmark::State& state) {
    Field field;
    LightningSettings storm;
    // Equal ends leave the interval no spread: 0.5 s is 30 steps of 1/60 s.
    storm.intervalMin = storm.intervalMax = 0.5f;
    auto& lightning = field.object.AddComponent<Lightning>();
    lightning.Configure(storm);
    const uint64_t before = bench::Allocations();
    uint64_t frames = 0;
    for (auto _ : state) {
        lightning.Step(1.0f / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames));
}
BENCHMARK(BM_LightningStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace folio::Engine

// Particle systems and lightning: seeded and repeatable, a pool that fills to rate x life, and
// settings refused by key, in code and in prefabs.

#include "engine/particle_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/effect_prefab.h"
#include "engine/frame_loop.h"
#include "engine/lightning.h"
#include "engine/prefab.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace folio::Engine {
namespace {

// Effects here are moved on by calling Step directly and the loop is never ticked, so what a test
// sees depends on the settings, the seed and the steps it gives.
class ParticleTest : public ::testing::Test {
protected:
    // The rectangle's size is the area the effect fills, so a test that checks positions passes
    // its own. Each call makes a new object, which lets several systems run side by side.
    SceneObject& Field(Vec2 size = {960, 1280}) {
        SceneObject& object = scene.CreateObject("effect");
        object.rectTransform().SetSizeDelta(size);
        return object;
    }
    // Valid settings that a test copies and changes in the one place it is about. A rate of 50
    // with a mean life of (1 + 3) / 2 = 2 s settles near 100 particles, far below the capacity of
    // 1000, so the cap plays no part unless a test lowers it.
    static ParticleSettings Drift() {
        ParticleSettings s;
        s.capacity = 1000;
        s.rate = 50;
        s.lifeMin = 1;
        s.lifeMax = 3;
        s.speedMin = 5;
        s.speedMax = 20;
        s.directionMin = 0;
        s.directionMax = 360;
        s.sizeMin = 10;
        s.sizeMax = 30;
        s.growth = 4;
        s.seed = 7;
        return s;
    }
    // Uses one fixed step length, so two systems given the same count go through identical
    // arithmetic. 90 steps are 1.5 s.
    static void Steps(ParticleSystem& system, int count, float dt = 1.0f / 60) {
        for (int i = 0; i < count; ++i) {
            system.Step(dt);
        }
    }

    // The world takes the loop and the scene comes from the world. Members are built in this order
    // and destroyed in reverse, so the order must stay.
    FrameLoop loop;
    World world{loop};
    Scene& scene = world.CreateScene("Effects");
};

// Compares for exact equality, with no tolerance: equal seeds and steps must give equal values.
// The counts are asserted first because the loop indexes both pools by a's count; a failure there
// leaves only this helper, not the calling test.
void ExpectSame(const ParticleSystem& a, const ParticleSystem& b) {
    ASSERT_EQ(a.count(), b.count());
    for (size_t i = 0; i < a.count(); ++i) {
        EXPECT_EQ(a.particles()[i].position, b.particles()[i].position) << i;
        EXPECT_EQ(a.particles()[i].size, b.particles()[i].size) << i;
        EXPECT_EQ(a.particles()[i].age, b.particles()[i].age) << i;
    }
}

// Two systems share a seed and a third differs in the seed alone, so a difference in the third can
// only come from its random sequence.
TEST_F(ParticleTest, TheSameSeedAndStepsGiveTheSameParticlesAnotherSeedOthers) {
    auto& a = Field().AddComponent<ParticleSystem>();
    auto& b = Field().AddComponent<ParticleSystem>();
    auto& c = Field().AddComponent<ParticleSystem>();
    ParticleSettings other = Drift();
    other.seed = 8;
    a.Configure(Drift());
    b.Configure(Drift());
    c.Configure(other);
    for (auto* system : {&a, &b, &c}) {
        Steps(*system, 90);
    }
    ExpectSame(a, b);
    // Guards the index below. At 50 births per second for 1.5 s and lives of at least 1 s, the
    // pool cannot be empty.
    ASSERT_GT(a.count(), 0u);
    EXPECT_NE(a.particles()[0].position, c.particles()[0].position);
    // Restarting replays the same sequence.
    b.Restart();
    // The restart has to reset both the pool and the random sequence. If either carried over, b
    // would now show the state after 180 steps, not 90.
    Steps(b, 90);
    ExpectSame(a, b);
}

TEST_F(ParticleTest, PrewarmFillsThePoolToRateTimesMeanLifeAndCapacityCapsIt) {
    // Eight seconds are longer than the longest life of 3 s, so births and deaths have reached
    // their balance by the time prewarming ends.
    ParticleSettings warm = Drift();
    warm.prewarm = 8;
    auto& system = Field().AddComponent<ParticleSystem>();
    // Configure does the prewarming itself: the count is read with no Step in between.
    system.Configure(warm);
    // 50 per second living 2 s on average.
    EXPECT_NEAR(static_cast<double>(system.count()), 100.0, 20.0);

    // 40 is below the level of about 100 that the pool would settle at, so the cap is what decides
    // the count. Configuring the same system again replaces its earlier pool.
    warm.capacity = 40;
    system.Configure(warm);
    EXPECT_EQ(system.count(), 40u);
    // One more second asks for about 50 further births, none of which may push the count past 40.
    Steps(system, 60);
    EXPECT_EQ(system.count(), 40u);
    EXPECT_EQ(system.particles().capacity(), 40u);  // the pool is the capacity and never grows
}

// The first half makes each minimum equal to its maximum for speed, direction and life, which
// takes chance out of the motion and lets positions be worked out by hand.
TEST_F(ParticleTest, SpawnAreasMotionGrowthAndCulling) {
    ParticleSettings rain = Drift();
    rain.spawn = SpawnArea::Top;
    rain.speedMin = rain.speedMax = 600;
    // Y grows upwards, so -90 degrees is straight down.
    rain.directionMin = rain.directionMax = -90;
    rain.acceleration = {0, 0};
    rain.growth = 0;
    // Ten seconds outlast the 2.6 s this system is stepped, so no particle dies of age and any
    // that vanishes was culled for leaving the rectangle.
    rain.lifeMin = rain.lifeMax = 10;
    auto& system = Field({400, 600}).AddComponent<ParticleSystem>();
    system.Configure(rain);
    system.Step(0.1f);  // five are born at the top edge and have not moved yet
    // 50 per second for 0.1 s makes five births.
    ASSERT_EQ(system.count(), 5u);
    for (const auto& p : system.particles()) {
        EXPECT_FLOAT_EQ(p.position.y, 600);
        EXPECT_GE(p.position.x, 0);
        EXPECT_LE(p.position.x, 400);
    }
    // A particle falling through this whole step covers 600 x 0.5 = 300 units, from 600 down to
    // 300. Those born during the step are at most 0.5 s old, and the age test leaves them out.
    system.Step(0.5f);
    for (const auto& p : system.particles()) {
        if (p.age > 0.55f) {
            EXPECT_NEAR(p.position.y, 300, 1e-3);
        }
    }
    // Long before their life ends they leave the rectangle at the bottom and die.
    for (int i = 0; i < 20; ++i) {
        system.Step(0.1f);
    }
    for (const auto& p : system.particles()) {
        // A particle may be below the bottom edge by its own size plus the length of its streak,
        // which is speed times streakSeconds, before it has to be gone.
        EXPECT_GE(p.position.y, -p.size - 600 * system.settings().streakSeconds);
    }
    // 2.6 s at 50 per second make about 130 births. Crossing 600 units at 600 per second takes 1
    // s, so with culling only about 50 should be alive; without it nearly all 130 would be.
    EXPECT_LT(system.count(), 80u);

    ParticleSettings puffs = Drift();
    puffs.spawn = SpawnArea::Bottom;
    puffs.growth = 10;
    auto& rising = Field({400, 600}).AddComponent<ParticleSystem>();
    rising.Configure(puffs);
    // 0.02 s at 50 per second is one birth, and the next step then ages that particle by a full
    // second.
    rising.Step(0.02f);
    rising.Step(1.0f);
    ASSERT_GE(rising.count(), 1u);
    // Growth is in units per second: the smallest birth size of 10 plus 10 x 1 s gives 20. The
    // birth size is drawn from 10 to 30, so this is a lower bound, less a little for rounding.
    EXPECT_GE(rising.particles()[0].size, 10 + 10 * 1.0f - 1e-3f);
}

// The colour is worked out from a particle's age and life together with the settings, so a
// hand-made particle that is in no pool is enough. With a life of 1 its age is also the fraction
// lived.
TEST_F(ParticleTest, ColourFadesInAndOutOverTheLife) {
    ParticleSettings s = Drift();
    s.startColor = {1, 0, 0, 1};
    s.endColor = {0, 0, 1, 0.5f};
    s.fadeIn = 0.2f;
    s.fadeOut = 0.2f;
    auto& system = Field().AddComponent<ParticleSystem>();
    system.Configure(s);
    ParticleSystem::Particle p;
    p.life = 1;
    p.age = 0.1f;
    // The colour blend gives alpha 1 - 0.1 x 0.5 = 0.95, and the fade-in is at 0.1 / 0.2 = 0.5;
    // the two multiply to 0.475.
    EXPECT_NEAR(system.ColorOf(p).a, 0.5f * 0.95f, 1e-4);  // half faded in
    p.age = 0.5f;
    // Halfway, red has gone from 1 to 0.5 and alpha from 1 to 0.75. Neither fade applies between
    // 0.2 and 0.8 of the life.
    EXPECT_NEAR(system.ColorOf(p).r, 0.5f, 1e-4);
    EXPECT_NEAR(system.ColorOf(p).a, 0.75f, 1e-4);
    p.age = 0.95f;
    // The blend gives 1 - 0.95 x 0.5 = 0.525, and the fade-out has (1 - 0.95) / 0.2 = 0.25 left.
    EXPECT_NEAR(system.ColorOf(p).a, 0.525f * 0.25f, 1e-4);
}

TEST_F(ParticleTest, BadSettingsAreRefusedNamingTheKey) {
    // Each case spoils otherwise valid settings in one way and names the key that the message must
    // contain, backquotes included.
    struct Case {
        const char* key;
        std::function<void(ParticleSettings&)> spoil;
    };
    // Ranges are refused both for a negative end and for a minimum above the maximum. The two
    // fades are judged together: 0.7 + 0.6 is more than the whole life.
    const Case cases[] = {
        {"`size`", [](ParticleSettings& s) { s.sizeMin = s.sizeMax = 0; }},
        {"`rate`", [](ParticleSettings& s) { s.rate = -1; }},
        {"`life`", [](ParticleSettings& s) { s.lifeMin = -1; }},
        {"`life`", [](ParticleSettings& s) { s.lifeMin = 3, s.lifeMax = 2; }},
        {"`capacity`", [](ParticleSettings& s) { s.capacity = ParticleSettings::MAX_CAPACITY + 1; }},
        {"`capacity`", [](ParticleSettings& s) { s.capacity = 0; }},
        {"`speed`", [](ParticleSettings& s) { s.speedMin = -5; }},
        {"`fade_in`", [](ParticleSettings& s) { s.fadeIn = 0.7f, s.fadeOut = 0.6f; }},
    };
    auto& system = Field().AddComponent<ParticleSystem>();
    for (const Case& c : cases) {
        // A fresh copy for each case, so that one case's damage does not hide the next one's.
        ParticleSettings s = Drift();
        c.spoil(s);
        // The same settings go through both routes: the check returns its message, while Configure
        // throws.
        const auto problem = CheckParticleSettings(s);
        ASSERT_TRUE(problem) << c.key;
        EXPECT_NE(problem->find(c.key), std::string::npos) << *problem;
        EXPECT_THROW(system.Configure(s), std::invalid_argument);
    }
    ParticleSettings full = Drift();
    // The limit itself is allowed; one more is refused in the cases above.
    full.capacity = ParticleSettings::MAX_CAPACITY;
    EXPECT_EQ(CheckParticleSettings(full), std::nullopt);
}

// Follows settings from JSON through the readers into live components, then checks that bad values
// are refused when the text is read.
TEST_F(ParticleTest, EffectPrefabsBuildTheirSystemsAndRefuseBadValuesNamingEffectAndKey) {
    PrefabRegistry registry;
    // Readers have to be registered before parsing, because a component type with no reader is
    // refused.
    RegisterEngineComponentReaders(registry);
    RegisterEffectComponentReaders(registry);
    const Prefab rain = Prefab::Parse("rain", R"({"name": "rain", "rect": {"size": [960, 1280]}, "children": [
        {"name": "drops", "rect": {"anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]},
         "components": [{"type": "particles", "capacity": 300, "rate": 200, "life": [0.8, 1.2],
                         "spawn": "top", "speed": [900, 1100], "direction": -95, "size": [1, 2],
                         "shape": "streak", "start_color": "#d6e6f5c0", "blend": "additive",
                         "prewarm": 1, "seed": 4}]},
        {"name": "strikes", "rect": {"anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]},
         "components": [{"type": "lightning", "interval": [1, 2], "branches": 2, "seed": 9}]}]})",
                                      registry);
    // No picture lookup is needed, since no node of this prefab names a picture.
    SceneObject& built = rain.Instantiate(scene, {});
    auto* drops = built.FindChild("drops")->GetComponent<ParticleSystem>();
    ASSERT_NE(drops, nullptr);
    EXPECT_EQ(drops->settings().capacity, 300);
    EXPECT_EQ(drops->settings().shape, ParticleShape::Streak);
    EXPECT_EQ(drops->settings().blend, EffectBlend::Additive);
    EXPECT_FLOAT_EQ(drops->settings().directionMin, -95);
    // 200 per second for 1 s, with lives averaging 1 s, comes to about 200. That stays under the
    // capacity of 300, so the rate decides the count.
    EXPECT_NEAR(static_cast<double>(drops->count()), 200.0, 40.0);  // prewarmed for 1 s
    ASSERT_NE(built.FindChild("strikes")->GetComponent<Lightning>(), nullptr);
    EXPECT_EQ(built.FindChild("strikes")->GetComponent<Lightning>()->settings().branches, 2);

    struct Case {
        const char* component;
        const char* key;
    };
    // Covers numbers out of range, an unknown value for a known key (`star`) and a key that does
    // not exist (`glitter`).
    const Case cases[] = {
        {R"({"type": "particles", "size": 0})", "`size`"},
        {R"({"type": "particles", "rate": -3})", "`rate`"},
        {R"({"type": "particles", "life": [-1, 2]})", "`life`"},
        {R"({"type": "particles", "capacity": 5000})", "`capacity`"},
        {R"({"type": "particles", "shape": "star"})", "`shape`"},
        {R"({"type": "particles", "glitter": 1})", "`glitter`"},
        {R"({"type": "lightning", "interval": 0})", "`interval`"},
        {R"({"type": "lightning", "segments": 500})", "`segments`"},
    };
    for (const Case& c : cases) {
        // The fragment becomes the only component of a root node, so any refusal comes from that
        // component.
        const std::string json = std::string(R"({"name": "storm", "components": [)") + c.component + "]}";
        const auto problem = ValidatePrefab("effects/storm", json, registry, {});
        ASSERT_TRUE(problem) << c.component;
        EXPECT_NE(problem->find("effects/storm"), std::string::npos) << *problem;
        EXPECT_NE(problem->find(c.key), std::string::npos) << *problem;
    }
}

// The first part compares the strike times of two equally seeded components; the second forces a
// strike and looks at its bolt and its flash.
TEST_F(ParticleTest, LightningStrikesAtSeededIntervalsWithAFlickeringFlashAndABranchedBolt) {
    LightningSettings s;
    s.intervalMin = 1;
    s.intervalMax = 2;
    s.firstDelay = 0.5f;
    s.duration = 0.6f;
    s.branches = 3;
    s.seed = 21;
    // Runs 600 frames, which is 10 s, and notes each frame on which the strike count changed. It
    // counts from zero, so it needs a component that has just been configured. The flash must stay
    // within 0 to 1 on every frame.
    auto strikeTimes = [&](Lightning& lightning) {
        std::vector<int> frames;
        int strikes = 0;
        for (int frame = 0; frame < 600; ++frame) {
            lightning.Step(1.0f / 60);
            EXPECT_GE(lightning.flash(), 0);
            EXPECT_LE(lightning.flash(), 1);
            if (lightning.strikes() != strikes) {
                strikes = lightning.strikes();
                frames.push_back(frame);
            }
        }
        return frames;
    };
    auto& a = Field({960, 1280}).AddComponent<Lightning>();
    auto& b = Field({960, 1280}).AddComponent<Lightning>();
    a.Configure(s);
    b.Configure(s);
    const std::vector<int> first = strikeTimes(a);
    EXPECT_EQ(first, strikeTimes(b));
    // Even at the longest interval, strikes at 0.5, 2.5, 4.5, 6.5 and 8.5 s make five.
    ASSERT_GE(first.size(), 5u);  // 10 s at one strike per 1 to 2 s
    // Frames count from 0, so the thirtieth step, which completes 0.5 s, is frame 29.
    EXPECT_EQ(first[0], 29);      // the first after 0.5 s
    for (size_t i = 1; i < first.size(); ++i) {
        // 1 to 2 s are 60 to 120 frames; one frame either way allows for rounding to whole steps.
        EXPECT_GE(first[i] - first[i - 1], 59);
        EXPECT_LE(first[i] - first[i - 1], 121);
    }

    s.firstDelay = 5;
    // Configuring again starts the wait anew. The 20 steps below are a third of a second, well
    // short of the 5 s delay.
    a.Configure(s);
    for (int i = 0; i < 20; ++i) {
        a.Step(1.0f / 60);
    }
    EXPECT_EQ(a.flash(), 0);  // before the first strike: dark
    // Strikes at once, without waiting for the delay to run out.
    a.Strike();
    EXPECT_GT(a.flash(), 0.9f);
    EXPECT_GE(a.branchCount(), 2u);  // the trunk and its branches
    // Branch 0 is the trunk. A branch holds a start and a count into the points that point()
    // reads, so its last point is at first + count - 1.
    const auto& trunk = a.branch(0);
    // A line of n segments has n + 1 points.
    EXPECT_EQ(trunk.count, static_cast<size_t>(s.segments) + 1);
    EXPECT_FLOAT_EQ(a.point(trunk.first).y, 1280);  // from the top edge
    // The trunk has to come down below 60% of the height, which is 768 of 1280.
    EXPECT_LT(a.point(trunk.first + trunk.count - 1).y, 1280 * 0.6f);
    // The flash flickers: it falls and rises again before the strike is over.
    float lowest = a.flash();
    // The loop covers 0.5 s of the 0.6 s strike, so a rise seen here belongs to the same strike.
    bool rose = false;
    for (int i = 0; i < 30; ++i) {
        const float before = a.flash();
        a.Step(1.0f / 60);
        lowest = std::min(lowest, a.flash());
        // The lowest value already includes this frame. A rise counts only when the frame before
        // was the lowest so far and the flash gained more than 0.05, so tiny wobbles are ignored.
        // Once seen, it stays noted.
        rose = rose || (a.flash() > before + 0.05f && before <= lowest + 1e-6f);
    }
    EXPECT_TRUE(rose);
    for (int i = 0; i < 10; ++i) {
        a.Step(1.0f / 60);
    }
    // 40 steps are 0.67 s, past the duration of 0.6 s, so the flash must be exactly zero.
    EXPECT_EQ(a.flash(), 0);
}

}  // namespace
}  // namespace folio::Engine

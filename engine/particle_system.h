#pragma once
// A particle effect drawn over its rectangle: rain, snow, fog, steam, sparks. Particles are
// born at `rate` per second in the spawn area, fly with a speed and direction drawn from their
// ranges under a constant acceleration (gravity, wind), grow, change colour over their life and
// die at its end or when they leave the rectangle. The pool has a fixed capacity taken when
// the system starts, so a frame allocates nothing; when it is full, births wait for deaths.
//
// Positions are in the rectangle's own units with (0, 0) its bottom-left corner, y up, so the
// effect scales and moves with its object. The same settings, seed and sequence of steps give
// the same particles.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/effect_random.h"
#include "engine/graphic.h"
#include "engine/math.h"

namespace folio::Engine {

enum class SpawnArea { Rect, Top, Bottom };
// Streak: a quad stretched along the motion, bright at the head and clear at the tail (rain).
// Puff: a soft round spot (fog, steam, smoke).
enum class ParticleShape { Streak, Puff };
enum class EffectBlend { Alpha, Additive };

struct ParticleSettings {
    static constexpr int32_t MAX_CAPACITY = 4096;

    int32_t capacity = 256;
    // Births per second.
    float rate = 40;
    // Seconds each particle lives, drawn from the range.
    float lifeMin = 1;
    float lifeMax = 2;
    SpawnArea spawn = SpawnArea::Rect;
    // Units per second and degrees (0 to the right, 90 up, -90 down).
    float speedMin = 0;
    float speedMax = 0;
    float directionMin = -90;
    float directionMax = -90;
    // Units per second per second.
    Vec2 acceleration{};
    // Width of a streak or diameter of a puff at birth (units), drawn from the range, and how
    // many units it grows by per second.
    float sizeMin = 4;
    float sizeMax = 4;
    float growth = 0;
    ParticleShape shape = ParticleShape::Puff;
    // A streak's length is its speed times this many seconds (never shorter than its width).
    float streakSeconds = 0.03f;
    // The colour at birth and at death; the alpha also rises over the first `fadeIn` share of
    // the life and falls over the last `fadeOut` share.
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 1};
    float fadeIn = 0.1f;
    float fadeOut = 0.3f;
    EffectBlend blend = EffectBlend::Alpha;
    // Seconds simulated when the system starts, so it opens already full.
    float prewarm = 0;
    uint32_t seed = 1;
    // Particles that leave the rectangle (by more than their size) die.
    bool cull = true;
};

// None when the settings are usable, else which key is wrong and why
// ("`rate` must not be negative").
std::optional<std::string> CheckParticleSettings(const ParticleSettings& settings);

class ParticleSystem : public Graphic {
public:
    struct Particle {
        Vec2 position;
        Vec2 velocity;
        float age = 0;
        float life = 1;
        float size = 1;
    };

    ParticleSystem() : Graphic(Tick::Update) {}

    // Restarts the system with these settings (raises std::invalid_argument when they fail
    // CheckParticleSettings): the pool is emptied, the generator reseeded and the prewarm run.
    void Configure(const ParticleSettings& settings);
    const ParticleSettings& settings() const { return settings_; }

    // Advances the system by `dt` seconds (the frame does this by itself while enabled).
    void Step(float dt);
    // Empties the pool and reseeds, then prewarms.
    void Restart();

    size_t count() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }
    // The colour of a particle now, alpha included.
    Color ColorOf(const Particle& particle) const;

protected:
    void Awake() override;
    void Update(float dt) override { Step(dt); }

private:
    void Spawn();

    ParticleSettings settings_;
    std::vector<Particle> particles_;
    EffectRandom random_;
    float pending_ = 0;
};

}  // namespace folio::Engine

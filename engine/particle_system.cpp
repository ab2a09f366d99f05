/*
 * Simulates a pool of particles and works out the colour of each. Configure checks new settings,
 * then Restart empties the pool, reseeds the generator and runs the prewarm through the same Step
 * that Update calls. Step moves and removes the old particles before Spawn adds new ones, so a
 * newborn keeps its starting state until the next step. Random numbers are drawn only in Spawn, so
 * the order of births and draws decides the result.
 */
#include "engine/particle_system.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "engine/rect_transform.h"

namespace folio::Engine {

namespace {

// Prewarm runs in steps of a 30 Hz frame.
constexpr float PREWARM_STEP = 1.0f / 30.0f;
// At most this many seconds of prewarm (the pool is full long before).
constexpr float MAX_PREWARM = 30.0f;

}  // namespace

// The first failed test is the one reported. Range tests alone would not do for the floats: NaN
// compares false and would slip through, and an infinite rate would keep the birth loop in Step
// from ending.
std::optional<std::string> CheckParticleSettings(const ParticleSettings& s) {
    auto finite = [](float v) { return std::isfinite(v); };
    if (s.capacity <= 0 || s.capacity > ParticleSettings::MAX_CAPACITY) {
        return "`capacity` must be 1 to " + std::to_string(ParticleSettings::MAX_CAPACITY);
    }
    if (!finite(s.rate) || s.rate < 0) {
        return std::string("`rate` must not be negative");
    }
    if (!finite(s.lifeMin) || !finite(s.lifeMax) || s.lifeMin <= 0 || s.lifeMax < s.lifeMin) {
        return std::string("`life` must be above 0 (and its low end not above its high end)");
    }
    if (!finite(s.sizeMin) || !finite(s.sizeMax) || s.sizeMin <= 0 || s.sizeMax < s.sizeMin) {
        return std::string("`size` must be above 0 (and its low end not above its high end)");
    }
    if (!finite(s.speedMin) || !finite(s.speedMax) || s.speedMin < 0 || s.speedMax < s.speedMin) {
        return std::string("`speed` must not be negative (and its low end not above its high end)");
    }
    if (!finite(s.directionMin) || !finite(s.directionMax)) {
        return std::string("`direction` must be a number of degrees");
    }
    if (!finite(s.growth) || !finite(s.acceleration.x) || !finite(s.acceleration.y)) {
        return std::string("`growth` and `acceleration` must be numbers");
    }
    if (!finite(s.streakSeconds) || s.streakSeconds < 0) {
        return std::string("`streak_seconds` must not be negative");
    }
    if (!finite(s.fadeIn) || !finite(s.fadeOut) || s.fadeIn < 0 || s.fadeOut < 0 || s.fadeIn + s.fadeOut > 1) {
        return std::string("`fade_in` and `fade_out` must be shares of the life adding up to at most 1");
    }
    if (!finite(s.prewarm) || s.prewarm < 0 || s.prewarm > MAX_PREWARM) {
        return "`prewarm` must be 0 to " + std::to_string(static_cast<int>(MAX_PREWARM)) + " seconds";
    }
    return std::nullopt;
}

void ParticleSystem::Awake() { Restart(); }

void ParticleSystem::Configure(const ParticleSettings& settings) {
    if (auto problem = CheckParticleSettings(settings)) {
        throw std::invalid_argument(*problem);
    }
    // Reached only with settings that passed, so a throw leaves the running effect as it was.
    settings_ = settings;
    Restart();
}

void ParticleSystem::Restart() {
    particles_.clear();
    if (particles_.capacity() != static_cast<size_t>(settings_.capacity)) {
        // The pool is exactly the capacity: taken once here, never grown by a frame.
        particles_ = std::vector<Particle>();
        particles_.reserve(static_cast<size_t>(settings_.capacity));
    }
    random_.Seed(settings_.seed);
    pending_ = 0;
    // The half step absorbs float drift and rounds to whole steps: a prewarm of 0.1 runs three
    // steps, and 0 runs none.
    for (float t = 0; t + PREWARM_STEP * 0.5f < settings_.prewarm; t += PREWARM_STEP) {
        Step(PREWARM_STEP);
    }
}

// Draws position, speed, angle, life and size in that order; another order would give other
// particles for the same seed.
void ParticleSystem::Spawn() {
    const Vec2 size = rectTransform().size();
    Particle p;
    switch (settings_.spawn) {
        case SpawnArea::Rect:
            p.position = {random_.Range(0, size.x), random_.Range(0, size.y)};
            break;
        case SpawnArea::Top:
            p.position = {random_.Range(0, size.x), size.y};
            break;
        case SpawnArea::Bottom:
            p.position = {random_.Range(0, size.x), 0};
            break;
    }
    const float speed = random_.Range(settings_.speedMin, settings_.speedMax);
    const float angle = random_.Range(settings_.directionMin, settings_.directionMax) * std::numbers::pi_v<float> / 180;
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    p.life = random_.Range(settings_.lifeMin, settings_.lifeMax);
    p.size = random_.Range(settings_.sizeMin, settings_.sizeMax);
    particles_.push_back(p);
}

void ParticleSystem::Step(float dt) {
    if (dt <= 0) {
        return;
    }
    const Vec2 area = rectTransform().size();
    const Vec2 accel = settings_.acceleration * dt;
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        p.velocity = p.velocity + accel;
        p.position = p.position + p.velocity * dt;
        p.size = std::max(0.0f, p.size + settings_.growth * dt);
        // Lets a long streak leave the area before it dies: size 4 and a vertical speed of 600 at
        // 0.03 s allow 4 + 18 = 22 units.
        const float margin = p.size + std::fabs(p.velocity.y) * settings_.streakSeconds;
        const bool outside = settings_.cull && (p.position.x < -margin || p.position.x > area.x + margin ||
                                                p.position.y < -margin || p.position.y > area.y + margin);
        if (p.age >= p.life || outside || p.size <= 0) {
            // Swap-remove: the order of the pool does not matter, only that it is the same
            // for the same steps.
            p = particles_.back();
            particles_.pop_back();
            // `i` stays put, because its slot now holds the former last particle, which this step
            // has not moved yet.
            continue;
        }
        ++i;
    }
    // Carries the fraction of a birth over: a rate of 40 at 1/30 s adds 1.33, so one is born and
    // 0.33 is kept.
    pending_ += settings_.rate * dt;
    const auto capacity = static_cast<size_t>(settings_.capacity);
    while (pending_ >= 1) {
        // Paid even when the pool is full, so births that find no room are dropped and cannot pile
        // up into a burst.
        pending_ -= 1;
        if (particles_.size() < capacity) {
            Spawn();
        }
    }
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    const float t = Clamp01(p.age / p.life);
    Color c{Lerp(settings_.startColor.r, settings_.endColor.r, t), Lerp(settings_.startColor.g, settings_.endColor.g, t),
            Lerp(settings_.startColor.b, settings_.endColor.b, t), Lerp(settings_.startColor.a, settings_.endColor.a, t)};
    // With shares of 0.1 and 0.3, a `t` of 0.05 gives 0.5 on the way in, and 0.85 gives 0.15 / 0.3
    // = 0.5 on the way out.
    float fade = 1;
    if (settings_.fadeIn > 0 && t < settings_.fadeIn) {
        fade = t / settings_.fadeIn;
    }
    if (settings_.fadeOut > 0 && t > 1 - settings_.fadeOut) {
        fade = std::min(fade, (1 - t) / settings_.fadeOut);
    }
    c.a *= Clamp01(fade) * color.a;
    c.r *= color.r;
    c.g *= color.g;
    c.b *= color.b;
    return c;
}

}  // namespace folio::Engine

/*
 * Registers the readers that turn the JSON of particle and lightning components into settings. A
 * reader checks the member names, overlays the keys on the defaults of a fresh settings struct and
 * then has the result checked as a whole; a problem is thrown as PrefabFieldError. What it returns
 * is a builder holding a copy of the settings, which adds the component to an object and
 * configures it, so the JSON is needed only while reading.
 */
#include "engine/effect_prefab.h"

#include <stdexcept>

#include "engine/lightning.h"
#include "engine/particle_system.h"
#include "engine/prefab.h"
#include "engine/prefab_fields.h"
#include "engine/scene_object.h"

namespace folio::Engine {

namespace F = PrefabFields;

namespace {

// A number (both ends) or a [low, high] pair.
Vec2 Range(const Json& c, std::string_view key, Vec2 fallback) {
    const Json* value = FindMember(c, key);
    // A plain number becomes a range with equal ends: 2 gives {2, 2}. Everything else, a missing
    // key included, is left to Vector2 and the fallback.
    if (value != nullptr && value->is_number()) {
        const float v = F::Float(c, key, 0);
        return {v, v};
    }
    return F::Vector2(c, key, fallback);
}

// Maps a text value to an enum by exact, case-sensitive match. Without a text the fallback stands,
// but an unknown word throws instead of quietly becoming the default.
template <class E>
E Choice(const Json& c, std::string_view key, E fallback, std::initializer_list<std::pair<std::string_view, E>> names) {
    const auto text = F::String(c, key);
    if (!text) {
        return fallback;
    }
    // Collected during the search, so that a failed one already has its message: for "spawn" the
    // list reads "rect", "top", "bottom".
    std::string expected;
    for (const auto& [name, value] : names) {
        if (*text == name) {
            return value;
        }
        expected += (expected.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    }
    throw PrefabFieldError("`" + std::string(key) + "` must be one of " + expected);
}

uint32_t Seed(const Json& c, uint32_t fallback) {
    // Read as a signed number so that a negative seed can be refused; cast straight to unsigned,
    // -1 would turn into 4294967295.
    const int32_t seed = F::Int(c, "seed", static_cast<int32_t>(fallback));
    if (seed < 0) {
        throw PrefabFieldError("`seed` must not be negative");
    }
    return static_cast<uint32_t>(seed);
}

ComponentBuild ReadParticles(const Json& c, const PrefabReadContext&) {
    F::CheckMembers(c, {"capacity", "rate", "life", "spawn", "speed", "direction", "acceleration", "size", "growth",
                        "shape", "streak_seconds", "start_color", "end_color", "fade_in", "fade_out", "blend",
                        "prewarm", "seed", "cull"});
    ParticleSettings s;
    s.capacity = F::Int(c, "capacity", s.capacity);
    s.rate = F::Float(c, "rate", s.rate);
    // Both limits pass through one Vec2, x for the low end and y for the high one, so an absent
    // key hands the two defaults back.
    const Vec2 life = Range(c, "life", {s.lifeMin, s.lifeMax});
    s.lifeMin = life.x;
    s.lifeMax = life.y;
    s.spawn = Choice(c, "spawn", s.spawn,
                     {{"rect", SpawnArea::Rect}, {"top", SpawnArea::Top}, {"bottom", SpawnArea::Bottom}});
    const Vec2 speed = Range(c, "speed", {s.speedMin, s.speedMax});
    s.speedMin = speed.x;
    s.speedMax = speed.y;
    const Vec2 direction = Range(c, "direction", {s.directionMin, s.directionMax});
    s.directionMin = direction.x;
    s.directionMax = direction.y;
    s.acceleration = F::Vector2(c, "acceleration", s.acceleration);
    const Vec2 size = Range(c, "size", {s.sizeMin, s.sizeMax});
    s.sizeMin = size.x;
    s.sizeMax = size.y;
    s.growth = F::Float(c, "growth", s.growth);
    s.shape = Choice(c, "shape", s.shape, {{"streak", ParticleShape::Streak}, {"puff", ParticleShape::Puff}});
    s.streakSeconds = F::Float(c, "streak_seconds", s.streakSeconds);
    s.startColor = F::HexColor(c, "start_color", s.startColor);
    // The fallback is the start colour just read, not the default end colour, so a prefab that
    // gives only "start_color" has the same colour at both ends. This line must stay after the one
    // that reads the start colour.
    s.endColor = F::HexColor(c, "end_color", s.startColor);
    s.fadeIn = F::Float(c, "fade_in", s.fadeIn);
    s.fadeOut = F::Float(c, "fade_out", s.fadeOut);
    s.blend = Choice(c, "blend", s.blend, {{"alpha", EffectBlend::Alpha}, {"additive", EffectBlend::Additive}});
    s.prewarm = F::Float(c, "prewarm", s.prewarm);
    s.seed = Seed(c, s.seed);
    s.cull = F::Bool(c, "cull", s.cull);
    // Runs once all keys are in, so the check sees the final values, defaults included. A bad
    // prefab fails here, before an object gets the component.
    if (auto problem = CheckParticleSettings(s)) {
        throw PrefabFieldError(*problem);
    }
    // The settings are captured by value because the builder runs after this function has
    // returned. Objects built from it get the same settings, the seed included.
    return [s](SceneObject& object, const PrefabPictures&) { object.AddComponent<ParticleSystem>().Configure(s); };
}

ComponentBuild ReadLightning(const Json& c, const PrefabReadContext&) {
    F::CheckMembers(c, {"interval", "first_delay", "duration", "flash_color", "bolt_color", "glow_color", "bolt_width",
                        "glow_width", "reach", "segments", "branches", "jitter", "seed"});
    LightningSettings s;
    const Vec2 interval = Range(c, "interval", {s.intervalMin, s.intervalMax});
    s.intervalMin = interval.x;
    s.intervalMax = interval.y;
    s.firstDelay = F::Float(c, "first_delay", s.firstDelay);
    s.duration = F::Float(c, "duration", s.duration);
    // Unlike the end colour of particles, each of these three colours falls back to its own
    // default.
    s.flashColor = F::HexColor(c, "flash_color", s.flashColor);
    s.boltColor = F::HexColor(c, "bolt_color", s.boltColor);
    s.glowColor = F::HexColor(c, "glow_color", s.glowColor);
    s.boltWidth = F::Float(c, "bolt_width", s.boltWidth);
    s.glowWidth = F::Float(c, "glow_width", s.glowWidth);
    s.reach = F::Float(c, "reach", s.reach);
    s.segments = F::Int(c, "segments", s.segments);
    s.branches = F::Int(c, "branches", s.branches);
    s.jitter = F::Float(c, "jitter", s.jitter);
    s.seed = Seed(c, s.seed);
    if (auto problem = CheckLightningSettings(s)) {
        throw PrefabFieldError(*problem);
    }
    return [s](SceneObject& object, const PrefabPictures&) { object.AddComponent<Lightning>().Configure(s); };
}

}  // namespace

void RegisterEffectComponentReaders(PrefabRegistry& registry) {
    // The names are the "type" values that select a reader in the prefab.
    registry.Register("particles", ReadParticles);
    registry.Register("lightning", ReadLightning);
}

}  // namespace folio::Engine

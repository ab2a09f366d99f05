/*
 * Times lightning strikes, builds the bolt for each one and works out how bright it is at the
 * moment. Step counts down to the next strike and ages the one showing; Strike fills the fixed
 * point pool with a trunk and its branches, replacing the bolt before it. Evaluate turns the age
 * into the two strengths that are read from outside. An age below 0 means that no strike is
 * showing, though the points of the last bolt stay in the pool.
 */
#include "engine/lightning.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "engine/rect_transform.h"

namespace folio::Engine {

namespace {

// A strike flickers: three pulses, at these shares of its duration and with these strengths,
// each dying away quickly.
constexpr float PULSE_AT[] = {0.0f, 0.2f, 0.42f};
constexpr float PULSE_HEIGHT[] = {1.0f, 0.75f, 0.5f};
constexpr float PULSE_DECAY = 0.08f;

constexpr float DEG = std::numbers::pi_v<float> / 180;

}  // namespace

std::optional<std::string> CheckLightningSettings(const LightningSettings& s) {
    // NaN fails every ordered comparison, so the range checks alone would let it through.
    auto finite = [](float v) { return std::isfinite(v); };
    if (!finite(s.intervalMin) || !finite(s.intervalMax) || s.intervalMin <= 0 || s.intervalMax < s.intervalMin) {
        return std::string("`interval` must be above 0 (and its low end not above its high end)");
    }
    if (!finite(s.duration) || s.duration <= 0) {
        return std::string("`duration` must be above 0");
    }
    if (!finite(s.firstDelay) || s.firstDelay < 0) {
        return std::string("`first_delay` must not be negative");
    }
    if (!finite(s.boltWidth) || !finite(s.glowWidth) || s.boltWidth <= 0 || s.glowWidth < 0) {
        return std::string("`bolt_width` must be above 0 and `glow_width` not negative");
    }
    if (!finite(s.reach) || s.reach <= 0 || s.reach > 1) {
        return std::string("`reach` must be a share of the height above 0");
    }
    // The upper limits here and for branches match the pool sizes, and at least one segment is
    // needed because the length is divided by the count.
    if (s.segments < 1 || s.segments > Lightning::MAX_SEGMENTS) {
        return "`segments` must be 1 to " + std::to_string(Lightning::MAX_SEGMENTS);
    }
    if (s.branches < 0 || s.branches > Lightning::MAX_BRANCHES) {
        return "`branches` must be 0 to " + std::to_string(Lightning::MAX_BRANCHES);
    }
    if (!finite(s.jitter) || s.jitter < 0 || s.jitter > 2) {
        return std::string("`jitter` must be 0 to 2");
    }
    return std::nullopt;
}

void Lightning::Awake() { Configure(settings_); }

void Lightning::Configure(const LightningSettings& settings) {
    // The check comes before any change, so settings that are refused leave the running effect as
    // it was. Accepted ones restart it, generator included.
    if (auto problem = CheckLightningSettings(settings)) {
        throw std::invalid_argument(*problem);
    }
    settings_ = settings;
    random_.Seed(settings_.seed);
    untilStrike_ = settings_.firstDelay;
    age_ = -1;
    flash_ = 0;
    bolt_ = 0;
    strikes_ = 0;
    pointCount_ = 0;
    branchCount_ = 0;
}

void Lightning::AddPolyline(Vec2 from, float heading, float length, int32_t segments, float width) {
    // A line of n segments takes n + 1 points. One that does not fit is left out whole, never cut
    // short.
    if (branchCount_ >= branches_.size() || pointCount_ + static_cast<size_t>(segments) + 1 > points_.size()) {
        return;
    }
    Branch& b = branches_[branchCount_++];
    b.first = pointCount_;
    b.width = width;
    const float step = length / static_cast<float>(segments);
    Vec2 at = from;
    points_[pointCount_++] = at;
    for (int32_t i = 0; i < segments; ++i) {
        // Each segment turns aside by a random angle around the heading; the heading itself
        // wanders a little, so the bolt bends as a whole.
        heading += random_.Range(-12, 12) * DEG;
        // Applies to this segment only, while the drift in the heading adds up. The arctangent
        // turns a sideways share into an angle: a jitter of 0.7 allows about 35 degrees to either
        // side.
        const float turn = std::atan(random_.Range(-settings_.jitter, settings_.jitter));
        const float a = heading + turn;
        at = at + Vec2{std::cos(a) * step, std::sin(a) * step};
        points_[pointCount_++] = at;
    }
    b.count = pointCount_ - b.first;
}

void Lightning::Strike() {
    const Vec2 size = rectTransform().size();
    pointCount_ = 0;
    branchCount_ = 0;
    const float length = size.y * settings_.reach;
    // From the middle of the top edge: the part of a wide effect that every screen shows.
    const Vec2 top{random_.Range(size.x * 0.3f, size.x * 0.7f), size.y};
    AddPolyline(top, -90 * DEG + random_.Range(-10, 10) * DEG, length, settings_.segments, 1);
    const Branch trunk = branches_[0];
    // The trunk needs more than two points so that there is one between its ends to branch from.
    // With 14 segments the start index runs from 1 to 10, never the top point.
    for (int32_t i = 0; i < settings_.branches && trunk.count > 2; ++i) {
        // A branch leaves from the upper two thirds of the trunk, to one side, and is shorter.
        const auto at = static_cast<size_t>(random_.Range(1, static_cast<float>(trunk.count - 1) * 0.66f + 1));
        const float side = random_.Unit() < 0.5f ? -1.0f : 1.0f;
        const float heading = -90 * DEG + side * random_.Range(25, 55) * DEG;
        const float share = random_.Range(0.25f, 0.45f);
        // Scaling the count with the length keeps a branch's segments about as long as the
        // trunk's: of 14, a branch gets 4 to 6.
        const int32_t segments = std::max<int32_t>(2, static_cast<int32_t>(std::lround(settings_.segments * share)));
        AddPolyline(points_[trunk.first + at], heading, length * share, segments, 0.55f);
    }
    age_ = 0;
    ++strikes_;
    Evaluate();
}

void Lightning::Evaluate() {
    if (age_ < 0 || age_ >= settings_.duration) {
        flash_ = 0;
        bolt_ = 0;
        return;
    }
    const float share = age_ / settings_.duration;
    float f = 0;
    for (size_t i = 0; i < std::size(PULSE_AT); ++i) {
        if (share >= PULSE_AT[i]) {
            // Pulses overlap. At a share of 0.2 the first is down to about 0.08 and the second
            // adds 0.75, so the flash is about 0.83 times the tail of 0.8, or 0.67.
            f += PULSE_HEIGHT[i] * std::exp(-(share - PULSE_AT[i]) / PULSE_DECAY);
        }
    }
    // The whole strike dies away towards its end.
    const float tail = 1 - share;
    flash_ = Clamp01(f) * tail;
    // The base of 0.45 keeps the bolt visible between pulses, and the factor 1.6 delays its final
    // fade until a share of 0.375.
    bolt_ = Clamp01(0.45f + 0.55f * Clamp01(f)) * Clamp01(tail * 1.6f);
}

void Lightning::Step(float dt) {
    if (dt <= 0) {
        return;
    }
    if (age_ >= 0) {
        age_ += dt;
        if (age_ >= settings_.duration) {
            age_ = -1;
        }
    }
    untilStrike_ -= dt;
    if (untilStrike_ <= 0) {
        // Adding to the remainder carries the overshoot into the next interval: at -0.05, a draw
        // of 4 leaves 3.95. If a long step outlasts even that, the wait starts again at the
        // minimum, so one step brings at most one strike.
        untilStrike_ += random_.Range(settings_.intervalMin, settings_.intervalMax);
        if (untilStrike_ <= 0) {
            untilStrike_ = settings_.intervalMin;
        }
        // Strike has already evaluated the new bolt at age 0, so it shows at full strength before
        // any time is taken off.
        Strike();
        return;
    }
    Evaluate();
}

}  // namespace folio::Engine

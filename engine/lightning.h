#pragma once
// Lightning over its rectangle: strikes at seeded intervals, each a flash of the whole
// rectangle that flickers and fades, and a jagged bolt from the top edge down with a few
// branches, drawn with a soft glow, that fades with the flash. Bolts are made of at most
// MAX_POINTS points held in a fixed pool, so a strike allocates nothing.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/effect_random.h"
#include "engine/graphic.h"
#include "engine/math.h"

namespace folio::Engine {

struct LightningSettings {
    // Seconds from one strike to the next, drawn from the range.
    float intervalMin = 3;
    float intervalMax = 6;
    // Seconds before the first strike.
    float firstDelay = 0.5f;
    // Seconds a strike shows.
    float duration = 0.6f;
    // The flash: colour, its alpha at the peak.
    Color flashColor{0.85f, 0.9f, 1, 0.45f};
    // The bolt: core and glow colours, widths in units.
    Color boltColor{1, 1, 1, 1};
    Color glowColor{0.6f, 0.72f, 1, 0.55f};
    float boltWidth = 4;
    float glowWidth = 26;
    // How far down the rectangle the bolt reaches (share of its height), how many segments
    // it has, and how many branches leave it.
    float reach = 0.65f;
    int32_t segments = 14;
    int32_t branches = 2;
    // How far a segment may turn aside (share of the segment's length).
    float jitter = 0.7f;
    uint32_t seed = 1;
};

std::optional<std::string> CheckLightningSettings(const LightningSettings& settings);

class Lightning : public Graphic {
public:
    static constexpr int32_t MAX_SEGMENTS = 48;
    static constexpr int32_t MAX_BRANCHES = 6;
    static constexpr size_t MAX_POINTS = static_cast<size_t>(MAX_SEGMENTS + 1) * (MAX_BRANCHES + 1);

    // One polyline of the bolt: its points and the width share of the trunk it has.
    struct Branch {
        size_t first = 0;
        size_t count = 0;
        float width = 1;
    };

    Lightning() : Graphic(Tick::Update) {}

    // Raises std::invalid_argument for settings that fail CheckLightningSettings.
    void Configure(const LightningSettings& settings);
    const LightningSettings& settings() const { return settings_; }

    void Step(float dt);
    // Strikes now (a new bolt from the generator).
    void Strike();

    // The strength of the strike showing, 0 between strikes and up to 1 at its peak; the
    // flash's alpha is the flash colour's alpha times it.
    float flash() const { return flash_; }
    // The bolt's strength (it fades more slowly than the flicker).
    float boltStrength() const { return bolt_; }
    int strikes() const { return strikes_; }
    size_t branchCount() const { return branchCount_; }
    const Branch& branch(size_t i) const { return branches_[i]; }
    const Vec2& point(size_t i) const { return points_[i]; }

protected:
    void Awake() override;
    void Update(float dt) override { Step(dt); }

private:
    void AddPolyline(Vec2 from, float heading, float length, int32_t segments, float width);
    void Evaluate();

    LightningSettings settings_;
    EffectRandom random_;
    float untilStrike_ = 0;
    float age_ = -1;
    float flash_ = 0;
    float bolt_ = 0;
    int strikes_ = 0;
    std::array<Vec2, MAX_POINTS> points_{};
    size_t pointCount_ = 0;
    std::array<Branch, MAX_BRANCHES + 1> branches_{};
    size_t branchCount_ = 0;
};

}  // namespace folio::Engine

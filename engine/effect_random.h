#pragma once
// The small seeded generator the effects draw from: the same seed gives the same numbers on
// every platform and build (no standard distribution is involved), so an effect stepped the
// same way looks the same.

#include <cstdint>

namespace folio::Engine {

class EffectRandom {
public:
    explicit EffectRandom(uint32_t seed = 1) { Seed(seed); }
    void Seed(uint32_t seed) { state_ = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(seed) * 0xBF58476D1CE4E5B9ull); }

    // 32 random bits (SplitMix64).
    uint32_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
    }
    // In [0, 1).
    float Unit() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
    // In [low, high).
    float Range(float low, float high) { return low + (high - low) * Unit(); }

private:
    uint64_t state_ = 0;
};

}  // namespace folio::Engine

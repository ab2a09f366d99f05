#pragma once
// The effect components of prefabs:
//   {"type": "particles", "capacity", "rate", "life", "spawn": "rect" | "top" | "bottom",
//    "speed", "direction", "acceleration": [x, y], "size", "growth", "shape": "streak" | "puff",
//    "streak_seconds", "start_color", "end_color", "fade_in", "fade_out",
//    "blend": "alpha" | "additive", "prewarm", "seed", "cull"}
//   {"type": "lightning", "interval", "first_delay", "duration", "flash_color", "bolt_color",
//    "glow_color", "bolt_width", "glow_width", "reach", "segments", "branches", "jitter", "seed"}
// "life", "speed", "direction", "size" and "interval" are a number or a [low, high] range.
// Settings out of range refuse the prefab, naming the key.

namespace folio::Engine {

class PrefabRegistry;

void RegisterEffectComponentReaders(PrefabRegistry& registry);

}  // namespace folio::Engine

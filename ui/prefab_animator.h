#pragma once
// The Animator of prefabs: {"type": "Animator", "states": [{"name", "length", "loop", "speed",
// "clip": [modifier, ...]}]}, the first state playing on enable. A modifier is
// {"modifier": NAME, ...its fields in snake case}: DisableOnEnd; DisplayState (show,
// from_alpha, alpha_change); FadingAnimation (other); LayoutGroupSpacing (from, to);
// LinearScale (lossy_scale_start, lossy_scale_end); PlayTime (other, play_time);
// RTAnchorOffset (from_anchor_min, from_anchor_max, to_anchor_min, to_anchor_max);
// RTPivotOffset and RTPosition (from, to); Scaling (from_scale, to_scale); Shake (amplitude,
// swings, damping); SkipTime (other, skip_time); WaveMotion (start_pos, end_pos,
// is_random_velocity). Each built object gets its own controller and modifiers.

namespace folio::Engine {
class PrefabRegistry;
}

namespace folio::Animation {

void RegisterAnimatorReader(Engine::PrefabRegistry& registry);

}  // namespace folio::Animation

#pragma once
// The sample's sounds, synthesised: sea waves, wind, a harbour bell, train rails and two short
// pieces of music. Every sound is mono, quiet and loops without a seam: each is built on a
// circle of samples (events near the end wrap to the start, filters run round twice).

#include <string>
#include <vector>

#include "tools/sample_assets/asset_set.h"

namespace folio::tools::sample {

constexpr int SOUND_RATE = 22050;

// The samples of the sound of that name; throws for another.
std::vector<float> SynthesiseSound(const std::string& name);

void AddSounds(AssetSet& assets);

}  // namespace folio::tools::sample

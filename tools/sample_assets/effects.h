#pragma once
// The effects every novel may name (fog, steam, rain, rain_heavy, lightning): prefabs of the
// background's size whose particle systems and lightning the reader simulates and draws.

#include "tools/sample_assets/asset_set.h"

namespace folio::tools::sample {

void AddEffects(AssetSet& assets);

}  // namespace folio::tools::sample

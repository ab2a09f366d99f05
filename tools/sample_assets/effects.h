#pragma once
// The effects every novel may name (fog, steam, rain, rain_heavy, lightning): translucent
// pictures over the background, each a prefab of the background's size drawing one picture.

#include "tools/sample_assets/asset_set.h"

namespace folio::tools::sample {

void AddEffects(AssetSet& assets);

}  // namespace folio::tools::sample

#pragma once
// The figures of both novels (one picture per body, one per face, a prefab whose EmotionPart
// switches the faces), the keeper's separate parts and the selector's option pictures.

#include "tools/sample_assets/asset_set.h"

namespace folio::tools::sample {

void AddFigures(AssetSet& assets);

}  // namespace folio::tools::sample

#pragma once
// Everything folio-sample-assets draws, by path in the content folder.

#include "tools/art/text.h"
#include "tools/sample_assets/asset_set.h"

namespace folio::tools::sample {

AssetSet DrawSampleArt(const art::Fonts& fonts);

}  // namespace folio::tools::sample

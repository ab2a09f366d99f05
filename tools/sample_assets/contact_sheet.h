#pragma once
// The contact sheet: every picture folio-sample-assets draws, small, grouped by section and
// labelled, on one PNG, so that the whole set can be judged at a glance.

#include "tools/art/surface.h"
#include "tools/art/text.h"
#include "tools/sample_assets/asset_set.h"

namespace folio::tools::sample {

art::Surface DrawContactSheet(const AssetSet& assets, const art::Fonts& fonts);

}  // namespace folio::tools::sample

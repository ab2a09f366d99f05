/*
 * Gathers all the sample art in one AssetSet by running five adders in a fixed order; only the
 * menu pictures take the fonts.
 */
#include "tools/sample_assets/sample_art.h"

#include "tools/sample_assets/backgrounds.h"
#include "tools/sample_assets/effects.h"
#include "tools/sample_assets/figure_assets.h"
#include "tools/sample_assets/sounds.h"

namespace folio::tools::sample {

AssetSet DrawSampleArt(const art::Fonts& fonts) {
    AssetSet assets;
    AddMenuPictures(assets, fonts);
    AddBackgrounds(assets);
    AddFigures(assets);
    AddEffects(assets);
    AddSounds(assets);
    return assets;
}

}  // namespace folio::tools::sample

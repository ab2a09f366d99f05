#pragma once
// The chapter backgrounds of both novels, 960 x 1280 (wider and taller than the screen's
// 720 x 1280 so that the reader can shift and pan them), and the menu pictures (covers,
// headers, loading and footer pictures) cut from the same scenes.

#include <string>

#include "tools/art/surface.h"
#include "tools/art/text.h"
#include "tools/sample_assets/asset_set.h"

namespace folio::tools::sample {

constexpr int BACKGROUND_WIDTH = 960;
constexpr int BACKGROUND_HEIGHT = 1280;

// The scene of that name ("harbor", "tower_top_red", "carriage", ...); throws for another.
art::Surface DrawBackground(const std::string& name);

void AddBackgrounds(AssetSet& assets);
void AddMenuPictures(AssetSet& assets, const art::Fonts& fonts);

}  // namespace folio::tools::sample

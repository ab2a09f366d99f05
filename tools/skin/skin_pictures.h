#pragma once
// The interface skin's pictures, drawn at PIXELS_PER_UNIT pixels per layout unit. A sliced
// picture comes with its border (left, bottom, right, top, in pixels): the corners keep their
// size and the middle stretches.

#include <array>
#include <string>
#include <vector>

#include "tools/art/surface.h"

namespace folio::tools::skin {

constexpr int PIXELS_PER_UNIT = 2;

struct SkinPicture {
    std::string name;  // sprite name; the file is name + ".png"
    art::Surface picture;
    std::array<int, 4> border{0, 0, 0, 0};
};

struct SkinSheet {
    art::Surface picture;
    std::vector<std::array<int, 4>> cells;  // x, y, width, height
};

// Every sprite of the skin, in the order skin.json lists them.
std::vector<SkinPicture> DrawSkinPictures();
// The <sprite=N> icons: cell 0 the gem, cell 1 the key, side by side.
SkinSheet DrawIconSheet();

}  // namespace folio::tools::skin

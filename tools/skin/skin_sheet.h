#pragma once
// A contact sheet of the skin: every sprite as drawn and each sliced one stretched to a wider
// and a taller size, on light and dark backdrops, to check borders and shadows by eye.

#include <vector>

#include "tools/art/surface.h"
#include "tools/skin/skin_pictures.h"

namespace folio::tools::skin {

art::Surface DrawSkinSheet(const std::vector<SkinPicture>& pictures, const SkinSheet& icons);

// Draws `picture` sliced by `border` into (x, y, w, h): corners keep their size, edges stretch
// along one axis, the centre both ways.
void DrawSliced(cairo_t* cr, const SkinPicture& picture, double x, double y, double w, double h);

}  // namespace folio::tools::skin

/*
 * Lays the skin's sprites out on one large picture for inspection. DrawSkinSheet paints a light
 * left half and a dark right half, flows the sprites in rows over both, then adds larger stretched
 * samples, the scaled-down background and the icon strip. Sprites with a border go through
 * DrawSliced, which cuts them into a three by three grid. The other sprites are painted at their
 * own size.
 */
#include "tools/skin/skin_sheet.h"

#include <algorithm>

#include "tools/art/paint.h"

namespace folio::tools::skin {

// Cuts source and target at the same border distances, so corner cells get scale 1 and only the
// middle row and column stretch. For a 40 pixel wide picture with side borders of 10 drawn 80
// wide, the middle 20 pixels cover 60, a scale of 3.
void DrawSliced(cairo_t* cr, const SkinPicture& picture, double x, double y, double w, double h) {
    const double pw = picture.picture.width(), ph = picture.picture.height();
    const double left = picture.border[0], bottom = picture.border[1];
    const double right = picture.border[2], top = picture.border[3];
    const double srcX[] = {0, left, pw - right, pw};
    // Cairo's y runs downwards, so the top border comes first here although it is stored last.
    const double srcY[] = {0, top, ph - bottom, ph};
    const double dstX[] = {x, x + left, x + w - right, x + w};
    const double dstY[] = {y, y + top, y + h - bottom, y + h};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const double sw = srcX[column + 1] - srcX[column], sh = srcY[row + 1] - srcY[row];
            const double dw = dstX[column + 1] - dstX[column], dh = dstY[row + 1] - dstY[row];
            // An empty cell has nothing to paint, and a zero size would give a division by zero or
            // a scale cairo rejects.
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
            cairo_save(cr);
            cairo_rectangle(cr, dstX[column], dstY[row], dw, dh);
            cairo_clip(cr);
            cairo_translate(cr, dstX[column], dstY[row]);
            cairo_scale(cr, dw / sw, dh / sh);
            cairo_set_source_surface(cr, picture.picture.surface(), -srcX[column], -srcY[row]);
            // Without padding, filtering at the picture's outer edge would blend in transparent
            // pixels once the cell is scaled.
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    }
}

art::Surface DrawSkinSheet(const std::vector<SkinPicture>& pictures, const SkinSheet& icons) {
    constexpr int W = 1400, H = 1900;
    art::Surface sheet(W, H);
    cairo_t* cr = sheet.cr();
    cairo_rectangle(cr, 0, 0, W / 2.0, H);
    art::SetColor(cr, art::Color::Hex(0xDCE3EC));
    cairo_fill(cr);
    cairo_rectangle(cr, W / 2.0, 0, W / 2.0, H);
    art::SetColor(cr, art::Color::Hex(0x2B3550));
    cairo_fill(cr);
    double x = 20, y = 20, rowHeight = 0;
    for (const SkinPicture& picture : pictures) {
        if (picture.name == "shutter_background") continue;
        const bool sliced = picture.border != std::array<int, 4>{0, 0, 0, 0};
        const double w = sliced ? picture.picture.width() * 2.0 : picture.picture.width();
        const double h = picture.picture.height();
        // A sprite must end by x = 680, 20 pixels short of the middle at 700, or its copy on the
        // light half would run into the dark one.
        if (x + w > W / 2.0 - 20) {
            x = 20;
            y += rowHeight + 20;
            rowHeight = 0;
        }
        for (double offset : {0.0, W / 2.0}) {
            if (sliced) {
                DrawSliced(cr, picture, x + offset, y, w, h);
            } else {
                cairo_set_source_surface(cr, picture.picture.surface(), x + offset, y);
                cairo_paint(cr);
            }
        }
        x += w + 20;
        rowHeight = std::max(rowHeight, h);
    }
    y += rowHeight + 20;
    for (const SkinPicture& picture : pictures) {
        if (picture.name == "panel" || picture.name == "card" || picture.name == "bubble_left") {
            DrawSliced(cr, picture, W / 2.0 + 20, y, 400, 170);
            DrawSliced(cr, picture, 20, y, 400, 170);
            y += 180;
        }
        if (picture.name == "shutter_background") {
            // 270 by 480 placed at W - 290, H - 500 leaves a margin of 20 to the right and bottom
            // edges.
            const art::Surface small = picture.picture.Scaled(270, 480);
            cairo_set_source_surface(cr, small.surface(), W - 290, H - 500);
            cairo_paint(cr);
        }
    }
    cairo_set_source_surface(cr, icons.picture.surface(), 20, H - 120);
    cairo_paint(cr);
    return sheet;
}

}  // namespace folio::tools::skin

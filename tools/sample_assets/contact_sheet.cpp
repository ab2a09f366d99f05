/*
 * Scales the pictures of an asset set to one row height and paints them, labelled, on a single
 * surface. Layout runs first because the surface needs its height on creation; it fills the
 * positions and titles that DrawContactSheet then paints. Placed holds pointers to the set's
 * items, so these must stay in place until drawing ends.
 */
#include "tools/sample_assets/contact_sheet.h"

#include <algorithm>
#include <cmath>

#include "tools/art/paint.h"

namespace folio::tools::sample {

namespace {

constexpr int WIDTH = 2000;
constexpr int MARGIN = 24;
constexpr int CELL_HEIGHT = 240;
constexpr int LABEL_HEIGHT = 26;
constexpr int TITLE_HEIGHT = 52;

struct Placed {
    const SheetItem* item;
    double x, y, w, h;
};

// Lays the items out in rows, a title before every section; returns the sheet's height.
int Layout(const AssetSet& assets, std::vector<Placed>& placed, std::vector<std::pair<std::string, double>>& titles) {
    double x = MARGIN, y = MARGIN;
    std::string section;
    for (const SheetItem& item : assets.sheet()) {
        const double h = CELL_HEIGHT;
        // Keeps the aspect ratio: a 960 x 1280 picture becomes 180 wide.
        const double w = std::round(h * item.picture.width() / item.picture.height());
        // Compares with the preceding item only, so a section's items must be adjacent or its
        // title repeats.
        if (item.section != section) {
            if (!section.empty()) y += CELL_HEIGHT + LABEL_HEIGHT + MARGIN;
            section = item.section;
            titles.emplace_back(section, y);
            y += TITLE_HEIGHT;
            x = MARGIN;
        } else if (x + w > WIDTH - MARGIN) {
            x = MARGIN;
            y += CELL_HEIGHT + LABEL_HEIGHT + 12;
        }
        placed.push_back({&item, x, y, w, h});
        // The 130 minimum matches the label limit used when drawing, leaving narrow pictures room
        // for their text.
        x += std::max(w, 130.0) + 14;
    }
    // Here y is still the last row's top; one section with one row gives 76 + 240 + 26 + 24 = 366.
    return static_cast<int>(y + CELL_HEIGHT + LABEL_HEIGHT + MARGIN);
}

}  // namespace

art::Surface DrawContactSheet(const AssetSet& assets, const art::Fonts& fonts) {
    std::vector<Placed> placed;
    std::vector<std::pair<std::string, double>> titles;
    const int height = Layout(assets, placed, titles);
    art::Surface sheet(WIDTH, height);
    cairo_t* cr = sheet.cr();
    cairo_rectangle(cr, 0, 0, WIDTH, height);
    art::SetColor(cr, art::Color::Hex(0xE9E4DA));
    cairo_fill(cr);
    for (const auto& [title, y] : titles) {
        fonts.Draw(cr, {art::Weight::Bold, 30}, title, MARGIN, y + 34, art::Color::Hex(0x2B3550));
    }
    for (const Placed& p : placed) {
        const SheetItem& item = *p.item;
        cairo_new_path(cr);
        cairo_rectangle(cr, p.x, p.y, p.w, p.h);
        art::SetColor(cr, item.darkBackdrop ? art::Color::Hex(0x141B2E) : art::Color::Hex(0xCFC8BA));
        cairo_fill(cr);
        // Confines the clip, translation and scale to this picture; otherwise they would
        // accumulate.
        cairo_save(cr);
        cairo_rectangle(cr, p.x, p.y, p.w, p.h);
        cairo_clip(cr);
        cairo_translate(cr, p.x, p.y);
        cairo_scale(cr, p.w / item.picture.width(), p.h / item.picture.height());
        cairo_set_source_surface(cr, item.picture.surface(), 0, 0);
        // The filter belongs to the source pattern, so it must follow the call that sets the
        // source.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        // The label shrinks to the picture's width (down to 10 px) so neighbours never overlap.
        art::TextStyle style{art::Weight::Regular, 16};
        while (style.size > 10 && fonts.Width(cr, style, item.label) > std::max(p.w, 130.0)) style.size -= 1;
        fonts.Draw(cr, style, item.label, p.x, p.y + p.h + 19, art::Color::Hex(0x3A3A3A));
    }
    return sheet;
}

}  // namespace folio::tools::sample

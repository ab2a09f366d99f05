/*
 * Composes the menu art by cutting a piece out of a drawn background, darkening one edge of it and
 * lettering a title over the dark part. The order is fixed: the scrim must be on the picture
 * before the title, or it would dim the letters too. Two round badges are drawn from plain shapes
 * instead of a background. Each finished picture goes into the caller's AssetSet twice, as a PNG
 * under pictures/ and as an entry on the contact sheet.
 */
#include <cmath>
#include <numbers>

#include "tools/art/paint.h"
#include "tools/sample_assets/backgrounds.h"

namespace folio::tools::sample {

namespace {

using art::Color;
using art::Surface;

// A title in bold white with a soft dark shadow, centred on `x`.
void Title(Surface& s, const art::Fonts& fonts, const std::string& text, double size, double x,
           double baseline, Color color = Color::Hex(0xFFFBF0)) {
    // One style serves both the shadow's path and the letters, so the two line up. The shadow's
    // measures are multiples of `size`: 48 gives 12 and 2.88, so small and large titles look
    // alike.
    const art::TextStyle style{art::Weight::Bold, size, art::Align::Centre};
    art::SoftShape(s, [&](cairo_t* cr) { fonts.TextPath(cr, style, text, x, baseline); },
                   Color::Hex(0x000000, 0.55), size * 0.25, 0, size * 0.06);
    // The letters come after the shadow, which would otherwise lie over them.
    fonts.Draw(s.cr(), style, text, x, baseline, color);
}

// Darkens the top or bottom `fraction` of the picture towards its edge, for a title to sit on.
void Scrim(Surface& s, bool top, double fraction, double strength = 0.6) {
    cairo_t* cr = s.cr();
    const double h = s.height() * fraction;
    // A bottom scrim starts where the untouched part ends: a height of 640 and a fraction of 0.4
    // give a band 256 high from y = 384.
    const double y0 = top ? 0 : s.height() - h;
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, y0, s.width(), h);
    const Color dark = Color::Hex(0x0A0814);
    if (top) {
        // Full strength lies on the picture's edge and alpha 0 on the inner side, so the band ends
        // without a visible line. The other branch swaps the stops for the bottom edge.
        art::SetLinear(cr, 0, y0, 0, y0 + h, {{0, dark.WithAlpha(strength)}, {1, dark.WithAlpha(0)}});
    } else {
        art::SetLinear(cr, 0, y0, 0, y0 + h, {{0, dark.WithAlpha(0)}, {1, dark.WithAlpha(strength)}});
    }
    cairo_fill(cr);
}

// Cuts w x h pixels at (x, y) out of a scene and resizes them by `scale`. Sizes are truncated to
// whole pixels; 960 x 1280 at 0.5 gives 480 x 640. At scale 1 a second crop of the whole cut
// yields the returned surface without resampling.
Surface Cut(const Surface& scene, int x, int y, int w, int h, double scale) {
    const Surface cut = scene.Crop(x, y, w, h);
    return scale == 1 ? cut.Crop(0, 0, w, h) : cut.Scaled(static_cast<int>(w * scale), static_cast<int>(h * scale));
}

// A round badge for the information list.
Surface Badge(Color top, Color bottom, bool book) {
    Surface s(256, 256);
    cairo_t* cr = s.cr();
    cairo_new_path(cr);
    art::RoundedRect(cr, 0, 0, 256, 256, 56);
    art::SetLinear(cr, 0, 0, 0, 256, {{0, top}, {1, bottom}});
    cairo_fill(cr);
    cairo_new_path(cr);
    art::Ellipse(cr, 128, 128, 96, 96);
    art::SetColor(cr, Color::Hex(0xFFFFFF, 0.12));
    cairo_fill(cr);
    if (book) {
        // An open book with a quill.
        for (double side : {-1.0, 1.0}) {
            cairo_new_path(cr);
            // `side` mirrors the page about the spine at x = 128: the outer edge falls at 50 for
            // -1 and at 206 for 1.
            art::Polygon(cr, {128, 96, 128 + side * 78, 80, 128 + side * 78, 176, 128, 192});
            art::SetColor(cr, side < 0 ? Color::Hex(0xFFF8EA) : Color::Hex(0xEFE4CF));
            cairo_fill(cr);
            for (int l = 0; l < 4; ++l) {
                cairo_new_path(cr);
                cairo_move_to(cr, 128 + side * 14, 116 + l * 16);
                // The line ends 12 pixels higher than it starts, roughly following the slant of
                // the page's top edge.
                cairo_line_to(cr, 128 + side * 64, 104 + l * 16);
                art::SetColor(cr, Color::Hex(0x8A7A66, 0.6));
                cairo_set_line_width(cr, 3);
                cairo_stroke(cr);
            }
        }
        cairo_new_path(cr);
        cairo_move_to(cr, 188, 52);
        cairo_curve_to(cr, 150, 80, 140, 120, 146, 150);
        cairo_curve_to(cr, 170, 120, 190, 90, 188, 52);
        art::SetColor(cr, Color::Hex(0xF4B942));
        cairo_fill(cr);
    } else {
        // A news sheet with a star.
        cairo_new_path(cr);
        art::RoundedRect(cr, 68, 60, 120, 150, 12);
        art::SetColor(cr, Color::Hex(0xFFF8EA));
        cairo_fill(cr);
        for (int l = 0; l < 4; ++l) {
            cairo_new_path(cr);
            // The fourth line is shorter, like the end of a paragraph.
            art::RoundedRect(cr, 84, 120 + l * 20, l == 3 ? 56 : 88, 8, 4);
            art::SetColor(cr, Color::Hex(0x8A7A66, 0.6));
            cairo_fill(cr);
        }
        cairo_new_path(cr);
        for (int i = 0; i < 10; ++i) {
            // Ten corners 36 degrees apart alternate between radius 26 and 11, which makes five
            // points. Starting at -90 degrees puts the first one straight up, at (128, 66),
            // because y grows downwards.
            const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5, r = i % 2 == 0 ? 26 : 11;
            const double x = 128 + r * std::cos(a), y = 92 + r * std::sin(a);
            if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        art::SetColor(cr, Color::Hex(0xF4B942));
        cairo_fill(cr);
    }
    return s;
}

}  // namespace

// Adds three pictures for each novel and three shared ones. Title positions are in pixels of the
// finished cut, so a change of cut size or scale means moving the titles as well.
void AddMenuPictures(AssetSet& assets, const art::Fonts& fonts) {
    struct Novel {
        const char* key;
        const char* title;
        const char* coverScene;
        const char* headerScene;
        // First background row of the header, which is 400 rows high: 480 takes rows 480 to 879.
        int headerTop;
        const char* loadingScene;
    };
    const Novel novels[] = {
        {"harbor-light", "The Harbor Light", "harbor", "sunset", 480, "lighthouse"},
        {"night-train", "Night Train", "platform", "night_field", 520, "night_field"},
    };
    const auto add = [&](const std::string& file, Surface picture) {
        // The PNG has to be made first, because the next line moves the picture away into the
        // sheet.
        assets.AddPng("pictures/" + file, picture);
        assets.AddToSheet("Menu pictures", file, std::move(picture));
    };
    for (const Novel& novel : novels) {
        // The cover is halved before lettering, so its title is set for a picture 480 wide, with
        // 240 as the middle.
        Surface cover = Cut(DrawBackground(novel.coverScene), 0, 0, 960, 1280, 0.5);
        Scrim(cover, false, 0.4, 0.75);
        Title(cover, fonts, novel.title, 48, 240, 580);
        add(std::string(novel.key) + "-cover.png", std::move(cover));
        Surface header = Cut(DrawBackground(novel.headerScene), 0, novel.headerTop, 960, 400, 1);
        Scrim(header, true, 0.6, 0.5);
        Title(header, fonts, novel.title, 72, 480, 120);
        add(std::string(novel.key) + "-header.png", std::move(header));
        Surface loading = Cut(DrawBackground(novel.loadingScene), 120, 0, 720, 1280, 1);
        Scrim(loading, true, 0.3, 0.55);
        Title(loading, fonts, novel.title, 64, 360, 200);
        add(std::string(novel.key) + "-loading.png", std::move(loading));
    }
    Surface loading = Cut(DrawBackground("sunrise"), 120, 0, 720, 1280, 1);
    Scrim(loading, true, 0.35, 0.35);
    Title(loading, fonts, "Folio", 110, 360, 260);
    Title(loading, fonts, "stories to read", 40, 360, 330);
    add("loading.png", std::move(loading));
    add("footer-author.png", Badge(Color::Hex(0x2A9D8F), Color::Hex(0x1D5F66), true));
    add("footer-news.png", Badge(Color::Hex(0x8C3F6E), Color::Hex(0x3A1F56), false));
}

}  // namespace folio::tools::sample

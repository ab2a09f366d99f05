/*
 * Paints the interface pictures in code, each onto its own cairo surface, and hands them back in
 * memory; writing them out is left to the caller. Layers go from back to front, as a rule a
 * blurred shadow, then a gradient face, then rims, highlights or glyphs, so the order of the calls
 * decides what stays visible. DrawSkinPictures gathers the separate pictures with their names and
 * borders, while DrawIconSheet reuses the gem and key painters for a small atlas. The palette
 * constants are shared, so changing one recolours several pictures.
 */
#include "tools/skin/skin_pictures.h"

#include <cmath>
#include <numbers>

#include "tools/art/paint.h"

namespace folio::tools::skin {

namespace {

using art::Color;
using art::Surface;
constexpr double PI = std::numbers::pi;

// The skin's palette: warm paper panels, deep ink, a sea-teal action colour and amber for paid.
constexpr Color PAPER = Color::Hex(0xFFFBF4);
constexpr Color PAPER_EDGE = Color::Hex(0xEADFCB);
constexpr Color INK = Color::Hex(0x1E2740);
constexpr Color SHADOW = Color::Hex(0x101830, 0.38);
constexpr Color TEAL = Color::Hex(0x2A9D8F);
constexpr Color TEAL_DARK = Color::Hex(0x1D6F66);
constexpr Color AMBER = Color::Hex(0xF4B942);
constexpr Color AMBER_DARK = Color::Hex(0xC7812A);
constexpr Color GREY = Color::Hex(0xBAC0CB);
constexpr Color GREY_DARK = Color::Hex(0x8D94A2);
constexpr Color WHITE = Color::Hex(0xFFFFFF);

// Draws nothing itself: the returned function adds the path when called. It captures its numbers
// by value, so it stays valid after this call returns.
art::PathFn Rounded(double x, double y, double w, double h, double radius) {
    return [=](cairo_t* cr) { art::RoundedRect(cr, x, y, w, h, radius); };
}

// A paper panel with a soft drop shadow; `inset` leaves room for the shadow.
Surface Panel(int width, int height, double inset, double radius, Color fill, Color edge) {
    Surface s(width, height);
    cairo_t* cr = s.cr();
    const double w = width - 2 * inset;
    // The extra 4 pixels come off the bottom, where the shadow falls lower. A 160 by 160 panel
    // with inset 20 gets a body 120 by 116, from y 20 to 136, with 24 pixels left beneath it.
    const double h = height - 2 * inset - 4;
    art::SoftShape(s, Rounded(inset, inset, w, h, radius), SHADOW, 14, 0, 5);
    cairo_new_path(cr);
    art::RoundedRect(cr, inset, inset, w, h, radius);
    art::SetLinear(cr, 0, inset, 0, inset + h, {{0, fill.Lighter(0.4)}, {1, fill}});
    // Keeping the path lets the edge stroke follow the very outline just filled, half of its width
    // on each side.
    cairo_fill_preserve(cr);
    art::SetColor(cr, edge);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    return s;
}

// A pill button: face colours top to bottom, a darker lip under it that `press` (0 to 1)
// pushes the face into.
Surface Button(Color top, Color bottom, Color lip, double press) {
    Surface s(200, 100);
    cairo_t* cr = s.cr();
    const double x = 8, w = 184, h = 78, radius = 30;
    const double lipDepth = 8;
    // The lip stays put and only the face moves. At press 0 the face spans y 6 to 84 over a lip
    // that ends at 92, so 8 pixels of lip show; at 0.75 the face starts at 12 and 2 pixels show;
    // at 1 the lip is covered.
    const double faceY = 6 + lipDepth * press;
    art::SoftShape(s, Rounded(x, 6 + lipDepth, w, h, radius), SHADOW.WithAlpha(0.30), 8, 0,
                   3 - 2 * press);
    art::FillPath(cr, Rounded(x, 6 + lipDepth, w, h, radius), lip);
    cairo_new_path(cr);
    art::RoundedRect(cr, x, faceY, w, h, radius);
    art::SetLinear(cr, 0, faceY, 0, faceY + h, {{0, top}, {1, bottom}});
    cairo_fill(cr);
    // A soft highlight across the upper half of the face.
    cairo_new_path(cr);
    // Placed relative to faceY, so the highlight travels down with a pressed face.
    art::RoundedRect(cr, x + 10, faceY + 5, w - 20, h * 0.42, radius - 8);
    art::SetLinear(cr, 0, faceY + 5, 0, faceY + 5 + h * 0.42,
                   {{0, WHITE.WithAlpha(0.34)}, {1, WHITE.WithAlpha(0.0)}});
    cairo_fill(cr);
    return s;
}

// Both states share one surface size and one track, so swapping the pictures moves nothing but the
// knob.
Surface Toggle(bool on) {
    Surface s(120, 68);
    cairo_t* cr = s.cr();
    const Color track = on ? TEAL : GREY;
    art::SoftShape(s, Rounded(6, 8, 108, 52, 26), SHADOW.WithAlpha(0.22), 6, 0, 2);
    cairo_new_path(cr);
    art::RoundedRect(cr, 6, 6, 108, 52, 26);
    art::SetLinear(cr, 0, 6, 0, 58, {{0, track.Darker(0.15)}, {1, track.Lighter(0.1)}});
    cairo_fill(cr);
    // The knob sits at the centre of the track's rounded end, 26 pixels in: x is 88 when on and 32
    // when off. With a radius of 21 it leaves 5 pixels of track around it.
    const double knobX = on ? 114 - 26 : 6 + 26;
    art::SoftShape(s, [=](cairo_t* c) { art::Ellipse(c, knobX, 32, 21, 21); },
                   SHADOW.WithAlpha(0.4), 6, 0, 3);
    cairo_new_path(cr);
    art::Ellipse(cr, knobX, 32, 21, 21);
    art::SetLinear(cr, 0, 11, 0, 53, {{0, WHITE}, {1, Color::Hex(0xE9EDF2)}});
    cairo_fill(cr);
    return s;
}

Surface InputFrame() {
    Surface s(96, 96);
    cairo_t* cr = s.cr();
    cairo_new_path(cr);
    // The 3 pixel stroke is centred on this outline, so it reaches out to 1.5 and 94.5 and stays
    // inside the surface.
    art::RoundedRect(cr, 3, 3, 90, 90, 18);
    art::SetColor(cr, WHITE);
    cairo_fill_preserve(cr);
    art::SetColor(cr, Color::Hex(0xB9C1CF));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // An inner top shade: the field looks set into the panel.
    cairo_new_path(cr);
    art::RoundedRect(cr, 5, 5, 86, 14, 14);
    art::SetLinear(cr, 0, 5, 0, 19, {{0, INK.WithAlpha(0.08)}, {1, INK.WithAlpha(0)}});
    cairo_fill(cr);
    return s;
}

// A speech bubble with its tail at the bottom left, mirrored for the right-hand one.
Surface Bubble(bool right) {
    Surface s(200, 164);
    cairo_t* cr = s.cr();
    // One path serves both the shadow and the face, so the two cannot drift apart.
    const auto shape = [right](cairo_t* c) {
        cairo_save(c);
        if (right) {
            // Mirrors x to 200 - x, which takes the tail's tip from 14 to 186. Body and tail flip
            // together, so they still wind the same way as each other.
            cairo_translate(c, 200, 0);
            cairo_scale(c, -1, 1);
        }
        art::RoundedRect(c, 10, 8, 180, 118, 32);
        // The tail, wound the same way as the body so that the two fill as one shape.
        cairo_move_to(c, 76, 118);
        cairo_curve_to(c, 62, 140, 40, 154, 14, 156);
        cairo_curve_to(c, 26, 148, 34, 136, 34, 118);
        cairo_close_path(c);
        // Restoring drops the mirroring but keeps the path, since cairo's saved state does not
        // include it.
        cairo_restore(c);
    };
    art::SoftShape(s, shape, SHADOW.WithAlpha(0.30), 10, 0, 4);
    cairo_new_path(cr);
    shape(cr);
    // Body and tail overlap between y 118 and 126; an even-odd rule would cut a hole there.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    art::SetColor(cr, WHITE);
    cairo_fill(cr);
    return s;
}

Surface ProgressBack() {
    Surface s(96, 48);
    cairo_t* cr = s.cr();
    cairo_new_path(cr);
    art::RoundedRect(cr, 2, 2, 92, 44, 22);
    art::SetLinear(cr, 0, 2, 0, 46, {{0, INK.WithAlpha(0.62)}, {1, INK.WithAlpha(0.42)}});
    cairo_fill_preserve(cr);
    art::SetColor(cr, WHITE.WithAlpha(0.35));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    return s;
}

Surface ProgressFill() {
    Surface s(96, 40);
    cairo_t* cr = s.cr();
    cairo_new_path(cr);
    // Fills the whole surface, with no margin and no shadow; the radius is half the height, which
    // makes the ends round.
    art::RoundedRect(cr, 0, 0, 96, 40, 20);
    art::SetLinear(cr, 0, 0, 0, 40,
                   {{0, Color::Hex(0xFFE08A)}, {0.5, AMBER}, {1, Color::Hex(0xE8962E)}});
    cairo_fill(cr);
    cairo_new_path(cr);
    art::RoundedRect(cr, 8, 4, 80, 12, 6);
    art::SetColor(cr, WHITE.WithAlpha(0.38));
    cairo_fill(cr);
    return s;
}

Surface Spinner() {
    Surface s(128, 128);
    cairo_t* cr = s.cr();
    constexpr int DOTS = 12;
    for (int i = 0; i < DOTS; ++i) {
        // Dot 0 at the top is the head; the tail fades counter-clockwise behind it.
        const double angle = -PI / 2 + 2 * PI * i / DOTS;
        // The remainder makes dot 0 the strongest: without it, 12 / 12 would give it strength 0.
        // Dot 11 gets 11/12, and the strength falls step by step to 1/12 at dot 1. Because y grows
        // downwards, rising i runs clockwise.
        const double strength = 1.0 - static_cast<double>((DOTS - i) % DOTS) / DOTS;
        // The head has radius 11 on a circle of 46, so it reaches 57 from the centre and fits in
        // the 64 available.
        const double radius = 6 + 5 * strength;
        const double cx = 64 + 46 * std::cos(angle);
        const double cy = 64 + 46 * std::sin(angle);
        cairo_new_path(cr);
        art::Ellipse(cr, cx, cy, radius, radius);
        art::SetColor(cr, WHITE.WithAlpha(0.18 + 0.82 * strength));
        cairo_fill(cr);
    }
    return s;
}

// A night harbour under stars behind the loading shutter; soft and dark so text reads on it.
Surface ShutterBackground() {
    constexpr int W = 1440, H = 2560;
    Surface s(W, H);
    cairo_t* cr = s.cr();
    cairo_rectangle(cr, 0, 0, W, H);
    art::SetLinear(cr, 0, 0, 0, H,
                   {{0, Color::Hex(0x0E1430)},
                    {0.45, Color::Hex(0x223A66)},
                    {0.7, Color::Hex(0x3B5F86)},
                    {1, Color::Hex(0x14243F)}});
    cairo_fill(cr);
    // Moon and its glow.
    cairo_rectangle(cr, 0, 0, W, H);
    art::SetRadial(cr, 1040, 620, 700,
                   {{0, Color::Hex(0xFFF1C9, 0.45)}, {0.35, Color::Hex(0xFFE2A0, 0.12)},
                    {1, Color::Hex(0xFFE2A0, 0)}});
    cairo_fill(cr);
    cairo_new_path(cr);
    art::Ellipse(cr, 1040, 620, 120, 120);
    art::SetColor(cr, Color::Hex(0xFFF4D6));
    cairo_fill(cr);
    // The seed is fixed and the stars and the moon's path draw from this one generator in turn.
    // Adding, removing or reordering a draw, or changing the star count, shifts the values that
    // follow.
    art::Random random(7);
    for (int i = 0; i < 140; ++i) {
        const double x = random.Uniform(0, W);
        const double y = random.Uniform(0, H * 0.5);
        const double r = random.Uniform(1.5, 4.5);
        cairo_new_path(cr);
        art::Ellipse(cr, x, y, r, r);
        // Stars dim towards the horizon: the factor is 1 at the top and about 0.17 at y 1280, the
        // lowest a star can be, so the alpha stays above zero.
        art::SetColor(cr, WHITE.WithAlpha(random.Uniform(0.3, 0.85) * (1 - y / (H * 0.6))));
        cairo_fill(cr);
    }
    // Far headland with a lighthouse, then sea swells.
    art::Hills(cr, W, H, 1660, 60, 1500, 0.8, Color::Hex(0x1B2C4E));
    cairo_new_path(cr);
    art::Ellipse(cr, 300, 1640, 260, 60);
    art::SetColor(cr, Color::Hex(0x1B2C4E));
    cairo_fill(cr);
    cairo_new_path(cr);
    art::Polygon(cr, {282, 1590, 318, 1590, 328, 1400, 272, 1400});
    art::SetColor(cr, Color::Hex(0x1B2C4E));
    cairo_fill(cr);
    cairo_new_path(cr);
    // The light beam narrows from 150 pixels at the left edge to 20 at the tower, and its gradient
    // runs from right to left so that it fades with distance.
    art::Polygon(cr, {0, 1350, 300, 1420, 300, 1440, 0, 1500});
    art::SetLinear(cr, 300, 0, 0, 0,
                   {{0, Color::Hex(0xFFE6A8, 0.35)}, {1, Color::Hex(0xFFE6A8, 0)}});
    cairo_fill(cr);
    cairo_new_path(cr);
    // The lamp comes after the beam and covers its narrow end.
    art::Ellipse(cr, 300, 1410, 18, 18);
    art::SetColor(cr, Color::Hex(0xFFE6A8));
    cairo_fill(cr);
    const Color seas[] = {Color::Hex(0x1F3A62), Color::Hex(0x19304F), Color::Hex(0x13243D),
                          Color::Hex(0x0D192C)};
    // Each pass paints over the one before, going from the lightest colour to the darkest.
    for (int i = 0; i < 4; ++i) {
        art::Hills(cr, W, H, 1760 + i * 210, 26 + i * 10, 520 + i * 140, i * 1.3, seas[i]);
    }
    // The moon's path on the water.
    for (int i = 0; i < 16; ++i) {
        // Rows are 42 apart and shift by at most 8 either way, so these 6 pixel streaks cannot
        // touch.
        const double y = 1790 + i * 42 + random.Uniform(-8, 8);
        // Streaks widen as they come nearer: half of the width is 20 to 70 for the first and 110
        // to 160 for the last.
        const double half = random.Uniform(20, 70) + i * 6;
        const double centre = 1040 + random.Uniform(-40, 40) * (1 + i * 0.1);
        cairo_new_path(cr);
        art::RoundedRect(cr, centre - half, y, 2 * half, 6, 3);
        // The alpha falls from 0.30 to 0.075 at the last streak; it would reach zero at i = 20,
        // which limits how far the loop can be lengthened.
        art::SetColor(cr, Color::Hex(0xFFEFC4, 0.30 - i * 0.015));
        cairo_fill(cr);
    }
    return s;
}

void DrawGem(cairo_t* cr, double x, double y, double size) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // The shapes below use a 96 by 96 grid, so line widths scale with the gem too. The save and
    // restore around them leave the caller's transform as it was.
    cairo_scale(cr, size / 96, size / 96);
    // Crown and pavilion of a cut gem, lit from the top left.
    const Color deep = Color::Hex(0x2B59C3), mid = Color::Hex(0x4F8DF5), light = Color::Hex(0x9CD3FF);
    cairo_new_path(cr);
    // The full silhouette goes down first; the right crown facet is not painted again, so this
    // deep colour is what shows there.
    art::Polygon(cr, {26, 14, 70, 14, 90, 36, 48, 88, 6, 36});
    art::SetColor(cr, deep);
    cairo_fill(cr);
    cairo_new_path(cr);
    art::Polygon(cr, {6, 36, 90, 36, 48, 88});
    art::SetLinear(cr, 0, 36, 0, 88, {{0, mid}, {1, deep}});
    cairo_fill(cr);
    cairo_new_path(cr);
    art::Polygon(cr, {26, 14, 48, 14, 36, 36, 6, 36});
    art::SetColor(cr, light);
    cairo_fill(cr);
    cairo_new_path(cr);
    art::Polygon(cr, {48, 14, 70, 14, 60, 36, 36, 36});
    art::SetColor(cr, mid.Lighter(0.25));
    cairo_fill(cr);
    cairo_new_path(cr);
    art::Polygon(cr, {36, 36, 60, 36, 48, 88});
    art::SetColor(cr, light.WithAlpha(0.55));
    cairo_fill(cr);
    cairo_new_path(cr);
    art::Polygon(cr, {26, 14, 70, 14, 90, 36, 48, 88, 6, 36});
    art::SetColor(cr, Color::Hex(0x1B3A85));
    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_new_path(cr);
    art::Ellipse(cr, 30, 24, 5, 3);
    art::SetColor(cr, WHITE.WithAlpha(0.9));
    cairo_fill(cr);
    cairo_restore(cr);
}

void DrawKey(cairo_t* cr, double x, double y, double size) {
    cairo_save(cr);
    // The origin moves to the middle of the cell so that the key turns about its own centre. After
    // the turn the ring lies at the lower left and the bit at the upper right.
    cairo_translate(cr, x + size / 2, y + size / 2);
    cairo_scale(cr, size / 96, size / 96);
    cairo_rotate(cr, -PI / 4);
    const Color gold = Color::Hex(0xF2B53A), edge = Color::Hex(0x9A6416);
    const auto shape = [](cairo_t* c) {
        art::Ellipse(c, -22, 0, 20, 20);
        art::RoundedRect(c, -6, -6, 50, 12, 3);
        art::RoundedRect(c, 28, 4, 8, 14, 2);
        art::RoundedRect(c, 38, 4, 7, 10, 2);
    };
    cairo_new_path(cr);
    shape(cr);
    // The ring, shaft and teeth overlap, and this rule fills them as one solid shape.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    art::SetLinear(cr, 0, -20, 0, 20, {{0, Color::Hex(0xFFE08A)}, {1, gold}});
    cairo_fill_preserve(cr);
    art::SetColor(cr, edge);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_new_path(cr);
    art::Ellipse(cr, -22, 0, 8, 8);
    art::SetColor(cr, edge);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Takes any painter with the signature of DrawGem and DrawKey; size 96 fills the surface at a
// scale of 1.
Surface Icon(void (*draw)(cairo_t*, double, double, double)) {
    Surface s(96, 96);
    draw(s.cr(), 0, 0, 96);
    return s;
}

// The round ink button the icon glyphs sit on, with its shadow and a white rim.
void RoundInk(Surface& s) {
    cairo_t* cr = s.cr();
    // Must run before the glyph is drawn, since the disc would cover it. The disc is centred on
    // 36, 35, which is the point the glyphs are laid out around.
    art::SoftShape(s, [](cairo_t* c) { art::Ellipse(c, 36, 36, 30, 30); }, SHADOW, 6, 0, 2);
    cairo_new_path(cr);
    art::Ellipse(cr, 36, 35, 30, 30);
    art::SetLinear(cr, 0, 5, 0, 65, {{0, INK.Lighter(0.15)}, {1, INK}});
    cairo_fill_preserve(cr);
    art::SetColor(cr, WHITE.WithAlpha(0.85));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

// A round ink button holding a white glyph (the close cross or the back chevron).
Surface RoundIcon(bool cross) {
    Surface s(72, 72);
    cairo_t* cr = s.cr();
    RoundInk(s);
    cairo_new_path(cr);
    if (cross) {
        // Two separate strokes in one path, each running 11 pixels either way from the disc's
        // centre.
        cairo_move_to(cr, 25, 24);
        cairo_line_to(cr, 47, 46);
        cairo_move_to(cr, 47, 24);
        cairo_line_to(cr, 25, 46);
    } else {
        cairo_move_to(cr, 41, 22);
        cairo_line_to(cr, 28, 35);
        cairo_line_to(cr, 41, 48);
    }
    art::SetColor(cr, WHITE);
    cairo_set_line_width(cr, 6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    return s;
}

// A round ink button like the close button, holding a white gear (the settings).
Surface GearIcon() {
    Surface s(72, 72);
    cairo_t* cr = s.cr();
    RoundInk(s);
    // Eight teeth round a ring, with a hole in the middle.
    constexpr int TEETH = 8;
    cairo_new_path(cr);
    for (int i = 0; i < TEETH; ++i) {
        const double a = 2 * PI * i / TEETH;
        cairo_save(cr);
        cairo_translate(cr, 36, 35);
        cairo_rotate(cr, a);
        // Each tooth reaches from 19 to 11 pixels from the centre, so it sinks 2.5 pixels into the
        // ring of radius 13.5 and leaves no gap. The path survives the restore, which lets all the
        // teeth and the ring be filled at once.
        cairo_rectangle(cr, -4.5, -19, 9, 8);
        cairo_restore(cr);
    }
    art::Ellipse(cr, 36, 35, 13.5, 13.5);
    art::SetColor(cr, WHITE);
    cairo_fill(cr);
    cairo_new_path(cr);
    art::Ellipse(cr, 36, 35, 5.5, 5.5);
    // The hole is painted in ink rather than cut out, so it stays opaque.
    art::SetColor(cr, INK);
    cairo_fill(cr);
    return s;
}

// The share button's round icon: three joined dots.
Surface ShareIcon() {
    Surface s(72, 72);
    cairo_t* cr = s.cr();
    RoundInk(s);
    cairo_new_path(cr);
    cairo_move_to(cr, 45, 23);
    cairo_line_to(cr, 26, 35);
    cairo_line_to(cr, 45, 47);
    art::SetColor(cr, WHITE);
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    for (const auto& [x, y] : {std::pair{45.0, 23.0}, {26.0, 35.0}, {45.0, 47.0}}) {
        cairo_new_path(cr);
        art::Ellipse(cr, x, y, 6, 6);
        // White is still the source colour from the lines above.
        cairo_fill(cr);
    }
    return s;
}

// The title plate: an ink ribbon with a thin gold inner line.
Surface Plate() {
    Surface s(320, 108);
    cairo_t* cr = s.cr();
    art::SoftShape(s, Rounded(10, 10, 300, 84, 24), SHADOW, 10, 0, 4);
    cairo_new_path(cr);
    art::RoundedRect(cr, 10, 10, 300, 84, 24);
    art::SetLinear(cr, 0, 10, 0, 94, {{0, Color::Hex(0x34456E)}, {1, INK}});
    cairo_fill(cr);
    cairo_new_path(cr);
    // The gold line lies 8 pixels inside the plate on every side, with a smaller radius so that
    // its corners follow the outer ones.
    art::RoundedRect(cr, 18, 18, 284, 68, 17);
    art::SetColor(cr, AMBER.WithAlpha(0.8));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    return s;
}

}  // namespace

std::vector<SkinPicture> DrawSkinPictures() {
    std::vector<SkinPicture> out;
    // Takes the picture by value and moves it into the list. The name later becomes both the PNG's
    // file name and its key in skin.json.
    const auto add = [&out](std::string name, Surface picture, std::array<int, 4> border) {
        out.push_back({std::move(name), std::move(picture), border});
    };
    add("panel", Panel(160, 160, 20, 28, PAPER, PAPER_EDGE), {52, 58, 52, 50});
    add("button", Button(TEAL.Lighter(0.12), TEAL, TEAL_DARK, 0), {40, 44, 40, 38});
    add("button_pressed", Button(TEAL, TEAL.Darker(0.12), TEAL_DARK.Darker(0.2), 0.75),
        {40, 44, 40, 38});
    add("button_disabled", Button(GREY.Lighter(0.2), GREY, GREY_DARK, 0), {40, 44, 40, 38});
    add("button_paid", Button(Color::Hex(0xFFD36B), AMBER, AMBER_DARK, 0), {40, 44, 40, 38});
    add("toggle_on", Toggle(true), {0, 0, 0, 0});
    add("toggle_off", Toggle(false), {0, 0, 0, 0});
    add("input_frame", InputFrame(), {28, 28, 28, 28});
    add("bubble_left", Bubble(false), {64, 66, 48, 46});
    // The first and third borders swap places with the mirroring, so the wider one stays on the
    // tail's side.
    add("bubble_right", Bubble(true), {48, 66, 64, 46});
    add("progress_back", ProgressBack(), {24, 20, 24, 20});
    add("progress_fill", ProgressFill(), {20, 16, 20, 16});
    add("spinner", Spinner(), {0, 0, 0, 0});
    add("shutter_background", ShutterBackground(), {0, 0, 0, 0});
    add("gem", Icon(DrawGem), {0, 0, 0, 0});
    add("key", Icon(DrawKey), {0, 0, 0, 0});
    add("close", RoundIcon(true), {0, 0, 0, 0});
    add("back", RoundIcon(false), {0, 0, 0, 0});
    add("plate", Plate(), {56, 46, 56, 44});
    add("card", Panel(192, 192, 22, 36, WHITE, Color::Hex(0xE3E7EE)), {66, 72, 66, 62});
    add("settings", GearIcon(), {0, 0, 0, 0});
    add("share", ShareIcon(), {0, 0, 0, 0});
    return out;
}

SkinSheet DrawIconSheet() {
    // Each cell is x, y, width and height. The two draws below must use the same positions, or the
    // cells would cut out the wrong part.
    SkinSheet sheet{Surface(192, 96), {{0, 0, 96, 96}, {96, 0, 96, 96}}};
    DrawGem(sheet.picture.cr(), 0, 0, 96);
    DrawKey(sheet.picture.cr(), 96, 0, 96);
    return sheet;
}

}  // namespace folio::tools::skin

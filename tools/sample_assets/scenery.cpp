/*
 * Paints landscape pieces straight onto the caller's cairo context, each shape over what is
 * already there, so callers work from far to near. Within a piece the order matters as well: glows
 * and beams come before the solid parts that cover their source. Pieces that take a Random advance
 * the caller's generator, so adding, removing or reordering draws changes everything drawn from it
 * later. Colour, line width and fill rule stay set on the context afterwards, except where a piece
 * saves and restores it.
 */
#include "tools/sample_assets/scenery.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace folio::tools::sample::scenery {

namespace {

constexpr double PI = std::numbers::pi;

// cairo_fill also clears the path, so a shape needed again afterwards must be built again.
void Fill(cairo_t* cr, Color color) {
    art::SetColor(cr, color);
    cairo_fill(cr);
}

}  // namespace

void Sky(cairo_t* cr, double w, double h, art::Stops stops) {
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    art::SetLinear(cr, 0, 0, 0, h, stops);
    cairo_fill(cr);
}

void Stars(cairo_t* cr, art::Random& random, int count, double w, double maxY, double brightness) {
    for (int i = 0; i < count; ++i) {
        // Each draw has its own statement, which fixes their order; as arguments of one call they
        // could be evaluated in any order and the sky could differ between compilers.
        const double x = random.Uniform(0, w);
        const double y = random.Uniform(0, maxY);
        const double r = random.Uniform(0.8, 2.6);
        // Stars fade towards the horizon: the factor is 1 at the top, 0.65 halfway and 0.3 at
        // `maxY`, which must not be zero.
        const double a = random.Uniform(0.35, 1.0) * (1 - 0.7 * y / maxY) * brightness;
        cairo_new_path(cr);
        art::Ellipse(cr, x, y, r, r);
        Fill(cr, Color{1, 0.97, 0.9, a});
    }
}

void Glow(cairo_t* cr, double x, double y, double radius, Color color, double strength) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y, radius, 0, 2 * PI);
    // The light drops to 45 percent of its strength within the first 30 percent of the radius,
    // then thins out to nothing, so the disc shows no rim.
    art::SetRadial(cr, x, y, radius,
                   {{0, color.WithAlpha(strength)},
                    {0.3, color.WithAlpha(strength * 0.45)},
                    {1, color.WithAlpha(0)}});
    cairo_fill(cr);
}

void Disc(cairo_t* cr, double x, double y, double radius, Color color) {
    cairo_new_path(cr);
    art::Ellipse(cr, x, y, radius, radius);
    Fill(cr, color);
}

void Cloud(cairo_t* cr, double x, double y, double scale, Color color) {
    cairo_new_path(cr);
    art::RoundedRect(cr, x - 120 * scale, y - 10 * scale, 240 * scale, 50 * scale, 25 * scale);
    art::Ellipse(cr, x - 50 * scale, y - 10 * scale, 60 * scale, 48 * scale);
    art::Ellipse(cr, x + 30 * scale, y - 28 * scale, 70 * scale, 60 * scale);
    art::Ellipse(cr, x + 95 * scale, y + 2 * scale, 40 * scale, 34 * scale);
    // The four shapes overlap in one path. The winding rule keeps the overlaps filled where
    // even-odd could punch holes, and the single fill keeps a translucent colour even.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    Fill(cr, color);
}

void Sea(cairo_t* cr, double w, double h, double top, std::initializer_list<Color> colors,
         double phase) {
    const double bands = static_cast<double>(colors.size());
    int i = 0;
    for (Color color : colors) {
        // `t` stays below 1, so the last band keeps some height. With four colours the bands start
        // at about 0, 9, 29 and 59 percent of the way from `top` to `h`.
        const double t = i / bands;
        // Bands get taller and wave more towards the viewer.
        const double y = top + (h - top) * (t * t * 0.85 + t * 0.15);
        // Adding 1.9 to the phase for each band keeps the waves of neighbouring bands from lining
        // up.
        art::Hills(cr, w, h, y, 4 + 14 * t, 180 + 420 * t, phase + i * 1.9, color);
        ++i;
    }
}

void Reflection(cairo_t* cr, art::Random& random, double x, double top, double bottom,
                double spread, Color color) {
    // Streaks lie 14 to 26 pixels apart. If `bottom` is not more than 6 below `top`, nothing is
    // drawn and the division by their difference is never reached.
    for (double y = top + 6; y < bottom; y += random.Uniform(14, 26)) {
        const double t = (y - top) / (bottom - top);
        // Streaks spread out and fade on the way down: the largest half width grows from about 0.4
        // to 1.4 times `spread`, while alpha falls towards 30 percent.
        const double half = random.Uniform(0.3, 1.0) * spread * (0.4 + t);
        const double cx = x + random.Uniform(-0.3, 0.3) * spread * (0.3 + t);
        cairo_new_path(cr);
        art::RoundedRect(cr, cx - half, y, 2 * half, 3 + 4 * t, 2);
        Fill(cr, color.WithAlpha(color.a * (1 - 0.7 * t)));
    }
}

void Lighthouse(cairo_t* cr, double x, double baseY, double height, Color body, Color stripe,
                Color light, bool beam) {
    // All parts scale with `height`, which measures the tower only. At 200 the tower is 44 wide at
    // the foot and 30 at the top, and the roof's tip stands another 38 above it.
    const double bottomHalf = height * 0.11, topHalf = height * 0.075;
    const double topY = baseY - height;
    if (beam) {
        cairo_new_path(cr);
        art::Polygon(cr, {x, topY - height * 0.06, x - height * 2.2, topY - height * 0.3,
                          x - height * 2.2, topY + height * 0.22});
        art::SetLinear(cr, x, 0, x - height * 2.2, 0,
                       {{0, light.WithAlpha(0.55)}, {1, light.WithAlpha(0)}});
        cairo_fill(cr);
        Glow(cr, x, topY - height * 0.06, height * 0.5, light, 0.6);
    }
    // Tower with red bands.
    cairo_new_path(cr);
    art::Polygon(cr, {x - bottomHalf, baseY, x - topHalf, topY, x + topHalf, topY, x + bottomHalf, baseY});
    Fill(cr, body);
    cairo_save(cr);
    // The same outline is built again, as the fill used it up, and becomes a clip. It trims the
    // bands and the shade, which are plain rectangles, to the sloping walls.
    art::Polygon(cr, {x - bottomHalf, baseY, x - topHalf, topY, x + topHalf, topY, x + bottomHalf, baseY});
    cairo_clip(cr);
    for (int i = 0; i < 3; ++i) {
        // Bands start at 18, 46 and 74 percent of the height and are 12 percent tall, so the
        // lowest ends above the foot.
        const double y = topY + height * (0.18 + i * 0.28);
        cairo_rectangle(cr, x - bottomHalf, y, 2 * bottomHalf, height * 0.12);
        Fill(cr, stripe);
    }
    // Shades the right side; the rectangle reaches past the foot's corner and the clip cuts it
    // off.
    cairo_rectangle(cr, x + topHalf * 0.2, topY, bottomHalf, height);
    Fill(cr, Color{0, 0, 0, 0.18});
    // The clip must end here, because the gallery is wider than the tower's top.
    cairo_restore(cr);
    // Gallery, lantern and roof.
    cairo_new_path(cr);
    art::RoundedRect(cr, x - topHalf * 1.5, topY - height * 0.02, topHalf * 3, height * 0.035, 2);
    Fill(cr, body.Darker(0.55));
    cairo_new_path(cr);
    cairo_rectangle(cr, x - topHalf * 0.8, topY - height * 0.11, topHalf * 1.6, height * 0.09);
    Fill(cr, light);
    cairo_new_path(cr);
    art::Polygon(cr, {x - topHalf * 1.1, topY - height * 0.11, x, topY - height * 0.19,
                      x + topHalf * 1.1, topY - height * 0.11});
    Fill(cr, stripe.Darker(0.3));
}

void Rocks(cairo_t* cr, double x, double y, double w, double h, Color color) {
    cairo_new_path(cr);
    cairo_move_to(cr, x, y + h);
    cairo_curve_to(cr, x + w * 0.05, y + h * 0.3, x + w * 0.25, y, x + w * 0.45, y + h * 0.1);
    cairo_curve_to(cr, x + w * 0.6, y - h * 0.05, x + w * 0.85, y + h * 0.2, x + w, y + h);
    cairo_close_path(cr);
    Fill(cr, color);
    cairo_new_path(cr);
    // A darker face over the right side gives the rock its shadow; it runs to the same right foot
    // as the outline.
    cairo_move_to(cr, x + w * 0.5, y + h * 0.08);
    cairo_curve_to(cr, x + w * 0.7, y + h * 0.1, x + w * 0.85, y + h * 0.3, x + w, y + h);
    cairo_line_to(cr, x + w * 0.65, y + h);
    cairo_close_path(cr);
    Fill(cr, color.Darker(0.25));
}

void Town(cairo_t* cr, art::Random& random, double x0, double x1, double baseY, Color color,
          Color windowColor) {
    // A house is drawn whole if it starts before `x1`, so the last one may stick out beyond it.
    for (double x = x0; x < x1;) {
        const double w = random.Uniform(44, 80);
        const double h = random.Uniform(50, 120);
        cairo_new_path(cr);
        art::Polygon(cr, {x, baseY, x, baseY - h, x + w / 2, baseY - h - w * 0.35, x + w,
                          baseY - h, x + w, baseY});
        Fill(cr, color);
        for (double wy = baseY - h + 14; wy < baseY - 16; wy += 26) {
            // The limits keep windows inside the walls: a house 44 wide gets columns at 9 and 27,
            // one 80 wide gets four, the last ending at 71.
            for (double wx = x + 9; wx < x + w - 14; wx += 18) {
                // Every window place takes one draw, lit or not, and about 45 percent are lit.
                if (random.Uniform(0, 1) < 0.45) {
                    cairo_new_path(cr);
                    cairo_rectangle(cr, wx, wy, 8, 11);
                    Fill(cr, windowColor);
                }
            }
        }
        // Houses overlap by 2 pixels, so no sky shows between the walls.
        x += w - 2;
    }
}

void Pier(cairo_t* cr, double x0, double x1, double y, Color color) {
    cairo_new_path(cr);
    cairo_rectangle(cr, x0, y, x1 - x0, 16);
    Fill(cr, color);
    for (double x = x0 + 20; x < x1; x += 70) {
        cairo_new_path(cr);
        cairo_rectangle(cr, x, y, 12, 110);
        Fill(cr, color.Darker(0.2));
    }
    cairo_new_path(cr);
    cairo_rectangle(cr, x0, y - 30, x1 - x0, 6);
    Fill(cr, color);
    // Same start and step as the posts below the deck, so each rail post stands centred over one:
    // 8 wide, set in by 2 on a 12 wide post.
    for (double x = x0 + 20; x < x1; x += 70) {
        cairo_new_path(cr);
        cairo_rectangle(cr, x + 2, y - 34, 8, 34);
        Fill(cr, color);
    }
}

void Boat(cairo_t* cr, double x, double y, double scale, Color hull, Color sail, double tilt) {
    cairo_save(cr);
    // Shapes below are in the boat's own units around (0, 0). They are scaled first, then tilted
    // by radians, then moved to (x, y), so the boat turns about that point. A scale of zero would
    // put the cairo context into an error state.
    cairo_translate(cr, x, y);
    cairo_rotate(cr, tilt);
    cairo_scale(cr, scale, scale);
    cairo_new_path(cr);
    art::Polygon(cr, {-90, -10, 90, -10, 64, 28, -64, 28});
    Fill(cr, hull);
    cairo_new_path(cr);
    cairo_rectangle(cr, -3, -150, 6, 140);
    Fill(cr, hull.Darker(0.2));
    cairo_new_path(cr);
    art::Polygon(cr, {6, -146, 6, -18, 78, -18});
    Fill(cr, sail);
    cairo_new_path(cr);
    art::Polygon(cr, {-6, -120, -6, -18, -58, -18});
    Fill(cr, sail.Darker(0.12));
    cairo_restore(cr);
}

void Bunting(cairo_t* cr, double x0, double y0, double x1, double y1, double sag,
             std::initializer_list<Color> colors) {
    // A point on the rope for t from 0 to 1. The factor 4t(1 - t) is 0 at both ends and 1 in the
    // middle, so `sag` is the drop there in pixels: ends at y = 100 and a sag of 40 put the middle
    // at 140.
    const auto at = [&](double t, double& x, double& y) {
        x = x0 + (x1 - x0) * t;
        y = y0 + (y1 - y0) * t + sag * 4 * t * (1 - t);
    };
    cairo_new_path(cr);
    for (int i = 0; i <= 40; ++i) {
        double x, y;
        at(i / 40.0, x, y);
        if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
    }
    art::SetColor(cr, Color::Hex(0x2A2230, 0.8));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    const std::vector<Color> palette(colors);
    const int flags = 14;
    for (int i = 0; i < flags; ++i) {
        double ax, ay, bx, by;
        // Each flag takes the middle 70 percent of its slot, leaving gaps, and its upper corners
        // come from the rope's own curve, so it hangs on the rope.
        at((i + 0.15) / flags, ax, ay);
        at((i + 0.85) / flags, bx, by);
        cairo_new_path(cr);
        art::Polygon(cr, {ax, ay, bx, by, (ax + bx) / 2, (ay + by) / 2 + 34});
        // Colours repeat along the rope; `colors` needs at least one, as its size is the divisor.
        Fill(cr, palette[static_cast<size_t>(i) % palette.size()]);
    }
}

void TrainCar(cairo_t* cr, double x, double y, double w, double h, Color body, Color window,
              Color litWindow, int litIndex) {
    cairo_new_path(cr);
    art::RoundedRect(cr, x, y, w, h, h * 0.12);
    Fill(cr, body);
    cairo_new_path(cr);
    cairo_rectangle(cr, x, y + h * 0.72, w, h * 0.06);
    Fill(cr, body.Lighter(0.15));
    // About one window per 0.55 of the height, and at least one on a short car. A car 600 x 150
    // gives 600 / 82.5 = 7.27, so 7 windows.
    const int windows = std::max(1, static_cast<int>(w / (h * 0.55)));
    const double step = w / windows;
    for (int i = 0; i < windows; ++i) {
        // An index outside the row, such as -1, leaves every window dark.
        const bool lit = i == litIndex;
        const double wx = x + i * step + step * 0.18, wy = y + h * 0.16;
        // The glow goes under its own window and those to the right, but falls over the ones
        // already drawn to the left.
        if (lit) Glow(cr, wx + step * 0.32, wy + h * 0.2, h * 0.9, litWindow, 0.35);
        cairo_new_path(cr);
        art::RoundedRect(cr, wx, wy, step * 0.64, h * 0.42, 6);
        Fill(cr, lit ? litWindow : window);
    }
    for (double wheel : {x + w * 0.15, x + w * 0.3, x + w * 0.7, x + w * 0.85}) {
        // Wheels hang below y + h, by 21 pixels for a height of 150, so the track belongs lower
        // than the body's bottom edge.
        Disc(cr, wheel, y + h + 6, h * 0.1, body.Darker(0.5));
    }
}

void LampPost(cairo_t* cr, double x, double baseY, double height, Color post, Color light) {
    // The glow is drawn first so that post and lamp stay crisp in front of it.
    Glow(cr, x, baseY - height, height * 0.45, light, 0.55);
    cairo_new_path(cr);
    cairo_rectangle(cr, x - 4, baseY - height, 8, height);
    Fill(cr, post);
    cairo_new_path(cr);
    // The lamp reaches 6 pixels down over the post's top, leaving no gap, and its roof ends 44
    // above `height`.
    art::RoundedRect(cr, x - 16, baseY - height - 28, 32, 34, 6);
    Fill(cr, light);
    cairo_new_path(cr);
    art::Polygon(cr, {x - 22, baseY - height - 26, x, baseY - height - 44, x + 22, baseY - height - 26});
    Fill(cr, post);
    cairo_new_path(cr);
    cairo_rectangle(cr, x - 14, baseY - 10, 28, 10);
    Fill(cr, post);
}

}  // namespace folio::tools::sample::scenery

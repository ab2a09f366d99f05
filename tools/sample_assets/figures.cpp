/*
 * Paints the figures with cairo, in the fixed coordinates of one full-size canvas. A Look chooses
 * colours, clothes and build, and the Draw functions turn it into layers that callers stack or cut
 * apart. The pieces fit because they share the head constants and the same build formula: DrawFace
 * relies on the head that DrawBody paints, and sleeves, hands and cuffs are computed from the same
 * half width. Heights are mostly plain numbers, with y growing downwards, so moving one shape
 * usually means moving its neighbours. OpaqueBounds and FaceRect supply the rectangles for cutting
 * the finished layers.
 */
#include "tools/sample_assets/figures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/art/paint.h"

namespace folio::tools::sample {

namespace {

using art::Color;
constexpr double PI = std::numbers::pi;

// Head geometry shared by every figure and face.
constexpr double HEAD_X = 300, HEAD_Y = 215, HEAD_RX = 76, HEAD_RY = 88;
// The eyes sit at x 270 and 330. Brows, cheeks and glasses are placed from these values as well
// and move along with them.
constexpr double EYE_DX = 30, EYE_Y = 222;
constexpr Color INK = Color::Hex(0x2A1E1E);
constexpr Color WHITE = Color::Hex(0xFFFFFF);

// cairo_fill also clears the path, so a shape that is needed again, for a clip or an outline, has
// to be traced a second time.
void Fill(cairo_t* cr, Color color) {
    art::SetColor(cr, color);
    cairo_fill(cr);
}

// Shades the right-hand third of the current clip: light comes from the left.
void ShadeRight(cairo_t* cr, double fromX, double top, double bottom, Color color) {
    // Callers have just clipped, which leaves no path behind, so this rectangle is all that gets
    // filled and the clip gives it its shape.
    cairo_rectangle(cr, fromX, top, FIGURE_WIDTH - fromX, bottom - top);
    // The shade grows from clear to the colour's own alpha over 60 units, so its left side has no
    // visible edge.
    art::SetLinear(cr, fromX, 0, fromX + 60, 0,
                   {{0, color.WithAlpha(0)}, {1, color.WithAlpha(color.a)}});
    cairo_fill(cr);
}

// Clears the path like Fill does. The width is in user units and grows with the current scale: a 4
// wide bar of the lantern becomes 10.4 pixels in the option pictures drawn at 2.6.
void Stroke(cairo_t* cr, Color color, double width) {
    art::SetColor(cr, color);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// The coat's outline: shoulders, sleeves down to the wrists, hem.
void CoatPath(cairo_t* cr, const Look& look, double hemY, double hemHalf) {
    // Half the shoulder width, from which the sleeves are placed. At build 1 it is 112, so the
    // left sleeve's outer edge runs from x 170 at height 380 to x 144 at 700; at build 1.2 it is
    // 134.4 and everything moves 22.4 outwards.
    const double half = 112 * look.build;
    cairo_move_to(cr, HEAD_X - 40, 318);
    cairo_curve_to(cr, HEAD_X - half + 10, 322, HEAD_X - half - 14, 340, HEAD_X - half - 18, 380);
    cairo_line_to(cr, HEAD_X - half - 44, 700);  // outer edge of the left sleeve
    cairo_line_to(cr, HEAD_X - half + 12, 706);
    cairo_line_to(cr, HEAD_X - half + 22, 470);
    // From the armpit the side runs outwards to the hem and passes behind the sleeve's inner edge,
    // so sleeve and body overlap near the wrist. Both are traced in the same direction, and
    // cairo's default winding rule fills the overlap; the even-odd rule would leave a hole there.
    cairo_line_to(cr, HEAD_X - hemHalf, hemY);
    cairo_line_to(cr, HEAD_X + hemHalf, hemY);
    cairo_line_to(cr, HEAD_X + half - 22, 470);
    cairo_line_to(cr, HEAD_X + half - 12, 706);
    cairo_line_to(cr, HEAD_X + half + 44, 700);
    cairo_line_to(cr, HEAD_X + half + 18, 380);
    cairo_curve_to(cr, HEAD_X + half + 14, 340, HEAD_X + half - 10, 322, HEAD_X + 40, 318);
    cairo_close_path(cr);
}

void Button(cairo_t* cr, double x, double y, double r, Color color) {
    cairo_new_path(cr);
    art::Ellipse(cr, x, y, r, r);
    Fill(cr, color);
}

}  // namespace

// The keeper is the same person in every picture, so skin, hair colour, trousers and build are
// fixed and just the coat, the hair style and the lantern vary. Any coat other than the oilskin
// gets the wool colour. Without a lantern colour FullBody draws no lantern.
Look KeeperLook(Coat coat, Hair hair, std::optional<Color> lantern) {
    Look look;
    look.skin = Color::Hex(0xF1C7A5);
    look.hairColor = Color::Hex(0x8A3B1E);
    look.hair = hair;
    look.coat = coat;
    look.coatColor = coat == Coat::Oilskin ? Color::Hex(0xF2C230) : Color::Hex(0x8E3B46);
    look.trousers = Color::Hex(0x3F4B5E);
    look.boots = Color::Hex(0x3B2A20);
    look.accent = Color::Hex(0x2A9D8F);
    look.build = 0.92;
    look.lanternLight = lantern;
    return look;
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. The order matters, because the first entry is the face shown by default. The names
// end up in file and node names and select the branch in DrawFace; a name added here without a
// branch there is drawn as neutral.
const std::vector<std::string>& Emotions() {
    static const std::vector<std::string> EMOTIONS = {"neutral", "smile", "worried", "determined",
                                                      "afraid"};
    return EMOTIONS;
}

// The ellipse is centred at 1180, exactly where the soles end, so the boots cover part of its
// upper half. It therefore has to be drawn before the body.
void DrawGroundShadow(art::Surface& surface) {
    art::SoftShape(surface, [](cairo_t* c) { art::Ellipse(c, HEAD_X, 1180, 150, 16); },
                   Color::Hex(0x000000, 0.28), 18);
}

// Paints the parts that clothes and hair go over, from back to front. The right-hand parts get a
// darker tone, in line with the light from the left. No eyes, brows or mouth are drawn here, so
// one body serves all emotions.
void DrawBody(cairo_t* cr, const Look& look) {
    const Color skinShade = look.skin.Darker(0.16);
    // Legs and boots.
    for (double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        // The leg ends at 1140, below the boot's top at 1110, and starts at 760, above the
        // shortest hem at 800. The overlaps hide both ends.
        art::RoundedRect(cr, HEAD_X + side * 38 - 32, 760, 64, 380, 20);
        Fill(cr, side < 0 ? look.trousers : look.trousers.Darker(0.12));
        cairo_new_path(cr);
        art::RoundedRect(cr, HEAD_X + side * 38 - 36 + side * 8, 1110, 80, 70, 24);
        Fill(cr, look.boots);
        cairo_new_path(cr);
        art::RoundedRect(cr, HEAD_X + side * 38 - 36 + side * 8, 1166, 80, 14, 6);
        Fill(cr, look.boots.Darker(0.35));
    }
    // Torso under the coat (the shirt shows at the collar).
    cairo_new_path(cr);
    // Ends at 790, ten units above the shortest hem, so the shirt does not show below a coat.
    art::RoundedRect(cr, HEAD_X - 90 * look.build, 320, 180 * look.build, 470, 40);
    Fill(cr, look.accent.Lighter(0.55));
    // Hands.
    for (double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        // Centred on the sleeve's lower end: the sleeve runs from half - 12 to half + 44 there,
        // and the middle is half + 16. The hand begins at 698, so the coat painted later covers
        // its top and it seems to come out of the sleeve.
        art::Ellipse(cr, HEAD_X + side * (112 * look.build + 16), 728, 27, 30);
        Fill(cr, side < 0 ? look.skin : skinShade);
    }
    // Neck, ears, head.
    cairo_new_path(cr);
    // Starts inside the head, whose chin is at 303, and the head is painted over it, so no gap
    // opens between them.
    art::RoundedRect(cr, HEAD_X - 26, 270, 52, 70, 16);
    Fill(cr, skinShade);
    for (double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        // The centre lies 72 from the middle and the ear is 16 wide to each side, so about 12
        // units stick out past the head painted next.
        art::Ellipse(cr, HEAD_X + side * (HEAD_RX - 4), HEAD_Y + 12, 16, 22);
        Fill(cr, side < 0 ? look.skin : skinShade);
    }
    cairo_new_path(cr);
    art::Ellipse(cr, HEAD_X, HEAD_Y, HEAD_RX, HEAD_RY);
    Fill(cr, look.skin);
    // The shade must stay inside the head. A cairo clip can only shrink, so it is set between save
    // and restore to leave the canvas open for the nose and for later layers.
    cairo_save(cr);
    art::Ellipse(cr, HEAD_X, HEAD_Y, HEAD_RX, HEAD_RY);
    cairo_clip(cr);
    ShadeRight(cr, HEAD_X + 20, 100, 320, skinShade.WithAlpha(0.7));
    cairo_restore(cr);
    // The nose belongs to the head: it stays the same under every face.
    cairo_new_path(cr);
    cairo_move_to(cr, HEAD_X + 2, 228);
    cairo_curve_to(cr, HEAD_X - 10, 246, HEAD_X - 6, 252, HEAD_X + 6, 250);
    Stroke(cr, skinShade.Darker(0.2), 4);
}

// Fills the outline, then keeps it as a clip while shade, seams and details go on, so nothing
// spills over the coat's edge. Hair and hat do not matter here, which lets the coat be cut as a
// part of its own.
void DrawCoat(cairo_t* cr, const Look& look) {
    const bool long_ = look.coat == Coat::Oilskin || look.coat == Coat::Travel ||
                       look.coat == Coat::Wool;
    const double hemY = long_ ? 900 : 800;
    // Long coats flare more: at build 1 the hem spans x 172 to 428 at height 900, against 188 to
    // 412 at 800 for the short ones.
    const double hemHalf = (long_ ? 128 : 112) * look.build;
    const Color base = look.coatColor;
    const Color shade = base.Darker(0.22);
    cairo_new_path(cr);
    CoatPath(cr, look, hemY, hemHalf);
    Fill(cr, base);
    cairo_save(cr);
    // The fill has used up the path, so the outline is traced again for the clip, with the same
    // hem values.
    CoatPath(cr, look, hemY, hemHalf);
    cairo_clip(cr);
    ShadeRight(cr, HEAD_X + 40, 300, hemY, shade.WithAlpha(0.85));
    // The sleeves' inner seams.
    for (double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        // The same two points as the sleeve's inner edge in CoatPath. Sleeve and body are filled
        // in one colour, so without this line the arm would not stand out; keep both places in
        // step.
        cairo_move_to(cr, HEAD_X + side * (112 * look.build - 22), 470);
        cairo_line_to(cr, HEAD_X + side * (112 * look.build - 12), 706);
        Stroke(cr, shade, 4);
    }
    switch (look.coat) {
        case Coat::Oilskin:
            // Seams and toggles of a fisherman's oilskin.
            cairo_new_path(cr);
            cairo_move_to(cr, HEAD_X, 330);
            cairo_line_to(cr, HEAD_X, hemY);
            Stroke(cr, shade, 5);
            for (int i = 0; i < 4; ++i) {
                cairo_new_path(cr);
                // Toggles at 420, 530, 640 and 750, painted after the front seam so that they lie
                // on top of it.
                art::RoundedRect(cr, HEAD_X - 16, 420 + i * 110, 32, 10, 5);
                Fill(cr, Color::Hex(0x5A3A1A));
            }
            cairo_new_path(cr);
            art::RoundedRect(cr, HEAD_X - 110 * look.build, 600, 220 * look.build, 10, 4);
            Fill(cr, shade.WithAlpha(0.6));
            break;
        case Coat::Wool:
            // A wide shawl collar and a belt.
            cairo_new_path(cr);
            // A V-shaped band: the outer tip is at 470 and the inner one at 420. The inner corners
            // are 40 from the middle, where CoatPath has its neck opening.
            art::Polygon(cr, {HEAD_X - 70, 318, HEAD_X, 470, HEAD_X + 70, 318, HEAD_X + 40, 318,
                              HEAD_X, 420, HEAD_X - 40, 318});
            Fill(cr, base.Lighter(0.18));
            cairo_new_path(cr);
            art::RoundedRect(cr, HEAD_X - 118 * look.build, 610, 236 * look.build, 26, 6);
            Fill(cr, shade);
            cairo_new_path(cr);
            // The buckle reaches four units above and below the belt, 606 to 640 against 610 to
            // 636. The two buttons at 500 and 560 stay clear of it.
            art::RoundedRect(cr, HEAD_X - 18, 606, 36, 34, 6);
            Fill(cr, look.accent);
            for (int i = 0; i < 2; ++i) Button(cr, HEAD_X + 30, 500 + i * 60, 8, shade.Darker(0.2));
            break;
        case Coat::Peacoat:
        case Coat::Uniform:
        case Coat::Conductor:
        case Coat::Travel: {
            // Lapels and two rows of buttons.
            cairo_new_path(cr);
            art::Polygon(cr, {HEAD_X - 44, 318, HEAD_X - 4, 460, HEAD_X - 40, 400, HEAD_X - 64, 330});
            Fill(cr, base.Lighter(0.14));
            cairo_new_path(cr);
            art::Polygon(cr, {HEAD_X + 44, 318, HEAD_X + 4, 460, HEAD_X + 40, 400, HEAD_X + 64, 330});
            Fill(cr, shade);
            // Three rows stand at 500, 570 and 640; a fourth adds 710, still above the short hem
            // at 800.
            const int rows = look.coat == Coat::Travel ? 3 : 4;
            for (int i = 0; i < rows; ++i) {
                const double y = 500 + i * 70;
                Button(cr, HEAD_X - 34, y, 9, look.accent);
                // The travel coat has one column, since its scarf hangs from x 316 to 354, over
                // the place at 334 where the second would be.
                if (look.coat != Coat::Travel) Button(cr, HEAD_X + 34, y, 9, look.accent);
            }
            if (look.coat == Coat::Uniform || look.coat == Coat::Conductor) {
                // Cuffs in the accent colour.
                for (double side : {-1.0, 1.0}) {
                    cairo_new_path(cr);
                    const double x = HEAD_X + side * (112 * look.build + 16);
                    // Centred on the sleeve like the hand. At 64 wide the cuff passes the sleeve's
                    // outer edge, and the clip trims it to the arm.
                    art::RoundedRect(cr, x - 32, 676, 64, 18, 6);
                    Fill(cr, look.accent);
                }
            }
            if (look.coat == Coat::Travel) {
                // A long scarf.
                cairo_new_path(cr);
                art::RoundedRect(cr, HEAD_X - 60, 300, 120, 44, 20);
                Fill(cr, look.accent);
                cairo_new_path(cr);
                art::RoundedRect(cr, HEAD_X + 16, 320, 38, 240, 14);
                Fill(cr, look.accent.Darker(0.12));
            }
            break;
        }
    }
    // Drops the clip; otherwise whatever is drawn next on this canvas would be cut to the coat.
    cairo_restore(cr);
}

// Goes over body and coat, so loose hair falls on the shoulders. Inside, the order is long hair or
// bun, top hair or sideburns, beard, moustache and then the hat, which hides the hair beneath it.
void DrawHairAndHat(cairo_t* cr, const Look& look) {
    const Color hair = look.hairColor;
    const Color hairShade = hair.Darker(0.2);
    switch (look.hair) {
        case Hair::Loose:
            // Long hair framing the face down to the shoulders.
            for (double side : {-1.0, 1.0}) {
                cairo_new_path(cr);
                cairo_move_to(cr, HEAD_X + side * 40, 140);
                cairo_curve_to(cr, HEAD_X + side * 120, 150, HEAD_X + side * 104, 300,
                               HEAD_X + side * 128, 420);
                cairo_curve_to(cr, HEAD_X + side * 100, 430, HEAD_X + side * 82, 420,
                               HEAD_X + side * 70, 400);
                cairo_curve_to(cr, HEAD_X + side * 84, 320, HEAD_X + side * 80, 230,
                               HEAD_X + side * 62, 190);
                cairo_close_path(cr);
                Fill(cr, side < 0 ? hair : hairShade);
            }
            break;
        case Hair::Tied:
            // A bun high at the back of the head.
            cairo_new_path(cr);
            art::Ellipse(cr, HEAD_X + 58, 120, 40, 38);
            Fill(cr, hairShade);
            cairo_new_path(cr);
            art::RoundedRect(cr, HEAD_X + 34, 146, 36, 14, 6);
            Fill(cr, look.accent);
            break;
        // Other styles, such as Grey, add nothing here and get just the top hair or sideburns
        // below.
        default:
            break;
    }
    // Grey hair uses a fixed tone in place of hairColor. The beard and moustache still follow
    // hairColor, so with Grey the two can differ.
    const Color topHair = look.hair == Hair::Grey ? Color::Hex(0xC9C9C9) : hair;
    if (look.hat == Hat::None) {
        // The hair over the top of the head, parted to the side.
        cairo_new_path(cr);
        cairo_move_to(cr, HEAD_X - HEAD_RX - 4, HEAD_Y + 10);
        cairo_curve_to(cr, HEAD_X - HEAD_RX - 12, 110, HEAD_X + 10, 90, HEAD_X + HEAD_RX + 4, 160);
        cairo_line_to(cr, HEAD_X + HEAD_RX + 6, HEAD_Y + 6);
        // The way back forms the hairline, around 150 to 160 high, which leaves the forehead free
        // for the brows.
        cairo_curve_to(cr, HEAD_X + 50, 150, HEAD_X - 10, 160, HEAD_X - 46, 156);
        cairo_curve_to(cr, HEAD_X - 62, 170, HEAD_X - 66, 190, HEAD_X - HEAD_RX + 6, HEAD_Y + 14);
        cairo_close_path(cr);
        Fill(cr, topHair);
    } else {
        // Under a hat only the sideburns show.
        for (double side : {-1.0, 1.0}) {
            cairo_new_path(cr);
            art::RoundedRect(cr, HEAD_X + side * (HEAD_RX - 12) - 9, 150, 18, 62, 8);
            Fill(cr, side < 0 ? topHair : topHair.Darker(0.15));
        }
    }
    if (look.beard) {
        cairo_new_path(cr);
        cairo_move_to(cr, HEAD_X - HEAD_RX + 4, HEAD_Y + 10);
        // The outer curve goes down and around the chin, and the next one returns higher up. In
        // the middle they pass at 303.75 and 243.75, since a curve with both control points level
        // reaches three quarters of the way to them. The mouth, drawn later by DrawFace, falls
        // inside this band.
        cairo_curve_to(cr, HEAD_X - 80, 330, HEAD_X + 80, 330, HEAD_X + HEAD_RX - 4, HEAD_Y + 10);
        cairo_curve_to(cr, HEAD_X + 50, 250, HEAD_X - 50, 250, HEAD_X - HEAD_RX + 4, HEAD_Y + 10);
        cairo_close_path(cr);
        Fill(cr, look.hairColor);
    }
    if (look.moustache) {
        cairo_new_path(cr);
        cairo_move_to(cr, HEAD_X, 250);
        cairo_curve_to(cr, HEAD_X - 30, 244, HEAD_X - 46, 256, HEAD_X - 44, 266);
        cairo_curve_to(cr, HEAD_X - 24, 258, HEAD_X - 10, 262, HEAD_X, 258);
        cairo_curve_to(cr, HEAD_X + 10, 262, HEAD_X + 24, 258, HEAD_X + 44, 266);
        cairo_curve_to(cr, HEAD_X + 46, 256, HEAD_X + 30, 244, HEAD_X, 250);
        cairo_close_path(cr);
        Fill(cr, look.hairColor.Darker(0.1));
    }

    switch (look.hat) {
        case Hat::SailorCap:
        case Hat::PeakedCap:
        case Hat::ConductorCap: {
            // For the sailor this is the colour of the band, under a white crown. For the other
            // two it is the crown, and the band takes the accent. The conductor's cap follows the
            // coat's colour, slightly darker.
            const Color cap = look.hat == Hat::SailorCap    ? Color::Hex(0x1F2A44)
                              : look.hat == Hat::PeakedCap ? Color::Hex(0x23332B)
                                                           : look.coatColor.Darker(0.1);
            cairo_new_path(cr);
            art::RoundedRect(cr, HEAD_X - 92, 80, 184, 52, 22);
            Fill(cr, look.hat == Hat::SailorCap ? Color::Hex(0xF2F0EA) : cap);
            cairo_new_path(cr);
            art::RoundedRect(cr, HEAD_X - 82, 116, 164, 34, 8);
            Fill(cr, look.hat == Hat::SailorCap ? cap : look.accent);
            cairo_new_path(cr);
            cairo_move_to(cr, HEAD_X - 84, 148);
            // The peak bulges down to 170.5 in the middle, three quarters of the way from 148 to
            // 178.
            cairo_curve_to(cr, HEAD_X - 60, 178, HEAD_X + 60, 178, HEAD_X + 84, 148);
            cairo_close_path(cr);
            Fill(cr, Color::Hex(0x141414));
            if (look.hat == Hat::ConductorCap) {
                cairo_new_path(cr);
                // The badge reaches from 88 to 120, across the crown and onto the band that starts
                // at 116, so it is painted after both.
                art::Polygon(cr, {HEAD_X, 88, HEAD_X + 12, 104, HEAD_X, 120, HEAD_X - 12, 104});
                Fill(cr, look.accent.Lighter(0.3));
            }
            break;
        }
        case Hat::Beret:
            cairo_new_path(cr);
            art::Ellipse(cr, HEAD_X - 10, 130, 96, 40);
            Fill(cr, look.accent);
            cairo_new_path(cr);
            art::Ellipse(cr, HEAD_X - 10, 92, 8, 8);
            Fill(cr, look.accent.Darker(0.2));
            break;
        case Hat::None:
            break;
    }
}

// Draws the glow first and the lantern over it, both in the given colour. The glow is a radius
// around the anchor LANTERN_X, LANTERN_Y. The metal and glass follow LANTERN_X but stand at fixed
// heights, so a change of LANTERN_Y has to be carried over to them by hand.
void DrawLantern(cairo_t* cr, Color light, double glow) {
    const double x = LANTERN_X, y = LANTERN_Y - 10;
    cairo_save(cr);
    // The rectangle is far larger than the glow needs; the gradient ends at alpha 0, so nothing
    // shows beyond the radius.
    cairo_rectangle(cr, 0, 0, FIGURE_WIDTH, FIGURE_HEIGHT);
    art::SetRadial(cr, x, y + 10, glow, {{0, light.WithAlpha(0.55)}, {1, light.WithAlpha(0)}});
    cairo_fill(cr);
    cairo_new_path(cr);
    // Angles grow clockwise on the screen because y points down, so PI to 2 * PI is the upper
    // half: a handle with its top at 709.
    cairo_arc(cr, x, 735, 26, PI, 2 * PI);
    Stroke(cr, Color::Hex(0x2B2B2B), 6);
    cairo_new_path(cr);
    art::RoundedRect(cr, x - 34, 744, 68, 18, 6);
    Fill(cr, Color::Hex(0x2B2B2B));
    cairo_new_path(cr);
    art::RoundedRect(cr, x - 28, 760, 56, 62, 10);
    // White in the middle, through a pale tint, to the full colour at 40 units, which is close to
    // the corners of the glass. This makes the lamp look lit from inside.
    art::SetRadial(cr, x, 790, 40, {{0, WHITE}, {0.5, light.Lighter(0.3)}, {1, light}});
    cairo_fill(cr);
    // Bars at both edges and in the middle of the glass. The base painted next begins at 818 and
    // covers their lower ends at 822.
    for (double dx : {-28.0, 0.0, 28.0}) {
        cairo_new_path(cr);
        cairo_move_to(cr, x + dx, 760);
        cairo_line_to(cr, x + dx, 822);
        Stroke(cr, Color::Hex(0x2B2B2B), 4);
    }
    cairo_new_path(cr);
    art::RoundedRect(cr, x - 34, 818, 68, 16, 6);
    Fill(cr, Color::Hex(0x2B2B2B));
    cairo_restore(cr);
}

namespace {

void Eye(cairo_t* cr, double x, double y, double rx, double ry) {
    cairo_new_path(cr);
    art::Ellipse(cr, x, y, rx, ry);
    Fill(cr, INK);
    cairo_new_path(cr);
    // The highlight sits up and to the left, where the light comes from. Both radii use rx, so it
    // stays round in a tall eye: for 9 by 12 its radius is 2.88.
    art::Ellipse(cr, x - rx * 0.3, y - ry * 0.35, rx * 0.32, rx * 0.32);
    Fill(cr, WHITE.WithAlpha(0.9));
}

// A brow over the eye on `side` (-1 left, 1 right); `inner` and `outer` are the heights of
// its ends, the inner end being the one near the nose.
void Brow(cairo_t* cr, double side, double inner, double outer, double width, Color color) {
    // Multiplying by side mirrors the brow: on the left it runs from 248 at the outer end to 288
    // near the nose, on the right from 352 to 312. A smaller height is higher up, so inner 202
    // with outer 186 gives a frown and inner 180 with outer 194 a worried look.
    const double x = HEAD_X + side * EYE_DX;
    const double top = std::min(inner, outer);
    cairo_new_path(cr);
    cairo_move_to(cr, x + side * 22, outer);
    cairo_curve_to(cr, x + side * 8, top - 5, x - side * 6, top - 4, x - side * 18, inner);
    Stroke(cr, color, width);
}

}  // namespace

// Paints just the features, on the assumption that DrawBody's head lies beneath at the same
// coordinates. The branches share the brow and eye helpers and differ in heights and mouth.
// Everything must stay within FaceRect, as the callers cut the layer to it and the rest is lost.
void DrawFace(cairo_t* cr, const Look& look, const std::string& emotion) {
    const Color brow = look.hair == Hair::Grey ? Color::Hex(0x9A9A9A) : look.hairColor.Darker(0.25);
    const Color lips = look.skin.Mix(Color::Hex(0x9C3B3B), 0.55);
    const double lx = HEAD_X - EYE_DX, rx = HEAD_X + EYE_DX;
    // A bearded face has its mouth six units lower, further into the beard; all mouths below are
    // placed from this value.
    const double mouthY = look.beard ? 276 : 270;
    if (emotion == "smile") {
        for (double x : {lx, rx}) {
            cairo_new_path(cr);
            // The arc goes over the top of its circle, so the eyes look closed and curved upwards,
            // as in a laugh.
            cairo_arc(cr, x, EYE_Y + 6, 12, PI * 1.1, PI * 1.9);
            Stroke(cr, INK, 6);
        }
        Brow(cr, -1, 186, 190, 6, brow);
        Brow(cr, 1, 186, 190, 6, brow);
        cairo_new_path(cr);
        cairo_move_to(cr, HEAD_X - 30, mouthY - 8);
        cairo_curve_to(cr, HEAD_X - 18, mouthY + 28, HEAD_X + 18, mouthY + 28, HEAD_X + 30,
                       mouthY - 8);
        cairo_close_path(cr);
        Fill(cr, Color::Hex(0x7A2630));
        cairo_new_path(cr);
        // The teeth begin one unit below the mouth's straight upper edge and are narrower than the
        // opening, so they stay inside it.
        art::RoundedRect(cr, HEAD_X - 22, mouthY - 7, 44, 9, 3);
        Fill(cr, WHITE);
        for (double x : {lx - 14, rx + 14}) {
            cairo_new_path(cr);
            art::Ellipse(cr, x, 250, 16, 9);
            Fill(cr, Color::Hex(0xF07A7A, 0.35));
        }
    } else if (emotion == "worried") {
        Eye(cr, lx, EYE_Y + 2, 9, 11);
        Eye(cr, rx, EYE_Y + 2, 9, 11);
        Brow(cr, -1, 180, 194, 6, brow);
        Brow(cr, 1, 180, 194, 6, brow);
        cairo_new_path(cr);
        cairo_move_to(cr, HEAD_X - 20, mouthY + 6);
        // The control points lie above the ends, so the middle rises 7.5 units and the corners of
        // the mouth hang down.
        cairo_curve_to(cr, HEAD_X - 8, mouthY - 4, HEAD_X + 8, mouthY - 4, HEAD_X + 20,
                       mouthY + 6);
        Stroke(cr, lips.Darker(0.3), 5);
    } else if (emotion == "determined") {
        for (double x : {lx, rx}) {
            // Narrowed eyes: the upper lid cuts the eye flat.
            cairo_save(cr);
            // The eye spans 213 to 235, but the clip starts at 219, so its top six units are cut
            // away.
            cairo_rectangle(cr, x - 14, EYE_Y - 3, 28, 20);
            cairo_clip(cr);
            Eye(cr, x, EYE_Y + 2, 10, 11);
            // The clip has to go before the lid is drawn: that line is 4 wide around 219, and its
            // upper half would be lost.
            cairo_restore(cr);
            cairo_new_path(cr);
            cairo_move_to(cr, x - 13, EYE_Y - 3);
            cairo_line_to(cr, x + 13, EYE_Y - 3);
            Stroke(cr, INK, 4);
        }
        Brow(cr, -1, 202, 186, 9, brow);
        Brow(cr, 1, 202, 186, 9, brow);
        cairo_new_path(cr);
        cairo_move_to(cr, HEAD_X - 24, mouthY + 2);
        cairo_line_to(cr, HEAD_X + 24, mouthY - 2);
        Stroke(cr, lips.Darker(0.35), 6);
    } else if (emotion == "afraid") {
        for (double x : {lx, rx}) {
            cairo_new_path(cr);
            art::Ellipse(cr, x, EYE_Y, 15, 17);
            Fill(cr, WHITE);
            cairo_new_path(cr);
            // Traced again because the fill cleared it; the outline is needed for the white eye to
            // stand out from the skin.
            art::Ellipse(cr, x, EYE_Y, 15, 17);
            Stroke(cr, INK, 3);
            cairo_new_path(cr);
            art::Ellipse(cr, x, EYE_Y + 2, 5, 5);
            Fill(cr, INK);
        }
        Brow(cr, -1, 170, 184, 6, brow);
        Brow(cr, 1, 170, 184, 6, brow);
        cairo_new_path(cr);
        art::Ellipse(cr, HEAD_X, mouthY + 6, 12, 16);
        Fill(cr, Color::Hex(0x5A1E26));
        // A drop of sweat at the temple.
        cairo_new_path(cr);
        cairo_move_to(cr, HEAD_X + 62, 160);
        cairo_curve_to(cr, HEAD_X + 52, 182, HEAD_X + 56, 192, HEAD_X + 62, 192);
        cairo_curve_to(cr, HEAD_X + 68, 192, HEAD_X + 72, 182, HEAD_X + 62, 160);
        Fill(cr, Color::Hex(0x9FD8FF, 0.95));
    } else {
        // Serves "neutral" and also any name the branches above do not know, so a misspelt emotion
        // gives a calm face and no error.
        Eye(cr, lx, EYE_Y, 9, 12);
        Eye(cr, rx, EYE_Y, 9, 12);
        Brow(cr, -1, 190, 190, 6, brow);
        Brow(cr, 1, 190, 190, 6, brow);
        cairo_new_path(cr);
        cairo_move_to(cr, HEAD_X - 18, mouthY);
        cairo_curve_to(cr, HEAD_X - 6, mouthY + 6, HEAD_X + 6, mouthY + 6, HEAD_X + 18, mouthY);
        Stroke(cr, lips.Darker(0.3), 5);
    }
    // Comes after every emotion so that the frames lie over the eyes. The bridge joins the inner
    // edges of the lenses, from x 292 to 308.
    if (look.glasses) {
        for (double x : {lx, rx}) {
            cairo_new_path(cr);
            art::RoundedRect(cr, x - 22, EYE_Y - 18, 44, 36, 12);
            Stroke(cr, Color::Hex(0x3A2A1A), 4);
        }
        cairo_new_path(cr);
        cairo_move_to(cr, lx + 22, EYE_Y - 4);
        cairo_line_to(cr, rx - 22, EYE_Y - 4);
        Stroke(cr, Color::Hex(0x3A2A1A), 4);
    }
}

// Finds the smallest rectangle, as left, top, width and height, that holds every pixel with some
// alpha. Even the faintest pixel counts, so a soft shadow widens the result. The pixels are read
// as 32-bit values with alpha in the top byte, so the surface must use cairo's ARGB32 layout.
std::array<int, 4> OpaqueBounds(const art::Surface& surface) {
    // Cairo may still hold drawing back, and the pixels must be up to date before they are read
    // directly.
    cairo_surface_flush(surface.surface());
    const uint8_t* data = cairo_image_surface_get_data(surface.surface());
    const int stride = cairo_image_surface_get_stride(surface.surface());
    // The limits start inside out, so the first visible pixel sets all four; right stays at -1 if
    // there is none.
    int left = surface.width(), top = surface.height(), right = -1, bottom = -1;
    for (int y = 0; y < surface.height(); ++y) {
        // The stride counts bytes and may include padding, so it is applied before the cast to
        // 32-bit pixels.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < surface.width(); ++x) {
            if ((row[x] >> 24) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // An empty layer gives one pixel, so the crop and the node never get a size of zero.
    if (right < 0) return {0, 0, 1, 1};
    // Right and bottom are the last painted pixels, hence the + 1: columns 10 to 19 give a width
    // of 10.
    return {left, top, right - left + 1, bottom - top + 1};
}

// Covers x 200 to 400 and y 140 to 316, with room for the lowest mouth and the highest brow. It is
// fixed, so all faces have the same size and place; widen it if a new expression reaches further.
std::array<int, 4> FaceRect() {
    return {static_cast<int>(HEAD_X - 100), 140, 200, 176};
}

}  // namespace folio::tools::sample

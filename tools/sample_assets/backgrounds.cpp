/*
 * Paints the sample background pictures with cairo and hands them to an asset set. A table of
 * scenes links a folder label and a name to a drawing function; AddBackgrounds walks it, has
 * DrawBackground paint a scene on a new surface, and stores the result as a PNG and as a contact
 * sheet picture. The scene functions work back to front: sky first, then distant shapes, then near
 * ones, so the order of the calls decides what hides what. Positions are mostly fixed numbers, and
 * shapes that belong together repeat the same coordinates.
 */
#include "tools/sample_assets/backgrounds.h"

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <stdexcept>

#include "tools/sample_assets/figures.h"
#include "tools/sample_assets/scenery.h"

namespace folio::tools::sample {

namespace {

using art::Color;
using art::Surface;
using namespace scenery;
// Held as doubles, so that W / 2 and similar terms are not cut to whole numbers.
constexpr double W = BACKGROUND_WIDTH, H = BACKGROUND_HEIGHT;

// "The Harbor Light": sea blues, fog teal, warm lamp gold.
namespace harbor {
constexpr Color NIGHT_TOP = Color::Hex(0x0B1633);
constexpr Color NIGHT_MID = Color::Hex(0x1D4466);
constexpr Color NIGHT_LOW = Color::Hex(0x4A8196);
constexpr Color LAND = Color::Hex(0x14253A);
constexpr Color LAMP = Color::Hex(0xFFD98A);
constexpr Color TOWER = Color::Hex(0xEDE6D6);
constexpr Color STRIPE = Color::Hex(0xC2413B);
}  // namespace harbor

// "Night Train": plum night, rose dusk, amber windows.
namespace train {
constexpr Color SKY_TOP = Color::Hex(0x140B26);
constexpr Color SKY_MID = Color::Hex(0x3A1F56);
constexpr Color SKY_LOW = Color::Hex(0x8A4A7A);
constexpr Color AMBER = Color::Hex(0xFFC56B);
constexpr Color IRON = Color::Hex(0x241A30);
constexpr Color CAR = Color::Hex(0x3B2D52);
}  // namespace train

// Paints the harbor in two moods from one layout. `festive` swaps the night sky, stars and moon
// for a bright sky with sun and clouds, changes the colors and adds bunting and lamp posts. Shapes
// drawn outside the branches move in both pictures when edited.
void HarborScene(cairo_t* cr, bool festive) {
    art::Random random(festive ? 12 : 11);
    constexpr double HORIZON = 700;
    if (festive) {
        // The last two stops share a color, so the gradient is flat from 0.55 down to the bottom.
        Sky(cr, W, H, {{0, Color::Hex(0x5B6FB0)}, {0.35, Color::Hex(0xE9A6A0)},
                       {0.55, Color::Hex(0xFFD6A0)}, {1, Color::Hex(0xFFD6A0)}});
        Glow(cr, 260, 560, 420, Color::Hex(0xFFF1C0), 0.7);
        Disc(cr, 260, 560, 70, Color::Hex(0xFFF6DA));
        Cloud(cr, 680, 260, 1.2, Color::Hex(0xFFFFFF, 0.55));
        Cloud(cr, 200, 330, 0.8, Color::Hex(0xFFFFFF, 0.45));
    } else {
        Sky(cr, W, H, {{0, harbor::NIGHT_TOP}, {0.35, harbor::NIGHT_MID},
                       {0.55, harbor::NIGHT_LOW}, {1, harbor::NIGHT_LOW}});
        Stars(cr, random, 160, W, HORIZON - 120);
        Glow(cr, 230, 250, 260, Color::Hex(0xFFF3D0), 0.35);
        Disc(cr, 230, 250, 52, Color::Hex(0xFFF6E0));
    }
    const Color land = festive ? Color::Hex(0x6D5A7E) : harbor::LAND;
    const Color windows = festive ? Color::Hex(0xFFE9B0) : harbor::LAMP;
    // Hills, town, rocks and lighthouse come before the sea, so that water painted from the
    // horizon down can cover their lower edges.
    art::Hills(cr, W, H, HORIZON - 40, 30, 900, 0.4, land.Lighter(0.12));
    Town(cr, random, -10, 470, HORIZON + 4, land, windows);
    Rocks(cr, 600, HORIZON - 60, 380, 90, land);
    Lighthouse(cr, 790, HORIZON - 40, 320, harbor::TOWER, harbor::STRIPE, harbor::LAMP, !festive);
    const Color sea0 = festive ? Color::Hex(0x8FA9C9) : Color::Hex(0x27506E);
    // The five tones derive from one base color, so changing sea0 shifts the whole sea and keeps
    // the steps between the tones.
    Sea(cr, W, H, HORIZON, {sea0, sea0.Darker(0.12), sea0.Darker(0.25), sea0.Darker(0.38),
                            sea0.Darker(0.5)});
    // The x must match the disc in the sky: the sun stands at 260 in the festive picture, the moon
    // at 230 in the other. The second reflection uses 790, the x of the lighthouse.
    Reflection(cr, random, festive ? 260 : 230, HORIZON + 10, 1120, 90,
               festive ? Color::Hex(0xFFF3D0, 0.6) : Color::Hex(0xFFF3D0, 0.4));
    Reflection(cr, random, 790, HORIZON + 10, 1000, 40, harbor::LAMP.WithAlpha(0.35));
    const Color wood = festive ? Color::Hex(0x5A3F3A) : Color::Hex(0x0E1A28);
    Pier(cr, -10, 520, 980, wood);
    Boat(cr, 640, 1010, 1.1, festive ? Color::Hex(0x3E5C8A) : Color::Hex(0x152538),
         festive ? Color::Hex(0xFFF4E0) : Color::Hex(0x3C5A72), -0.03);
    if (festive) {
        Bunting(cr, -10, 120, 500, 200, 90, {Color::Hex(0xE63946), Color::Hex(0xF1C453),
                                             Color::Hex(0x2A9D8F), Color::Hex(0xF4F1DE)});
        Bunting(cr, 460, 190, 970, 90, 80, {Color::Hex(0x457B9D), Color::Hex(0xE76F51),
                                            Color::Hex(0xF1C453), Color::Hex(0xF4F1DE)});
        // The posts stand at x values inside the pier's span of -10 to 520 and share its wood
        // color.
        for (double x : {80.0, 230.0, 380.0}) LampPost(cr, x, 950, 170, wood, Color::Hex(0xFFD98A));
    }
}

// The keeper's tower seen from nearby at night. Rocks go down before the lighthouse and the
// cottage, which are painted over them.
void LighthouseScene(cairo_t* cr) {
    art::Random random(21);
    Sky(cr, W, H, {{0, Color::Hex(0x081126)}, {0.5, Color::Hex(0x1B3A5E)}, {1, Color::Hex(0x3D6E86)}});
    Stars(cr, random, 220, W, 800);
    Cloud(cr, 220, 420, 1.3, Color::Hex(0x2A4766, 0.7));
    Cloud(cr, 760, 260, 1.0, Color::Hex(0x2A4766, 0.6));
    Sea(cr, W, H, 1020, {Color::Hex(0x24506C), Color::Hex(0x1A3C55), Color::Hex(0x112A3E)}, 1.2);
    Rocks(cr, 280, 930, 640, 240, Color::Hex(0x16263A));
    Lighthouse(cr, 600, 980, 700, harbor::TOWER, harbor::STRIPE, harbor::LAMP, true);
    // A keeper's cottage at the foot of the tower.
    cairo_new_path(cr);
    // One outline makes walls and roof: the walls run from x 700 to 820 and the roof peaks at 760,
    // 850.
    art::Polygon(cr, {700, 990, 700, 900, 760, 850, 820, 900, 820, 990});
    art::SetColor(cr, Color::Hex(0x23364F));
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, 735, 920, 24, 30);
    art::SetColor(cr, harbor::LAMP);
    cairo_fill(cr);
    // The glow is centred on the window: 735 + 24 / 2 gives 747 and 920 + 30 / 2 gives 935.
    Glow(cr, 747, 935, 70, harbor::LAMP, 0.3);
}

// The lantern room from inside. `lamp` tints the room's glow, the lens and the beams, which is how
// one function serves four pictures. Lens, pedestal and caps have fixed positions around x 480,
// while glows and beams use W / 2, so they line up only when W is 960.
void TowerTop(cairo_t* cr, Color lamp) {
    art::Random random(31);
    // Night through the lantern room's glazing.
    Sky(cr, W, H, {{0, Color::Hex(0x0A1430)}, {0.6, Color::Hex(0x1E3F63)}, {1, Color::Hex(0x2C5573)}});
    Stars(cr, random, 120, W, 700);
    Sea(cr, W, H, 820, {Color::Hex(0x1B3D57), Color::Hex(0x143047)}, 0.5);
    // Window frames (astragals) of the lantern.
    for (double x = 40; x < W; x += 220) {
        cairo_new_path(cr);
        cairo_rectangle(cr, x, 0, 18, 1000);
        art::SetColor(cr, Color::Hex(0x1A1D26));
        cairo_fill(cr);
    }
    for (double y : {160.0, 560.0}) {
        cairo_new_path(cr);
        cairo_rectangle(cr, 0, y, W, 14);
        art::SetColor(cr, Color::Hex(0x1A1D26));
        cairo_fill(cr);
    }
    // The railing outside.
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 940, W, 10);
    art::SetColor(cr, Color::Hex(0x15181F));
    cairo_fill(cr);
    // The posts set no color: cairo_fill clears the path but keeps the source, so they take the
    // railing's color from above. A color set in between would change them.
    for (double x = 10; x < W; x += 48) {
        cairo_new_path(cr);
        cairo_rectangle(cr, x, 940, 6, 60);
        cairo_fill(cr);
    }
    // The glow fills the room, tinted by the lamp.
    Glow(cr, W / 2, 600, 700, lamp, 0.55);
    // Pedestal and floor.
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 1000, W, 280);
    art::SetLinear(cr, 0, 1000, 0, 1280, {{0, Color::Hex(0x3A3230)}, {1, Color::Hex(0x1C1716)}});
    cairo_fill(cr);
    for (double x = -200; x < W + 200; x += 80) {
        cairo_new_path(cr);
        // Floor lines converge: the far end keeps 0.35 of the distance to the centre. With W at
        // 960, the line that ends at x -200 starts at 480 - 680 * 0.35 = 242. The loop runs 200
        // past both sides because lines that leave the picture at the bottom still cross it higher
        // up.
        cairo_move_to(cr, W / 2 + (x - W / 2) * 0.35, 1000);
        cairo_line_to(cr, x, 1280);
        art::SetColor(cr, Color::Hex(0x000000, 0.25));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    // The pedestal's top edge at y 820 is the lower edge of the lens, which spans 420 to 820.
    art::Polygon(cr, {380, 1080, 400, 820, 560, 820, 580, 1080});
    art::SetLinear(cr, 380, 0, 580, 0, {{0, Color::Hex(0x4A3F3A)}, {1, Color::Hex(0x2A2320)}});
    cairo_fill(cr);
    // The lens: stacked glass rings around the light.
    cairo_new_path(cr);
    art::RoundedRect(cr, 330, 420, 300, 400, 60);
    // The gradient runs sideways, so only its x values matter. The sides are slightly transparent
    // and let the room's glow through; the middle is nearly solid white.
    art::SetLinear(cr, 330, 0, 630, 0,
                   {{0, lamp.Mix(Color::Hex(0xFFFFFF), 0.3).WithAlpha(0.85)},
                    {0.5, Color::Hex(0xFFFFFF, 0.95)},
                    {1, lamp.WithAlpha(0.85)}});
    cairo_fill(cr);
    // Ten rings, at y 450 to 774 in steps of 36. The last one ends at 784, inside the lens.
    for (double y = 450; y < 800; y += 36) {
        cairo_new_path(cr);
        art::RoundedRect(cr, 336, y, 288, 10, 5);
        art::SetColor(cr, lamp.Darker(0.25).WithAlpha(0.45));
        cairo_fill(cr);
    }
    Glow(cr, W / 2, 620, 260, Color::Hex(0xFFFFFF), 0.5);
    // Beams leaving the lens through the glazing.
    for (double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        // `side` mirrors the beam about the centre. It starts 140 from the middle, within the
        // lens's half width of 150, so no gap opens between glass and light.
        art::Polygon(cr, {W / 2 + side * 140, 560, W / 2 + side * 540, 420, W / 2 + side * 540, 780,
                          W / 2 + side * 140, 680});
        // The gradient covers the same x range as the polygon, so the beam has faded to nothing at
        // its outer edge.
        art::SetLinear(cr, W / 2 + side * 140, 0, W / 2 + side * 540, 0,
                       {{0, lamp.WithAlpha(0.45)}, {1, lamp.WithAlpha(0)}});
        cairo_fill(cr);
    }
    // The two bands cover y 410 to 428 and 812 to 830, hiding the lens's edges at 420 and 820.
    // They are painted after the beams to stay in front of them.
    for (double y : {410.0, 812.0}) {
        cairo_new_path(cr);
        art::RoundedRect(cr, 318, y, 324, 18, 6);
        art::SetColor(cr, Color::Hex(0xB8893A));
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    art::Polygon(cr, {320, 412, 480, 330, 640, 412});
    art::SetColor(cr, Color::Hex(0x2A2320));
    cairo_fill(cr);
}

// The room is built from the wall forward: planks, window, floor, lamp, life ring, coats, then
// bench and boots.
void LockerRoom(cairo_t* cr) {
    // Plank walls in warm wood.
    for (int i = 0; i < 12; ++i) {
        // Twelve planks of 80 units reach x 960. A wider picture would need more of them.
        const double x = i * 80;
        cairo_new_path(cr);
        cairo_rectangle(cr, x, 0, 80, 1000);
        const Color wood = (i % 2 == 0 ? Color::Hex(0x7A4E34) : Color::Hex(0x6E452E));
        art::SetLinear(cr, 0, 0, 0, 1000, {{0, wood.Darker(0.35)}, {1, wood}});
        cairo_fill(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, x, 0, 3, 1000);
        art::SetColor(cr, Color::Hex(0x3A2418, 0.6));
        cairo_fill(cr);
    }
    // A small window with the storm outside.
    cairo_new_path(cr);
    art::RoundedRect(cr, 600, 150, 260, 300, 12);
    art::SetLinear(cr, 0, 150, 0, 450, {{0, Color::Hex(0x1C2A3E)}, {1, Color::Hex(0x3D5670)}});
    cairo_fill(cr);
    art::Random random(41);
    for (int i = 0; i < 40; ++i) {
        // Rain is painted after the pane and before the bars and frame, so it appears behind them.
        // The furthest end points, x 599 and y 452, lie within the frame's inner edge at 597 and
        // 453, which is half the 14 unit stroke inside its path.
        const double x = random.Uniform(605, 850), y = random.Uniform(155, 430);
        cairo_new_path(cr);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x - 6, y + 22);
        art::SetColor(cr, Color::Hex(0xBFD6EA, 0.5));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    cairo_rectangle(cr, 724, 150, 12, 300);
    // Both bars sit in one path. They cross at the middle of the pane, x 730 and y 300, and
    // cairo's default winding rule fills the crossing as well.
    cairo_rectangle(cr, 600, 294, 260, 12);
    art::SetColor(cr, Color::Hex(0x3A2418));
    cairo_fill(cr);
    cairo_new_path(cr);
    art::RoundedRect(cr, 590, 140, 280, 320, 16);
    art::SetColor(cr, Color::Hex(0x3A2418));
    cairo_set_line_width(cr, 14);
    cairo_stroke(cr);
    // Floor.
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 1000, W, 280);
    art::SetLinear(cr, 0, 1000, 0, 1280, {{0, Color::Hex(0x4A3022)}, {1, Color::Hex(0x2A1A12)}});
    cairo_fill(cr);
    // A hanging lamp and its warm light.
    cairo_new_path(cr);
    cairo_rectangle(cr, 338, 0, 4, 120);
    art::SetColor(cr, Color::Hex(0x1E1410));
    cairo_fill(cr);
    // The light is laid on before the shade and the bulb, so that it brightens the wall without
    // washing over them.
    Glow(cr, 340, 160, 520, Color::Hex(0xFFC977), 0.5);
    cairo_new_path(cr);
    art::Polygon(cr, {290, 170, 310, 120, 370, 120, 390, 170});
    art::SetColor(cr, Color::Hex(0x2E4A3A));
    cairo_fill(cr);
    Disc(cr, 340, 176, 16, Color::Hex(0xFFF0C0));
    // A life ring on the wall.
    cairo_new_path(cr);
    cairo_arc(cr, 730, 640, 78, 0, 2 * std::numbers::pi);
    // The inner circle runs the opposite way, so under the winding rule the two cancel inside
    // radius 40 and the wall shows through the hole.
    cairo_arc_negative(cr, 730, 640, 40, 2 * std::numbers::pi, 0);
    art::SetColor(cr, Color::Hex(0xF4F1EA));
    cairo_fill(cr);
    for (int i = 0; i < 4; ++i) {
        // Four bands a quarter turn apart, each 0.55 radians wide. The second runs from 1.871 to
        // 2.421. An outer arc forward and an inner arc back, once closed, outline one band of the
        // ring.
        const double a = i * std::numbers::pi / 2 + 0.3;
        cairo_new_path(cr);
        cairo_arc(cr, 730, 640, 78, a, a + 0.55);
        cairo_arc_negative(cr, 730, 640, 40, a + 0.55, a);
        cairo_close_path(cr);
        art::SetColor(cr, Color::Hex(0xD64541));
        cairo_fill(cr);
    }
    // Hooks with the keeper's two coats, a bench and boots.
    const std::pair<double, Coat> coats[] = {{170, Coat::Oilskin}, {450, Coat::Wool}};
    for (const auto& [x, coat] : coats) {
        cairo_new_path(cr);
        art::RoundedRect(cr, x - 10, 290, 20, 24, 6);
        art::SetColor(cr, Color::Hex(0x2A2A2A));
        cairo_fill(cr);
        cairo_save(cr);
        // Read the three transforms from the last to the first: the figure's point at half its
        // width and y 318 moves to the origin, is scaled by 0.85 and lands at x, 300, on the hook.
        // Save and restore keep the scale away from the bench and boots.
        cairo_translate(cr, x, 300);
        cairo_scale(cr, 0.85, 0.85);
        cairo_translate(cr, -FIGURE_WIDTH / 2.0, -318);
        DrawCoat(cr, KeeperLook(coat, Hair::Tied));
        cairo_restore(cr);
    }
    cairo_new_path(cr);
    // The bench's shadow comes first; its centre at x 480 is the middle of the seat, which spans
    // 100 to 860.
    art::Ellipse(cr, 480, 1060, 420, 26);
    art::SetColor(cr, Color::Hex(0x000000, 0.3));
    cairo_fill(cr);
    cairo_new_path(cr);
    art::RoundedRect(cr, 100, 900, 760, 40, 8);
    art::SetColor(cr, Color::Hex(0x5A3A28));
    cairo_fill(cr);
    for (double x : {140.0, 800.0}) {
        cairo_new_path(cr);
        cairo_rectangle(cr, x, 940, 24, 110);
        art::SetColor(cr, Color::Hex(0x3E2719));
        cairo_fill(cr);
    }
    for (double x : {560.0, 640.0}) {
        cairo_new_path(cr);
        art::RoundedRect(cr, x, 980, 60, 90, 14);
        // Shaft and foot overlap between y 1040 and 1070. One fill over both joins them into a
        // single boot.
        art::RoundedRect(cr, x, 1040, 90, 34, 14);
        art::SetColor(cr, Color::Hex(0x23201C));
        cairo_fill(cr);
    }
}

// A storm at sea: dark clouds in front of a pale glow, then the lighthouse, then waves from far to
// near with a boat among them.
void Storm(cairo_t* cr) {
    art::Random random(51);
    Sky(cr, W, H, {{0, Color::Hex(0x0D1118)}, {0.4, Color::Hex(0x27313F)}, {0.6, Color::Hex(0x3C4856)},
                   {1, Color::Hex(0x1A222C)}});
    Glow(cr, 640, 240, 460, Color::Hex(0xC8D8FF), 0.35);
    for (int i = 0; i < 9; ++i) {
        Cloud(cr, random.Uniform(-60, 1020), random.Uniform(60, 420), random.Uniform(1.2, 2.2),
              Color::Hex(i % 2 ? 0x1C232E : 0x2A3442, 0.92));
    }
    Rocks(cr, 620, 640, 400, 160, Color::Hex(0x10161E));
    Lighthouse(cr, 800, 680, 380, Color::Hex(0xCFCABD), harbor::STRIPE.Darker(0.25), harbor::LAMP, true);
    // Tall waves, whitecaps on their crests.
    const Color seas[] = {Color::Hex(0x2A3D4D), Color::Hex(0x223340), Color::Hex(0x1A2833),
                          Color::Hex(0x131E27), Color::Hex(0x0D151C)};
    for (int i = 0; i < 5; ++i) {
        // The swells sit at y 760, 870, 980, 1090 and 1200. The next two values grow with them,
        // from 30 to 86 and from 260 to 500, so nearer waves differ from far ones, and the colors
        // darken towards the viewer.
        const double y = 760 + i * 110;
        art::Hills(cr, W, H, y, 30 + i * 14, 260 + i * 60, i * 2.3, seas[i]);
        // The boat goes in after the third swell, at y 960, so that the two nearer swells are
        // painted over it where they overlap.
        if (i == 2) Boat(cr, 260, y - 20, 0.8, Color::Hex(0x6A2E2A), Color::Hex(0xC9C2B0), 0.22);
    }
    // Foam flecks come after the last wave; drawn earlier, they would be hidden by the nearer
    // swells.
    for (int i = 0; i < 70; ++i) {
        const double x = random.Uniform(0, W), y = random.Uniform(760, 1280);
        cairo_new_path(cr);
        art::Ellipse(cr, x, y, random.Uniform(10, 34), random.Uniform(2, 5));
        art::SetColor(cr, Color::Hex(0xDDE7EE, random.Uniform(0.15, 0.45)));
        cairo_fill(cr);
    }
}

// Sunrise or sunset over one horizon. `rising` chooses the palette, the side on which the land
// lies and the extras: pier and boat at sunrise, birds at sunset.
void SunScene(cairo_t* cr, bool rising) {
    art::Random random(rising ? 61 : 62);
    constexpr double HORIZON = 760;
    if (rising) {
        Sky(cr, W, H, {{0, Color::Hex(0x6FA8D0)}, {0.35, Color::Hex(0xC9D6E0)},
                       {0.55, Color::Hex(0xFFD3A5)}, {0.6, Color::Hex(0xFFC290)}, {1, Color::Hex(0xFFC290)}});
    } else {
        Sky(cr, W, H, {{0, Color::Hex(0x2B1E4F)}, {0.3, Color::Hex(0x8C3F6E)},
                       {0.52, Color::Hex(0xF2735A)}, {0.6, Color::Hex(0xFFB45E)}, {1, Color::Hex(0xFFB45E)}});
    }
    const double sunX = rising ? 600 : 380;
    const Color sun = rising ? Color::Hex(0xFFF1C4) : Color::Hex(0xFFE08A);
    Glow(cr, sunX, HORIZON, 520, sun, 0.8);
    // At sunrise the disc spans y 660 to 840, at sunset 600 to 820. Both reach below the horizon
    // at 760, and the sea painted later cuts them off there.
    Disc(cr, sunX, HORIZON - (rising ? 10 : 50), rising ? 90 : 110, sun);
    for (int i = 0; i < 4; ++i) {
        Cloud(cr, random.Uniform(0, W), random.Uniform(160, 560), random.Uniform(0.7, 1.4),
              rising ? Color::Hex(0xFFFFFF, 0.5) : Color::Hex(0x5A2B5E, 0.55));
    }
    const Color land = rising ? Color::Hex(0x5C6F86) : Color::Hex(0x2A1838);
    if (rising) {
        // A width of 300 in place of W keeps this land to the left, clear of the sun at x 600.
        art::Hills(cr, 300, H, HORIZON - 20, 20, 400, 0.5, land);
        Lighthouse(cr, 160, HORIZON - 30, 200, Color::Hex(0xF3EEE4), harbor::STRIPE, Color::Hex(0xFFF1C4), false);
    } else {
        Rocks(cr, 560, HORIZON - 120, 420, 140, land);
        // Tower and stripes get the same tone, so the lighthouse stands as a plain silhouette
        // against the evening sky.
        Lighthouse(cr, 770, HORIZON - 100, 340, land.Lighter(0.08), land.Lighter(0.08), harbor::LAMP, false);
        for (int i = 0; i < 5; ++i) {
            // Birds: two arcs each.
            const double x = 200 + i * 70 + random.Uniform(-20, 20), y = 300 + random.Uniform(-40, 40);
            cairo_new_path(cr);
            cairo_move_to(cr, x - 14, y);
            // The curves meet at x, y and bulge upward, since y grows downward; the wing tips lie
            // 14 to either side.
            cairo_curve_to(cr, x - 8, y - 8, x - 3, y - 8, x, y);
            cairo_curve_to(cr, x + 3, y - 8, x + 8, y - 8, x + 14, y);
            art::SetColor(cr, Color::Hex(0x2A1838));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
    }
    const Color sea = rising ? Color::Hex(0x7FA6C0) : Color::Hex(0x6A3A6A);
    Sea(cr, W, H, HORIZON, {sea, sea.Darker(0.1), sea.Darker(0.22), sea.Darker(0.34)}, rising ? 0.3 : 2.0);
    // sunX is shared by glow, disc and reflection, which keeps the light on the water below the
    // sun.
    Reflection(cr, random, sunX, HORIZON + 6, 1200, 120, sun.WithAlpha(0.7));
    if (rising) {
        Pier(cr, 560, 980, 1000, Color::Hex(0x3B3A48));
        Boat(cr, 760, 1040, 1.0, Color::Hex(0x3B5A7A), Color::Hex(0xFFF8EA), 0.02);
    }
}

// A station platform at night. The train is painted before the floor, and the canopy, lamps, clock
// and bench come after both, as the nearest things.
void Platform(cairo_t* cr) {
    art::Random random(71);
    Sky(cr, W, H, {{0, train::SKY_TOP}, {0.5, train::SKY_MID}, {0.75, train::SKY_LOW}, {1, train::SKY_LOW}});
    Stars(cr, random, 120, W, 500);
    Disc(cr, 760, 200, 46, Color::Hex(0xF6E7FF));
    Glow(cr, 760, 200, 200, Color::Hex(0xE6D0FF), 0.3);
    art::Hills(cr, W, H, 780, 30, 700, 1.0, Color::Hex(0x2A1A3E));
    // The train along the far side of the platform; one window lit.
    TrainCar(cr, -40, 560, 620, 250, train::CAR, Color::Hex(0x1A1226), train::AMBER, 2);
    // The cars are 620 wide and start at -40 and 600, which leaves a gap of 20 between them. This
    // one passes -1 where the first passes the number of its lit window.
    TrainCar(cr, 600, 560, 620, 250, train::CAR, Color::Hex(0x1A1226), train::AMBER, -1);
    // Platform floor in perspective and its edge.
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 830, W, 450);
    art::SetLinear(cr, 0, 830, 0, 1280, {{0, Color::Hex(0x4A3A5A)}, {1, Color::Hex(0x241A30)}});
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 830, W, 18);
    art::SetColor(cr, Color::Hex(0xE8C36A));
    cairo_fill(cr);
    for (double x = -400; x < W + 400; x += 120) {
        cairo_new_path(cr);
        // The joints start at y 848, just below the yellow edge strip, and converge as their far
        // ends keep 0.4 of the distance to the centre.
        cairo_move_to(cr, W / 2 + (x - W / 2) * 0.4, 848);
        cairo_line_to(cr, x, 1280);
        art::SetColor(cr, Color::Hex(0x000000, 0.2));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    // The canopy overhead with its columns.
    cairo_new_path(cr);
    // The canopy hangs to y 200 on the left and 140 on the right.
    art::Polygon(cr, {0, 0, W, 0, W, 140, 0, 200});
    art::SetColor(cr, train::IRON);
    cairo_fill(cr);
    for (double x : {120.0, 840.0}) {
        cairo_new_path(cr);
        // Starting at 140 tucks both columns under the slanted canopy, whose lower edge is beyond
        // 147 at either column when W is 960. The shared color hides the join.
        cairo_rectangle(cr, x - 14, 140, 28, 1000);
        art::SetColor(cr, train::IRON);
        cairo_fill(cr);
    }
    LampPost(cr, 280, 1080, 570, train::IRON, train::AMBER);
    LampPost(cr, 690, 1080, 570, train::IRON, train::AMBER);
    // A station clock.
    Disc(cr, 480, 150, 50, Color::Hex(0xF4EEDD));
    cairo_new_path(cr);
    // 6.3 is slightly more than a full turn of about 6.283, so the rim closes without a notch.
    cairo_arc(cr, 480, 150, 50, 0, 6.3);
    art::SetColor(cr, train::IRON);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, 480, 150);
    cairo_line_to(cr, 480, 116);
    cairo_move_to(cr, 480, 150);
    cairo_line_to(cr, 506, 162);
    // Both hands are separate lines in one path and take the iron color still set from the rim.
    // They point to twelve and close to four.
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    // A bench on iron legs.
    cairo_new_path(cr);
    art::Ellipse(cr, 550, 1074, 160, 14);
    art::SetColor(cr, Color::Hex(0x000000, 0.3));
    cairo_fill(cr);
    // Legs are painted before the seat and back, so the boards cover them where they cross.
    for (double x : {440.0, 648.0}) {
        cairo_new_path(cr);
        cairo_rectangle(cr, x, 960, 12, 112);
        art::SetColor(cr, train::IRON);
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    art::RoundedRect(cr, 420, 1000, 260, 24, 6);
    art::RoundedRect(cr, 420, 950, 260, 20, 6);
    art::SetColor(cr, Color::Hex(0x8A4A38));
    cairo_fill(cr);
}

// A carriage seen along its aisle. Windows, racks, wall panels, floor and seats shrink towards the
// far door at x 420 to 540, so moving the door means changing these shapes too.
void Carriage(cairo_t* cr) {
    art::Random random(81);
    // Walls and ceiling in warm wood and cream.
    Sky(cr, W, H, {{0, Color::Hex(0xE9D8B8)}, {0.25, Color::Hex(0xC9A77A)}, {1, Color::Hex(0x7A4E36)}});
    // Windows on both sides converging to the far door.
    for (int i = 0; i < 4; ++i) {
        // `i` counts away from the viewer: scale goes 1, 0.8625, 0.725, 0.5875, while the distance
        // from the centre goes 420, 325, 230, 135.
        const double t = i / 4.0, scale = 1 - t * 0.55;
        for (double side : {-1.0, 1.0}) {
            const double x = W / 2 + side * (420 - i * 95) * 1.0;
            const double w = 120 * scale, h = 260 * scale, y = 300 + t * 90;
            cairo_new_path(cr);
            art::RoundedRect(cr, x - w / 2, y, w, h, 14 * scale);
            art::SetLinear(cr, 0, y, 0, y + h, {{0, train::SKY_TOP}, {1, train::SKY_MID}});
            cairo_fill(cr);
            for (int s = 0; s < 6; ++s) {
                // Offsets of up to w / 2.5 keep the stars within the pane, whose edge is at w / 2,
                // and the 0.6 limit keeps them in its upper part.
                Disc(cr, x + random.Uniform(-w / 2.5, w / 2.5), y + random.Uniform(6, h * 0.6),
                     random.Uniform(0.8, 1.8), Color::Hex(0xFFFFFF, 0.8));
            }
        }
    }
    // Luggage racks above the windows and a panelled lower wall, converging on the door.
    for (double side : {-1.0, 1.0}) {
        // With W at 960 the inner ends are 420 and 540, the sides of the door, so racks and panels
        // run into it. The panel's far edge ends at y 660, the door's foot.
        const double edge = side < 0 ? 0 : W, door = W / 2 + side * 60;
        cairo_new_path(cr);
        cairo_move_to(cr, edge, 250);
        cairo_line_to(cr, door, 345);
        art::SetColor(cr, Color::Hex(0xC9A24A));
        cairo_set_line_width(cr, 8);
        cairo_stroke(cr);
        cairo_new_path(cr);
        art::Polygon(cr, {edge, 600, door, 560, door, 660, edge, 1000});
        art::SetColor(cr, Color::Hex(0x6A3E28));
        cairo_fill(cr);
    }
    // The far door.
    cairo_new_path(cr);
    art::RoundedRect(cr, 420, 360, 120, 300, 10);
    art::SetColor(cr, Color::Hex(0x5A3626));
    cairo_fill(cr);
    cairo_new_path(cr);
    art::RoundedRect(cr, 445, 390, 70, 110, 8);
    art::SetColor(cr, Color::Hex(0x2A1B3E));
    cairo_fill(cr);
    // Ceiling lamps.
    for (int i = 0; i < 3; ++i) {
        // The lamps hang at y 90, 160 and 230 with scales 1, 0.7 and 0.4, so the lower ones look
        // further off.
        const double y = 90 + i * 70, scale = 1 - i * 0.3;
        Glow(cr, W / 2, y, 300 * scale, train::AMBER, 0.45);
        cairo_new_path(cr);
        art::Ellipse(cr, W / 2, y, 50 * scale, 14 * scale);
        art::SetColor(cr, Color::Hex(0xFFF0C8));
        cairo_fill(cr);
    }
    // Floor and aisle runner.
    cairo_new_path(cr);
    // The floor's far edge lies at y 660, level with the foot of the door; the runner uses the
    // same two y values.
    art::Polygon(cr, {0, 1280, W, 1280, 560, 660, 400, 660});
    art::SetColor(cr, Color::Hex(0x3A2418));
    cairo_fill(cr);
    cairo_new_path(cr);
    art::Polygon(cr, {300, 1280, 660, 1280, 520, 660, 440, 660});
    art::SetColor(cr, Color::Hex(0x8A2E3E));
    cairo_fill(cr);
    // Rows of seats, nearest last.
    for (int i = 3; i >= 0; --i) {
        const double t = i / 4.0, scale = 1 - t * 0.6;
        // Rows 3 to 0 get scales 0.55, 0.7, 0.85 and 1, which puts y at 805, 910, 1015 and 1120.
        // The parts of a seat are offsets from this y times the scale, so they shrink together.
        const double y = 1120 - (1 - scale) * 700;
        for (double side : {-1.0, 1.0}) {
            const double inner = W / 2 + side * 110 * scale, outer = W / 2 + side * 560 * scale;
            // On the left the outer edge has the smaller x, on the right the inner one. Taking the
            // minimum and the absolute difference gives one rectangle form for both; the nearest
            // left seat starts at 480 - 560 = -80, partly outside the picture.
            const double left = std::min(inner, outer), width = std::abs(outer - inner);
            cairo_new_path(cr);
            art::RoundedRect(cr, left, y - 360 * scale, width, 300 * scale, 30 * scale);
            art::SetColor(cr, Color::Hex(0x7A2236).Darker(0.05 * i));
            cairo_fill(cr);
            // The back's top edge catches the lamp light; a white cover on the headrest.
            cairo_new_path(cr);
            art::RoundedRect(cr, left + 6 * scale, y - 360 * scale, width - 12 * scale, 26 * scale, 13 * scale);
            art::SetColor(cr, Color::Hex(0xB0405A).Darker(0.05 * i));
            cairo_fill(cr);
            const double coverX = side < 0 ? outer + 0 : inner;
            cairo_new_path(cr);
            // The cover lies on the aisle side, 10 to 150 scaled units from the inner edge: to the
            // left of that edge for left seats, to the right for right ones.
            art::RoundedRect(cr, side < 0 ? inner - 150 * scale : coverX + 10 * scale, y - 350 * scale,
                             140 * scale, 70 * scale, 12 * scale);
            art::SetColor(cr, Color::Hex(0xF3EBDD).Darker(0.05 * i));
            cairo_fill(cr);
            cairo_new_path(cr);
            // The cushion starts 90 scaled units above y while the back ends 60 above it, so the
            // cushion overlaps the back and no wall shows between them.
            art::RoundedRect(cr, left, y - 90 * scale, width, 100 * scale, 20 * scale);
            art::SetColor(cr, Color::Hex(0x962C44).Darker(0.05 * i));
            cairo_fill(cr);
            cairo_new_path(cr);
            cairo_rectangle(cr, left, y + 10 * scale, width, 14 * scale);
            art::SetColor(cr, Color::Hex(0x000000, 0.25));
            cairo_fill(cr);
        }
    }
    // The open book on the nearest seat.
    cairo_save(cr);
    // From here the book's spine is at x 0, with a page to either side. The negative angle turns
    // it about 7 degrees counterclockwise on screen. The rotation would tilt later drawing too if
    // it were not restored.
    cairo_translate(cr, 230, 1040);
    cairo_rotate(cr, -0.12);
    cairo_new_path(cr);
    art::Polygon(cr, {-110, 0, 0, 14, 0, -60, -104, -74});
    art::SetColor(cr, Color::Hex(0xF6EEDC));
    cairo_fill(cr);
    cairo_new_path(cr);
    art::Polygon(cr, {110, 0, 0, 14, 0, -60, 104, -74});
    art::SetColor(cr, Color::Hex(0xE9DFC8));
    cairo_fill(cr);
    for (int l = 0; l < 5; ++l) {
        // Five lines of text per page, 11 units apart. The pair is mirrored about the spine and
        // slopes down to it, like the pages' top edges.
        cairo_new_path(cr);
        cairo_move_to(cr, -90, -56 + l * 11);
        cairo_line_to(cr, -14, -44 + l * 11);
        cairo_move_to(cr, 14, -44 + l * 11);
        cairo_line_to(cr, 90, -56 + l * 11);
        art::SetColor(cr, Color::Hex(0x8A7A66, 0.7));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// A train far off in a night landscape. Sky and stars come first, then the far hill and the train,
// then three nearer hills, and last the grass and fireflies.
void NightField(cairo_t* cr) {
    art::Random random(91);
    Sky(cr, W, H, {{0, Color::Hex(0x0A0718)}, {0.45, Color::Hex(0x2A1A4A)}, {0.62, Color::Hex(0x6B3A6E)},
                   {1, Color::Hex(0x6B3A6E)}});
    // The milky way: a soft diagonal band of faint stars.
    for (int i = 0; i < 600; ++i) {
        const double t = random.Uniform(0, 1);
        // One value of t drives both coordinates, so the band runs from the upper left to the
        // lower right; the spread of 90 up or down gives it its width. At t = 0.5 the stars lie
        // between y 230 and 410.
        const double x = t * W, y = 80 + t * 480 + random.Uniform(-90, 90);
        Disc(cr, x, y, random.Uniform(0.5, 1.4), Color::Hex(0xEDE4FF, random.Uniform(0.15, 0.5)));
    }
    Stars(cr, random, 160, W, 700);
    Glow(cr, 200, 220, 220, Color::Hex(0xF2E8FF), 0.35);
    Disc(cr, 200, 220, 44, Color::Hex(0xFBF6FF));
    art::Hills(cr, W, H, 780, 26, 900, 0.2, Color::Hex(0x2B1D40));
    // The train crossing the far field, its windows in a warm row.
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 770, W, 6);
    art::SetColor(cr, Color::Hex(0x1A1226));
    cairo_fill(cr);
    for (int i = 0; i < 4; ++i) {
        // Cars of 180 at steps of 190 leave gaps of 10, and they end at y 766, just above the rail
        // at 770.
        TrainCar(cr, 120 + i * 190, 700, 180, 66, Color::Hex(0x1A1226), train::AMBER.WithAlpha(0.9),
                 train::AMBER, -1);
    }
    // The locomotive: boiler, cab and chimney.
    cairo_new_path(cr);
    art::RoundedRect(cr, 20, 712, 100, 54, 18);
    art::RoundedRect(cr, 84, 682, 40, 84, 6);
    cairo_rectangle(cr, 36, 688, 16, 30);
    // Boiler, cab and chimney overlap within one path. The winding rule fills the overlaps; the
    // even-odd rule would cut holes there.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    art::SetColor(cr, Color::Hex(0x1A1226));
    cairo_fill(cr);
    cairo_new_path(cr);
    art::RoundedRect(cr, 92, 694, 24, 22, 4);
    art::SetColor(cr, train::AMBER);
    cairo_fill(cr);
    // Placed at the boiler's left end, the side away from the cars, as the light at the head of
    // the train.
    Glow(cr, 20, 736, 120, Color::Hex(0xFFF0C0), 0.5);
    art::Hills(cr, W, H, 880, 40, 700, 2.2, Color::Hex(0x22173A));
    art::Hills(cr, W, H, 1010, 50, 560, 3.1, Color::Hex(0x1A1230));
    art::Hills(cr, W, H, 1150, 40, 420, 0.7, Color::Hex(0x120C24));
    // Grass blades and fireflies in front.
    for (int i = 0; i < 160; ++i) {
        // Roots may lie as low as 1290, so that on a height of 1280 some blades rise from below
        // the lower edge.
        const double x = random.Uniform(0, W), y = random.Uniform(1150, 1290);
        cairo_new_path(cr);
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + 4, y - 30, x + random.Uniform(-14, 14), y - 50, x + random.Uniform(-18, 18),
                       y - random.Uniform(50, 90));
        art::SetColor(cr, Color::Hex(0x0C0818));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    }
    for (int i = 0; i < 26; ++i) {
        const double x = random.Uniform(0, W), y = random.Uniform(880, 1200);
        // The disc follows its glow at the same point, so the firefly keeps a sharp bright core.
        Glow(cr, x, y, 16, Color::Hex(0xE8FF9A), 0.8);
        Disc(cr, x, y, 2.5, Color::Hex(0xF6FFD0));
    }
}

// One row of the table. `label` names the asset folder; `name` is both the lookup key and the file
// name. std::function lets a row hold a plain function or a lambda that fixes a flag or a lamp
// color.
struct Scene {
    const char* label;
    const char* name;
    std::function<void(cairo_t*)> draw;
};

// Built on the first call and then shared by reference. Names must be unique across labels, since
// DrawBackground compares names alone and stops at the first match. The order of the rows is the
// order in which pictures join the contact sheet.
const std::vector<Scene>& Scenes() {
    static const std::vector<Scene> SCENES = {
        {"harbor-light", "harbor", [](cairo_t* cr) { HarborScene(cr, false); }},
        {"harbor-light", "harbor_festive", [](cairo_t* cr) { HarborScene(cr, true); }},
        {"harbor-light", "lighthouse", LighthouseScene},
        {"harbor-light", "tower_top", [](cairo_t* cr) { TowerTop(cr, Color::Hex(0xFFE7B0)); }},
        {"harbor-light", "tower_top_red", [](cairo_t* cr) { TowerTop(cr, Color::Hex(0xFF5A4E)); }},
        {"harbor-light", "tower_top_blue", [](cairo_t* cr) { TowerTop(cr, Color::Hex(0x5AA9FF)); }},
        {"harbor-light", "tower_top_gold", [](cairo_t* cr) { TowerTop(cr, Color::Hex(0xFFC94A)); }},
        {"harbor-light", "locker_room", LockerRoom},
        {"harbor-light", "storm", Storm},
        {"harbor-light", "sunrise", [](cairo_t* cr) { SunScene(cr, true); }},
        {"harbor-light", "sunset", [](cairo_t* cr) { SunScene(cr, false); }},
        {"night-train", "platform", Platform},
        {"night-train", "carriage", Carriage},
        {"night-train", "night_field", NightField},
    };
    return SCENES;
}

}  // namespace

// Paints on a new surface, so colors, line widths and fill rules set by one scene do not reach the
// next. A name missing from the table throws.
Surface DrawBackground(const std::string& name) {
    for (const Scene& scene : Scenes()) {
        if (name == scene.name) {
            Surface s(BACKGROUND_WIDTH, BACKGROUND_HEIGHT);
            scene.draw(s.cr());
            return s;
        }
    }
    throw std::invalid_argument("no background named " + name);
}

void AddBackgrounds(AssetSet& assets) {
    for (const Scene& scene : Scenes()) {
        Surface s = DrawBackground(scene.name);
        // The storm scene goes to "assets/harbor-light/backgrounds/storm.png". The PNG must be
        // encoded before the next line, which moves the surface away. Two rows with the same label
        // and name would make AddPng throw.
        assets.AddPng(std::string("assets/") + scene.label + "/backgrounds/" + scene.name + ".png", s);
        assets.AddToSheet("Backgrounds", scene.name, std::move(s));
    }
}

}  // namespace folio::tools::sample

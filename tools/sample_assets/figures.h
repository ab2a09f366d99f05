#pragma once
// The sample's characters as flat vector figures on a transparent 600 x 1200 canvas, drawn in
// layers (body, coat, hair and hat, face) so that whole figures and the keeper's separate parts
// come from the same drawing.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tools/art/color.h"
#include "tools/art/surface.h"

namespace folio::tools::sample {

constexpr int FIGURE_WIDTH = 600;
constexpr int FIGURE_HEIGHT = 1200;

enum class Hair { Short, Tied, Loose, Grey };
enum class Hat { None, SailorCap, PeakedCap, ConductorCap, Beret };
enum class Coat { Peacoat, Uniform, Oilskin, Wool, Conductor, Travel };

struct Look {
    art::Color skin;
    art::Color hairColor;
    Hair hair = Hair::Short;
    Hat hat = Hat::None;
    Coat coat = Coat::Peacoat;
    art::Color coatColor;
    art::Color trousers;
    art::Color boots;
    art::Color accent;  // buttons, cap band, scarf
    bool beard = false;
    bool moustache = false;
    bool glasses = false;
    double build = 1.0;                      // shoulder and coat width factor
    std::optional<art::Color> lanternLight;  // a lantern in the right hand, glowing this colour
};

// The lighthouse keeper in one of her coats and hair styles.
Look KeeperLook(Coat coat, Hair hair, std::optional<art::Color> lantern = std::nullopt);

// The faces every figure has; the first is the default.
const std::vector<std::string>& Emotions();

void DrawBody(cairo_t* cr, const Look& look);  // skin, head, legs, boots, shirt
void DrawCoat(cairo_t* cr, const Look& look);
void DrawHairAndHat(cairo_t* cr, const Look& look);
// The lantern hangs from the right hand; its glow reaches `glow` pixels.
void DrawLantern(cairo_t* cr, art::Color light, double glow = 150);
// Where the lantern's light is.
constexpr double LANTERN_X = 428, LANTERN_Y = 790;
void DrawFace(cairo_t* cr, const Look& look, const std::string& emotion);
// A soft oval shadow on the ground under the feet.
void DrawGroundShadow(art::Surface& surface);

// The smallest rectangle (x, y, width, height) holding every pixel that is not transparent.
std::array<int, 4> OpaqueBounds(const art::Surface& surface);
// The rectangle every face of a figure fits in.
std::array<int, 4> FaceRect();

}  // namespace folio::tools::sample

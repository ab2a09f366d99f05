#pragma once
// Pieces of landscape for the backgrounds and menu pictures: skies, stars, sun and moon with
// their glow, clouds, layered sea, lighthouse, town, pier, boats, bunting, trains and lamps.
// Every piece draws flat shapes with gentle gradients; positions are in pixels.

#include <initializer_list>

#include "tools/art/color.h"
#include "tools/art/paint.h"
#include "tools/art/surface.h"

namespace folio::tools::sample::scenery {

using art::Color;

void Sky(cairo_t* cr, double w, double h, art::Stops stops);
void Stars(cairo_t* cr, art::Random& random, int count, double w, double maxY, double brightness = 1);
// A disc with a wide soft glow.
void Glow(cairo_t* cr, double x, double y, double radius, Color color, double strength = 0.5);
void Disc(cairo_t* cr, double x, double y, double radius, Color color);
void Cloud(cairo_t* cr, double x, double y, double scale, Color color);
// Sea from `top` down to `h` in bands from `colors` (far first), gently waving.
void Sea(cairo_t* cr, double w, double h, double top, std::initializer_list<Color> colors,
         double phase = 0);
// Horizontal streaks of reflected light on water under (x, top).
void Reflection(cairo_t* cr, art::Random& random, double x, double top, double bottom,
                double spread, Color color);
// A striped tower standing on (x, baseY); `beam` draws its light sweeping to the left.
void Lighthouse(cairo_t* cr, double x, double baseY, double height, Color body, Color stripe,
                Color light, bool beam);
void Rocks(cairo_t* cr, double x, double y, double w, double h, Color color);
void Town(cairo_t* cr, art::Random& random, double x0, double x1, double baseY, Color color,
          Color windowColor);
void Pier(cairo_t* cr, double x0, double x1, double y, Color color);
void Boat(cairo_t* cr, double x, double y, double scale, Color hull, Color sail, double tilt = 0);
void Bunting(cairo_t* cr, double x0, double y0, double x1, double y1, double sag,
             std::initializer_list<Color> colors);
// A carriage side from (x, y) of width w, height h; windows lit in `lit`.
void TrainCar(cairo_t* cr, double x, double y, double w, double h, Color body, Color window,
              Color litWindow, int litIndex);
void LampPost(cairo_t* cr, double x, double baseY, double height, Color post, Color light);

}  // namespace folio::tools::sample::scenery

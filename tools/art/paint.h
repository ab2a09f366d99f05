#pragma once
// Drawing helpers over cairo for flat vector illustration: rounded shapes, gradients given as
// colour stops, blurred soft shadows and glows, and seeded randomness for scattered details.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>

#include "tools/art/color.h"
#include "tools/art/surface.h"

namespace folio::tools::art {

using Stops = std::initializer_list<std::pair<double, Color>>;
// Adds a path to the context (no fill).
using PathFn = std::function<void(cairo_t*)>;

void SetColor(cairo_t* cr, Color color);
// Linear gradient from (x0, y0) to (x1, y1) as the source.
void SetLinear(cairo_t* cr, double x0, double y0, double x1, double y1, Stops stops);
// Radial gradient around (cx, cy) from radius 0 to `radius` as the source.
void SetRadial(cairo_t* cr, double cx, double cy, double radius, Stops stops);

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// A closed path through the points (x0, y0, x1, y1, ...).
void Polygon(cairo_t* cr, std::initializer_list<double> xy);

void FillPath(cairo_t* cr, const PathFn& path, Color color);
// A horizon-wide band whose top edge is a smooth wave: hills, dunes, swells.
void Hills(cairo_t* cr, double width, double height, double baseY, double amplitude,
           double wavelength, double phase, Color color);

// Blurs the path's shape by about `blur` pixels and paints it in `color`, offset by (dx, dy)
// device pixels: soft shadows under shapes and glows around lights. The path is built under
// the context's current transform.
void SoftShape(Surface& target, const PathFn& path, Color color, double blur, double dx = 0,
               double dy = 0);
// Box-blurs an A8 surface in place (three passes approximate a Gaussian).
void BlurAlpha(cairo_surface_t* alphaSurface, int radius);

// Small, fast, seeded pseudo-random numbers: the same seed draws the same picture.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t Next();
    // Uniform in [low, high).
    double Uniform(double low, double high);

private:
    uint64_t state_;
};

}  // namespace folio::tools::art

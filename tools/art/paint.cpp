/*
 * Builds paths, sets sources and fills shapes on a cairo context, and makes soft shadows by
 * blurring an alpha mask. Shape helpers such as RoundedRect only add to the current path, while
 * FillPath and Hills start a new path and use it up. SoftShape draws a path into an A8 mask, runs
 * BlurAlpha over it and paints the colour through the result. Random gives a number sequence that
 * depends only on its seed.
 */
#include "tools/art/paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace folio::tools::art {

void SetColor(cairo_t* cr, Color color) {
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
}

namespace {

void AddStops(cairo_pattern_t* pattern, Stops stops) {
    for (const auto& [offset, color] : stops) {
        cairo_pattern_add_color_stop_rgba(pattern, offset, color.r, color.g, color.b, color.a);
    }
}

}  // namespace

void SetLinear(cairo_t* cr, double x0, double y0, double x1, double y1, Stops stops) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
    AddStops(pattern, stops);
    cairo_set_source(cr, pattern);
    // The context holds its own reference to the pattern, so dropping this one leaves the source
    // in place.
    cairo_pattern_destroy(pattern);
}

void SetRadial(cairo_t* cr, double cx, double cy, double radius, Stops stops) {
    cairo_pattern_t* pattern = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    AddStops(pattern, stops);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // A radius above half the shorter side would make the corners overlap: a 100 x 20 box with
    // radius 30 is drawn with radius 10.
    radius = std::min({radius, w / 2, h / 2});
    constexpr double PI = std::numbers::pi;
    // Without a new sub-path, cairo_arc would first draw a line from the current point to the
    // start of the arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, PI / 2, PI);
    cairo_arc(cr, x + radius, y + radius, radius, PI, 3 * PI / 2);
    cairo_close_path(cr);
}

void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
    // The path outlives the restore, since cairo keeps its points already transformed; a later
    // stroke is therefore not stretched by the scale.
    cairo_restore(cr);
}

// Needs at least one point; an odd number left at the end is ignored.
void Polygon(cairo_t* cr, std::initializer_list<double> xy) {
    const double* p = xy.begin();
    cairo_move_to(cr, p[0], p[1]);
    for (size_t i = 2; i + 1 < xy.size(); i += 2) cairo_line_to(cr, p[i], p[i + 1]);
    cairo_close_path(cr);
}

void FillPath(cairo_t* cr, const PathFn& path, Color color) {
    cairo_new_path(cr);
    path(cr);
    SetColor(cr, color);
    cairo_fill(cr);
}

void Hills(cairo_t* cr, double width, double height, double baseY, double amplitude,
           double wavelength, double phase, Color color) {
    cairo_new_path(cr);
    cairo_move_to(cr, 0, height);
    // Runs past the right edge so that the slanted closing side falls outside the band: for width
    // 100 the last x is 104.
    for (double x = 0; x <= width + 8; x += 8) {
        const double t = x / wavelength * 2 * std::numbers::pi + phase;
        // The weights add up to 1, so the edge stays within `amplitude` of `baseY`.
        const double y = baseY - amplitude * (0.6 * std::sin(t) + 0.4 * std::sin(2.3 * t + 1.7));
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, width + 8, height);
    cairo_close_path(cr);
    SetColor(cr, color);
    cairo_fill(cr);
}

void BlurAlpha(cairo_surface_t* alphaSurface, int radius) {
    if (radius <= 0) return;
    cairo_surface_flush(alphaSurface);
    uint8_t* data = cairo_image_surface_get_data(alphaSurface);
    const int width = cairo_image_surface_get_width(alphaSurface);
    const int height = cairo_image_surface_get_height(alphaSurface);
    const int stride = cairo_image_surface_get_stride(alphaSurface);
    std::vector<uint32_t> line(static_cast<size_t>(std::max(width, height)));
    // Reads from the copy in `line`, because the pixels are overwritten while the window still
    // needs their old values.
    const auto pass = [&](uint8_t* first, int count, int step) {
        // One running-sum box blur of width 2 * radius + 1 along a row or a column.
        for (int i = 0; i < count; ++i) line[i] = first[i * step];
        const int window = 2 * radius + 1;
        uint32_t sum = 0;
        // Positions beyond either end repeat the edge pixel, so the window keeps its full count.
        // With radius 1, the row 0, 0, 255 becomes 0, 85, 170.
        for (int i = -radius; i <= radius; ++i) sum += line[std::clamp(i, 0, count - 1)];
        for (int i = 0; i < count; ++i) {
            first[i * step] = static_cast<uint8_t>((sum + window / 2) / window);
            sum += line[std::min(i + radius + 1, count - 1)];
            sum -= line[std::max(i - radius, 0)];
        }
    };
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < height; ++y) pass(data + y * stride, width, 1);
        for (int x = 0; x < width; ++x) pass(data + x, height, stride);
    }
    cairo_surface_mark_dirty(alphaSurface);
}

void SoftShape(Surface& target, const PathFn& path, Color color, double blur, double dx,
               double dy) {
    // Each box pass spreads by its radius; three passes of blur / 2 look like a Gaussian of
    // about `blur` pixels.
    const int radius = std::max(1, static_cast<int>(std::lround(blur / 2)));
    // Three passes can spread the shape by 3 * radius pixels, and the margin keeps that from being
    // cut off: blur 8 gives radius 4 and margin 14.
    const int margin = radius * 3 + 2;
    cairo_t* cr = target.cr();
    // The path is built under the context's transform and read back in device pixels.
    cairo_save(cr);
    cairo_new_path(cr);
    path(cr);
    // The identity matrix stays in force until the restore, so the mask lands pixel for pixel and
    // the caller's scale does not affect dx and dy.
    cairo_identity_matrix(cr);
    cairo_path_t* devicePath = cairo_copy_path(cr);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    cairo_new_path(cr);
    const int left = static_cast<int>(std::floor(x1)) - margin;
    const int top = static_cast<int>(std::floor(y1)) - margin;
    const int w = static_cast<int>(std::ceil(x2)) + margin - left;
    const int h = static_cast<int>(std::ceil(y2)) + margin - top;
    // An empty path has zero extents, which makes w and h exactly twice the margin, and nothing is
    // painted.
    if (w > margin * 2 && h > margin * 2) {
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
        cairo_t* mcr = cairo_create(mask);
        cairo_translate(mcr, -left, -top);
        cairo_append_path(mcr, devicePath);
        cairo_set_source_rgba(mcr, 0, 0, 0, 1);
        cairo_fill(mcr);
        cairo_destroy(mcr);
        BlurAlpha(mask, radius);
        SetColor(cr, color);
        cairo_mask_surface(cr, mask, left + dx, top + dy);
        cairo_surface_destroy(mask);
    }
    cairo_path_destroy(devicePath);
    cairo_restore(cr);
}

// An xorshift step followed by a multiplication, of which the better mixed upper half is returned.
// A zero state would give zeros for ever; the constructor's + 1 keeps seed 0 from that.
uint32_t Random::Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
}

double Random::Uniform(double low, double high) {
    // The divisor is 2^32, so the fraction is at least 0 and below 1.
    return low + (high - low) * (Next() / 4294967296.0);
}

}  // namespace folio::tools::art

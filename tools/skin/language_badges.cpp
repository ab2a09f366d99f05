/*
 * Draws one language's round badge: a blurred shadow, then a gradient disc with a light rim, then
 * the code in capitals on top. Each layer covers the one before it, so the order of the steps
 * matters.
 */
#include "tools/skin/language_badges.h"

#include <string>

#include "tools/art/paint.h"
#include "tools/art/text.h"

namespace folio::tools::skin {
namespace {

using art::Color;

constexpr int SIZE = 120;
constexpr Color RIM = Color::Hex(0xFFFFFF, 0.9);
constexpr Color TOP = Color::Hex(0x34456E);
constexpr Color BOTTOM = Color::Hex(0x1E2740);
constexpr Color SHADOW = Color::Hex(0x101830, 0.38);

}  // namespace

art::Surface LanguageBadge(std::string_view code) {
    art::Surface s(SIZE, SIZE);
    cairo_t* cr = s.cr();
    const double c = SIZE / 2.0;
    const double r = c - 8;
    art::SoftShape(s, [c, r](cairo_t* p) { art::Ellipse(p, c, c, r, r); }, SHADOW, 6, 0, 2);
    cairo_new_path(cr);
    art::Ellipse(cr, c, c - 1, r, r);
    art::SetLinear(cr, 0, c - r, 0, c + r, {{0, TOP}, {1, BOTTOM}});
    cairo_fill_preserve(cr);
    art::SetColor(cr, RIM);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    std::string upper(code);
    for (char& ch : upper) {
        // ASCII letters alone are raised, without the locale; other bytes pass through unchanged.
        if (ch >= 'a' && ch <= 'z') {
            ch = static_cast<char>(ch - 'a' + 'A');
        }
    }
    // Built on the first call and shared by later badges.
    static const art::Fonts fonts;
    const art::TextStyle style{art::Weight::Bold, 40, art::Align::Centre};
    fonts.Draw(cr, style, upper, c, c + 14, Color::Hex(0xFFFFFF));
    return s;
}

}  // namespace folio::tools::skin

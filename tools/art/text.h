#pragma once
// Text on pictures: Open Sans (fonts-open-sans) read straight from its files through FreeType,
// so the same text always draws the same pixels whatever fontconfig would pick; DejaVu Sans
// draws texts with characters Open Sans lacks, and everything when Open Sans is missing.

#include <cairo.h>

#include <string>
#include <string_view>

#include "tools/art/color.h"

namespace folio::tools::art {

enum class Weight { Regular, Semibold, Bold };
enum class Align { Left, Centre, Right };

struct TextStyle {
    Weight weight = Weight::Regular;
    double size = 16;  // pixels
    Align align = Align::Left;
};

class Fonts {
public:
    Fonts();
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // The face that has every character of `text` (Open Sans first).
    cairo_font_face_t* Face(Weight weight, std::string_view text) const;
    // File names of the faces in use, Open Sans regular first (for the tools' reports).
    const std::string& primaryFile() const { return primaryFile_; }

    // Adds the outline of `text` to the path, its baseline starting at, centred on or ending
    // at (x, baseline) as `style.align` says.
    void TextPath(cairo_t* cr, const TextStyle& style, std::string_view text, double x,
                  double baseline) const;
    void Draw(cairo_t* cr, const TextStyle& style, std::string_view text, double x,
              double baseline, Color color) const;
    double Width(cairo_t* cr, const TextStyle& style, std::string_view text) const;

private:
    struct Impl;
    Impl* impl_;
    std::string primaryFile_;
};

}  // namespace folio::tools::art

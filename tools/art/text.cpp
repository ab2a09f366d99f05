/*
 * Loads Open Sans and DejaVu Sans through FreeType and uses them to measure, outline and draw text
 * on a cairo context. Face picks one font for a whole string, falling back to DejaVu Sans when
 * Open Sans lacks a character. Width and TextPath both go through Face and Prepare, so measured
 * and drawn text agree, and Draw fills the path that TextPath adds.
 */
#include "tools/art/text.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace folio::tools::art {

namespace {

constexpr const char* OPEN_SANS_DIR = "/usr/share/fonts/truetype/open-sans/";
constexpr const char* DEJAVU_DIR = "/usr/share/fonts/truetype/dejavu/";

struct LoadedFace {
    FT_Face ft = nullptr;
    cairo_font_face_t* cairo = nullptr;
};

// Decodes one UTF-8 code point (a broken byte reads as itself).
char32_t NextCodePoint(std::string_view text, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    int length = first < 0x80 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
    // A sequence cut short by the end of the text is read as a single byte, so nothing beyond the
    // end is touched.
    if (at + static_cast<size_t>(length) > text.size()) length = 1;
    // The mask keeps the first byte's payload bits, and each following byte adds six more: C3 A9
    // gives 0x03, then 0xE9.
    char32_t value = length == 1 ? first : first & (0x3F >> (length - 1));
    for (int i = 1; i < length; ++i) value = (value << 6) | (byte(at + i) & 0x3F);
    at += static_cast<size_t>(length);
    return value;
}

}  // namespace

// Both font sets are indexed by the Weight value, and a font that did not load leaves null
// pointers in its entry.
struct Fonts::Impl {
    FT_Library library = nullptr;
    std::array<LoadedFace, 3> openSans;  // by Weight
    std::array<LoadedFace, 3> dejaVu;

    LoadedFace Load(const std::string& file) {
        LoadedFace face;
        // A missing or unreadable file is no error here; the constructor decides whether enough
        // fonts were loaded.
        if (!std::filesystem::exists(file) || FT_New_Face(library, file.c_str(), 0, &face.ft) != 0) {
            return {};
        }
        face.cairo = cairo_ft_font_face_create_for_ft_face(face.ft, FT_LOAD_NO_HINTING);
        // cairo identifies user data by the address of its key, hence the static. The callback
        // runs when the last reference to the font face goes, so the FreeType face lives as long
        // as cairo may use it.
        static cairo_user_data_key_t key;
        cairo_font_face_set_user_data(face.cairo, &key, face.ft,
                                      [](void* ft) { FT_Done_Face(static_cast<FT_Face>(ft)); });
        return face;
    }
};

Fonts::Fonts() : impl_(new Impl) {
    // One FreeType library for the whole run: cairo may release faces late, after any Fonts.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) throw std::runtime_error("FreeType does not start");
        return made;
    }();
    impl_->library = library;
    const char* openSans[] = {"OpenSans-Regular.ttf", "OpenSans-Semibold.ttf", "OpenSans-Bold.ttf"};
    // The middle weight takes the regular file, so that both sets share the same index.
    const char* dejaVu[] = {"DejaVuSans.ttf", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
    for (int i = 0; i < 3; ++i) {
        impl_->openSans[i] = impl_->Load(std::string(OPEN_SANS_DIR) + openSans[i]);
        impl_->dejaVu[i] = impl_->Load(std::string(DEJAVU_DIR) + dejaVu[i]);
    }
    // Only the regular weights count here: if neither is there, the constructor throws, even when
    // a bolder one has loaded.
    if (impl_->openSans[0].cairo != nullptr) {
        primaryFile_ = std::string(OPEN_SANS_DIR) + openSans[0];
    } else if (impl_->dejaVu[0].cairo != nullptr) {
        primaryFile_ = std::string(DEJAVU_DIR) + dejaVu[0];
    } else {
        throw std::runtime_error("no font: install fonts-open-sans or fonts-dejavu-core");
    }
}

Fonts::~Fonts() {
    // cairo frees each FreeType face through the user data below once nothing uses it.
    for (auto* set : {&impl_->openSans, &impl_->dejaVu}) {
        for (LoadedFace& face : *set) {
            if (face.cairo != nullptr) cairo_font_face_destroy(face.cairo);
        }
    }
    delete impl_;
}

// One missing glyph moves the whole text to the fallback, so fonts are not mixed within a string.
// FreeType's glyph index 0 means that the font lacks the character. Control characters below 0x20
// are not counted as missing, and without a fallback the primary font is kept.
cairo_font_face_t* Fonts::Face(Weight weight, std::string_view text) const {
    const int index = static_cast<int>(weight);
    const LoadedFace& primary = impl_->openSans[index];
    const LoadedFace& fallback = impl_->dejaVu[index];
    if (primary.ft == nullptr) return fallback.cairo;
    for (size_t at = 0; at < text.size();) {
        const char32_t c = NextCodePoint(text, at);
        if (c >= 0x20 && FT_Get_Char_Index(primary.ft, c) == 0 && fallback.cairo != nullptr) {
            return fallback.cairo;
        }
    }
    return primary.cairo;
}

namespace {

// Changes the context's font state, so callers wrap it in a save and restore. With hinting off,
// advances are not rounded to whole pixels and widths grow evenly with the size.
void Prepare(cairo_t* cr, cairo_font_face_t* face, double size) {
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

}  // namespace

double Fonts::Width(cairo_t* cr, const TextStyle& style, std::string_view text) const {
    cairo_save(cr);
    Prepare(cr, Face(style.weight, text), style.size);
    // cairo needs a zero-terminated string, which a string_view does not promise.
    const std::string owned(text);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, owned.c_str(), &extents);
    cairo_restore(cr);
    // The advance includes trailing spaces and side bearings, which the width of the inked area
    // would leave out.
    return extents.x_advance;
}

void Fonts::TextPath(cairo_t* cr, const TextStyle& style, std::string_view text, double x,
                     double baseline) const {
    const double width = Width(cr, style, text);
    // With x = 100 and a width of 40, the text starts at 100 for Left, 80 for Centre and 60
    // otherwise.
    const double left = style.align == Align::Left     ? x
                        : style.align == Align::Centre ? x - width / 2
                                                       : x - width;
    cairo_save(cr);
    Prepare(cr, Face(style.weight, text), style.size);
    cairo_move_to(cr, left, baseline);
    const std::string owned(text);
    cairo_text_path(cr, owned.c_str());
    // The path is not part of the saved state, so it is still there for the caller.
    cairo_restore(cr);
}

void Fonts::Draw(cairo_t* cr, const TextStyle& style, std::string_view text, double x,
                 double baseline, Color color) const {
    // Clears what earlier calls left behind, which would otherwise be filled together with the
    // text.
    cairo_new_path(cr);
    TextPath(cr, style, text, x, baseline);
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    cairo_fill(cr);
}

}  // namespace folio::tools::art

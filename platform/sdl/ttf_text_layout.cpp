/*
 * Loads a font family, measures text with SDL_ttf and breaks it into lines of placed pieces.
 * Measure and Layout go through the layout cache; on a miss Compute parses the text, walks its
 * pieces and asks PieceWidth for sizes, which leads to ReferenceWidth and Font, each with a cache
 * of its own. Widths are taken at REFERENCE_SIZE and scaled, while Font also opens other sizes for
 * drawing. The const methods fill these mutable caches without a lock, so calls on one object must
 * not overlap between threads. SymbolSheet supplies the icon cells whose proportions decide how
 * wide a sprite piece is.
 */
#include "platform/sdl/ttf_text_layout.h"

#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "core/log.h"
#include "core/text.h"

namespace folio::Platform {
namespace {

// Layouts and widths are dropped all at once when their cap is reached and then fill again on
// demand. Fonts are evicted more carefully, see Font.
constexpr size_t MAX_LAYOUTS = 2048;
constexpr size_t MAX_WIDTHS = 50000;
constexpr size_t MAX_FONTS = 48;

// An unreadable file and an empty one both come back as an empty vector, which the callers take to
// mean that the face is missing.
std::vector<uint8_t> ReadFile(const std::string& path) {
    size_t size = 0;
    void* data = SDL_LoadFile(path.c_str(), &size);
    if (data == nullptr) {
        return {};
    }
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    SDL_free(data);
    return bytes;
}

// 0 is regular, 1 bold, 2 italic, 3 both. The number picks the entry in `faces_` and is also part
// of the font and width cache keys, so its order must match the order in which the constructor
// loads the files.
int FaceIndex(const RichStyle& s) {
    return (s.bold ? 1 : 0) + (s.italic ? 2 : 0);
}

}  // namespace

// The sheet owns the surface even when it ends up without cells. Cell sizes are rounded down: 100
// pixels in 3 columns gives cells 33 wide and leaves the last pixel column unused.
std::shared_ptr<const SymbolSheet> SymbolSheet::Grid(SDL_Surface* surface, int columns, int rows) {
    std::shared_ptr<SymbolSheet> sheet(new SymbolSheet());
    sheet->surface_ = surface;
    if (surface != nullptr && columns > 0 && rows > 0) {
        const int w = surface->w / columns;
        const int h = surface->h / rows;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                sheet->cells_.push_back(SDL_Rect{c * w, r * h, w, h});
            }
        }
    }
    return sheet;
}

std::shared_ptr<const SymbolSheet> SymbolSheet::Cells(SDL_Surface* surface, std::vector<SDL_Rect> cells) {
    std::shared_ptr<SymbolSheet> sheet(new SymbolSheet());
    sheet->surface_ = surface;
    if (surface != nullptr) {
        const SDL_Rect whole{0, 0, surface->w, surface->h};
        for (SDL_Rect& cell : cells) {
            SDL_Rect clipped{};
            if (SDL_IntersectRect(&cell, &whole, &clipped) == SDL_FALSE) {
                // A cell wholly outside the picture stays in the list as an empty rectangle.
                // Leaving it out would shift the numbers of the cells after it, and sprites are
                // looked up by number.
                clipped = SDL_Rect{0, 0, 0, 0};
            }
            sheet->cells_.push_back(clipped);
        }
    }
    return sheet;
}

std::shared_ptr<const SymbolSheet> SymbolSheet::Load(const std::string& path, std::vector<SDL_Rect> cells,
                                                     std::string* error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        if (error != nullptr) {
            *error = path + ": " + IMG_GetError();
        }
        return nullptr;
    }
    // The sheet keeps only the ARGB8888 copy, so its pixel format does not depend on the file. The
    // loaded surface is freed whether or not the conversion worked.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (converted == nullptr) {
        if (error != nullptr) {
            *error = path + ": " + SDL_GetError();
        }
        return nullptr;
    }
    return Cells(converted, std::move(cells));
}

SymbolSheet::~SymbolSheet() {
    SDL_FreeSurface(surface_);
}

// Null for a negative or too large index, so callers can pass a sprite number without checking it
// first.
const SDL_Rect* SymbolSheet::Cell(int index) const {
    return index >= 0 && static_cast<size_t>(index) < cells_.size()
               ? &cells_[static_cast<size_t>(index)]
               : nullptr;
}

// The height check also covers cells that were clipped to nothing; they count as square instead of
// dividing by zero.
float SymbolSheet::Aspect(int index) const {
    const SDL_Rect* cell = Cell(index);
    return cell != nullptr && cell->h > 0
               ? static_cast<float>(cell->w) / static_cast<float>(cell->h)
               : 1.0f;
}

std::string TtfTextLayout::DefaultFontPath() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("FOLIO_FONT"); env != nullptr && *env != '\0') {
        return env;
    }
    // Open Sans: Latin and Cyrillic, made for screens and narrower than DejaVu Sans, which
    // stays the fallback.
    static constexpr const char* OPEN_SANS = "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf";
    // Opening the file only tests that it can be read; the constructor reads the contents later.
    if (std::FILE* f = std::fopen(OPEN_SANS, "rb")) {
        std::fclose(f);
        return OPEN_SANS;
    }
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

// Without a regular face the constructor stops early: ok() is false, Font returns null and the
// line height stays 0. Other faces may be missing, since Font falls back to the regular one.
TtfTextLayout::TtfTextLayout(std::string fontPath) {
    faces_[0] = ReadFile(fontPath);
    if (faces_[0].empty()) {
        error_ = "font not readable: " + fontPath;
        Log::Error(error_);
        return;
    }
    // DejaVu (and most families) keep their styles next to the regular face.
    if (fontPath.size() > 4 && fontPath.ends_with(".ttf")) {
        std::string stem = fontPath.substr(0, fontPath.size() - 4);
        // "Family-Regular.ttf" keeps its styles as "Family-Bold.ttf" and so on.
        if (stem.ends_with("-Regular")) {
            stem.resize(stem.size() - 8);
        }
        const bool dejaVu = stem.ends_with("DejaVuSans") || stem.ends_with("DejaVuSerif");
        const char* italic = stem.ends_with("DejaVuSerif") ? "-Italic" : "-Oblique";
        faces_[1] = ReadFile(stem + "-Bold.ttf");
        faces_[2] = ReadFile(stem + (dejaVu ? italic : "-Italic") + ".ttf");
        faces_[3] = ReadFile(stem + "-Bold" + (dejaVu ? italic : "-Italic") + ".ttf");
        if (faces_[3].empty() && !dejaVu) {
            faces_[3] = ReadFile(stem + "-BoldItalic.ttf");
        }
    }
    if (TTF_Font* f = Font(REFERENCE_SIZE, {})) {
        referenceLineSkip_ = static_cast<float>(TTF_FontLineSkip(f));
    }
}

// The open fonts read from the buffers in `faces_`, so they are closed here, before the members
// are destroyed.
TtfTextLayout::~TtfTextLayout() {
    for (auto& [key, font] : fonts_) {
        TTF_CloseFont(font);
    }
}

// Sprite widths depend on the sheet's cells, so layouts made with the old sheet are dropped.
// `widths_` holds text only and stays valid.
void TtfTextLayout::SetSymbols(std::shared_ptr<const SymbolSheet> symbols) {
    symbols_ = std::move(symbols);
    layouts_.clear();
}

// The cache owns the returned font. A later call that opens a new size may close it, so callers
// should ask again rather than keep the pointer.
TTF_Font* TtfTextLayout::Font(float pixelSize, const RichStyle& style) const {
    // Sizes in quarter pixels: at 18 dpi a point is a quarter pixel. Whole pixels would make a
    // word drawn at 19.5 pixels up to 2.5 % wider or narrower than laid out.
    const int quarters = static_cast<int>(std::lround(pixelSize * 4));
    if (!ok() || quarters <= 0) {
        return nullptr;
    }
    const int face = FaceIndex(style);
    // The two low bits hold the face, the rest the size: 19.5 pixels is 78 quarters, so its
    // regular face has key 312 and its bold one 313.
    const int key = quarters * 4 + face;
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        return it->second;
    }
    if (fonts_.size() >= MAX_FONTS) {
        // Sizes come and go with animations; keep the set small rather than ordered.
        for (auto it = fonts_.begin(); it != fonts_.end();) {
            // Dividing by 16 takes away the face and the quarters, leaving whole pixels. Keys 1024
            // to 1039 give 64 and are kept, since ReferenceWidth measures with that size; at most
            // 16 fonts can survive, so there is room again.
            if (it->first / 16 != REFERENCE_SIZE) {
                TTF_CloseFont(it->second);
                it = fonts_.erase(it);
            } else {
                ++it;
            }
        }
    }
    const std::vector<uint8_t>& bytes = faces_[face].empty() ? faces_[0] : faces_[face];
    // The size is passed in points at 18 dpi, and a point is 1/72 inch: 78 points give 78 * 18 /
    // 72 = 19.5 pixels. The memory is not copied, so `faces_` must not change while a font is
    // open.
    TTF_Font* font = TTF_OpenFontDPIRW(
        SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, quarters, 18, 18);
    if (font == nullptr) {
        Log::Error(std::string("TTF_OpenFont: ") + TTF_GetError());
        return nullptr;
    }
    // The regular face stands in for the missing one, and SDL_ttf thickens or slants it.
    if (faces_[face].empty()) {
        TTF_SetFontStyle(font,
                         (style.bold ? TTF_STYLE_BOLD : 0) | (style.italic ? TTF_STYLE_ITALIC : 0));
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT_SUBPIXEL);
    fonts_.emplace(key, font);
    return font;
}

// Mixes all four fields that equality compares. A collision costs only an extra comparison.
size_t TtfTextLayout::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<std::string>{}(k.text);
    h ^= std::hash<float>{}(k.fontSize) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= std::hash<float>{}(k.maxWidth) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h ^ static_cast<size_t>(k.rich);
}

float TtfTextLayout::ReferenceWidth(std::string_view text, const RichStyle& style) const {
    std::string key;
    key.reserve(text.size() + 1);
    // The leading face digit keeps the same word in bold and in regular apart. Measuring from
    // `c_str() + 1` skips it and gives SDL_ttf the terminated string it needs, which a string_view
    // does not promise.
    key.push_back(static_cast<char>('0' + FaceIndex(style)));
    key.append(text);
    if (auto it = widths_.find(key); it != widths_.end()) {
        return it->second;
    }
    int w = 0;
    int h = 0;
    TTF_Font* font = Font(REFERENCE_SIZE, style);
    if (font == nullptr || TTF_SizeUTF8(font, key.c_str() + 1, &w, &h) != 0) {
        w = 0;
    }
    if (widths_.size() >= MAX_WIDTHS) {
        widths_.clear();
    }
    widths_.emplace(std::move(key), static_cast<float>(w));
    return static_cast<float>(w);
}

float TtfTextLayout::PieceWidth(const TextLayoutResult& r, const Piece& p) const {
    // At font size 16 the scale is 0.25, so a word 100 wide at the reference size takes 25.
    const float scale = r.fontSize / static_cast<float>(REFERENCE_SIZE);
    switch (p.kind) {
        case PieceKind::Text:
        case PieceKind::Space:
            return ReferenceWidth(std::string_view(r.text).substr(p.byteOffset, p.byteLength),
                                  r.parsed.styles[p.style]) *
                   scale;
        case PieceKind::Sprite:
            // An icon is as high as the font size: a cell of 32 by 16 at size 20 is 40 wide.
            return r.fontSize * (symbols_ ? symbols_->Aspect(p.sprite) : 1.0f);
        case PieceKind::Break:
        case PieceKind::Markup:
            return 0;
    }
    return 0;
}

Engine::TextMeasurement TtfTextLayout::Measure(std::string_view text,
                                               const Engine::TextStyle& style,
                                               float maxWidth) const {
    return Layout(text, style, maxWidth)->measurement;
}

std::shared_ptr<const TextLayoutResult> TtfTextLayout::Layout(std::string_view text,
                                                              const Engine::TextStyle& style,
                                                              float maxWidth) const {
    // Zero and negative widths all mean no wrapping and share one entry.
    Key key{std::string(text), style.fontSize, maxWidth > 0 ? maxWidth : 0, style.richText};
    if (auto it = layouts_.find(key); it != layouts_.end()) {
        return it->second;
    }
    auto result = Compute(text, style, key.maxWidth);
    if (layouts_.size() >= MAX_LAYOUTS) {
        // Callers that still hold a result keep it alive through their shared_ptr.
        layouts_.clear();
    }
    layouts_.emplace(std::move(key), result);
    return result;
}

std::shared_ptr<const TextLayoutResult> TtfTextLayout::Compute(std::string_view text,
                                                               const Engine::TextStyle& style,
                                                               float maxWidth) const {
    ++computed_;
    auto r = std::make_shared<TextLayoutResult>();
    r->text.assign(text);
    // Parsed from the copy in the result, because the byte offsets of the pieces are later applied
    // to `r->text`.
    r->parsed = ParseRichText(r->text, style.richText);
    r->fontSize = style.fontSize;
    r->lineHeight = referenceLineSkip_ / static_cast<float>(REFERENCE_SIZE) * style.fontSize;

    const std::vector<Piece>& pieces = r->parsed.pieces;
    std::vector<PlacedPiece> line;
    Engine::TextLine info;
    float width = 0;         // up to the end of the last word
    float pendingSpace = 0;  // spaces after it
    bool hasWord = false;
    // Closes the current line; `nextFirst` is the first character of the next one. The count
    // includes trailing spaces but the width does not. `measurement.lines` and `placed` grow
    // together, so an index means the same line in both.
    auto endLine = [&](size_t nextFirst) {
        info.characterCount = nextFirst - info.firstCharacter;
        info.width = width;
        r->measurement.width = std::max(r->measurement.width, width);
        r->measurement.lines.push_back(info);
        r->placed.push_back(std::move(line));
        line.clear();
        info = Engine::TextLine{nextFirst, 0, 0};
        width = 0;
        pendingSpace = 0;
        hasWord = false;
    };
    for (size_t i = 0; i < pieces.size();) {
        const Piece& p = pieces[i];
        if (p.kind == PieceKind::Break) {
            // The break counts as a character of the line it ends: in "ab\ncd" it is character 2,
            // and the next line starts at 3.
            endLine(p.firstCharacter + 1);
            ++i;
            continue;
        }
        if (p.kind == PieceKind::Space) {
            const float w = PieceWidth(*r, p);
            // Spaces are placed but added to `width` only once a word follows, so they neither
            // widen a line nor cause a wrap.
            line.push_back(
                {static_cast<uint32_t>(i), width + pendingSpace, w, p.byteOffset, p.byteLength});
            pendingSpace += w;
            ++i;
            continue;
        }
        // A word: the pieces up to the next space or line break, moved whole to a new line (or,
        // when it is wider than a whole line, broken between characters).
        size_t end = i;
        float wordWidth = 0;
        // Markup and sprites do not end a word, so one that changes style halfway still moves as a
        // whole.
        while (end < pieces.size() && pieces[end].kind != PieceKind::Space &&
               pieces[end].kind != PieceKind::Break) {
            wordWidth += PieceWidth(*r, pieces[end]);
            ++end;
        }
        // With a limit of 100, a width of 60 and a space of 5, a word of 35 stays and one of 40
        // wraps. `hasWord` avoids an empty line before the first word, and the 0.001 absorbs
        // rounding when text is laid out at its own measured width.
        if (maxWidth > 0 && hasWord && wordWidth > 0 &&
            width + pendingSpace + wordWidth > maxWidth + 0.001f) {
            // The spaces before the word stay at the end of the line they follow.
            endLine(p.firstCharacter);
        }
        float x = width + pendingSpace;
        const bool tooLong = maxWidth > 0 && wordWidth > maxWidth + 0.001f;
        for (size_t k = i; k < end; ++k) {
            const Piece& q = pieces[k];
            const float w = PieceWidth(*r, q);
            if (!tooLong || x + w <= maxWidth + 0.001f) {
                line.push_back({static_cast<uint32_t>(k), x, w, q.byteOffset, q.byteLength});
                x += w;
                continue;
            }
            // A sprite cannot be split, so it moves to a fresh line; at the line start it is
            // placed even if too wide.
            if (q.kind != PieceKind::Text) {
                if (x > 0) {
                    // `width` does not yet include the parts of this word already placed, so it is
                    // set before endLine records it.
                    width = x;
                    endLine(q.firstCharacter);
                    x = 0;
                }
                line.push_back({static_cast<uint32_t>(k), x, w, q.byteOffset, q.byteLength});
                x += w;
                continue;
            }
            // A word wider than the line breaks between characters, as much on each line as fits.
            const std::string_view bytes =
                std::string_view(r->text).substr(q.byteOffset, q.byteLength);
            const RichStyle& pieceStyle = r->parsed.styles[q.style];
            const float scale = r->fontSize / static_cast<float>(REFERENCE_SIZE);
            size_t start = 0;
            size_t startCharacter = q.firstCharacter;
            while (start < bytes.size()) {
                size_t cut = start;
                size_t characters = 0;
                float partWidth = 0;
                while (cut < bytes.size()) {
                    // Steps at least one byte, so that a decoded length of 0 could not stall the
                    // loop.
                    const size_t next =
                        cut + std::max<size_t>(1, folio::text::DecodeAt(bytes, cut).length);
                    // Measures the part from its start each time instead of adding up single
                    // characters, so kerning inside it counts.
                    const float wider =
                        ReferenceWidth(bytes.substr(start, next - start), pieceStyle) * scale;
                    // At least one character per line, or nothing would ever be placed.
                    if (x + wider > maxWidth + 0.001f && (characters > 0 || x > 0)) {
                        break;
                    }
                    cut = next;
                    partWidth = wider;
                    ++characters;
                }
                // Happens only when x > 0. The retry at x = 0 accepts a character whatever its
                // width, so the loop ends.
                if (characters == 0) {
                    width = x;
                    endLine(startCharacter);
                    x = 0;
                    continue;
                }
                line.push_back({static_cast<uint32_t>(k), x, partWidth,
                                q.byteOffset + static_cast<uint32_t>(start),
                                static_cast<uint32_t>(cut - start)});
                x += partWidth;
                start = cut;
                startCharacter += characters;
                // The last part leaves its line open for the text that follows. Seven characters
                // of 30 in a width of 100 split into 3, 3 and 1, and the next word continues at 30
                // plus its space.
                if (start < bytes.size()) {
                    width = x;
                    endLine(startCharacter);
                    x = 0;
                }
            }
        }
        // Markup alone takes no room, so the spaces before it stay trailing ones.
        if (wordWidth > 0) {
            width = x;
            pendingSpace = 0;
            hasWord = true;
        }
        i = end;
    }
    // The last line is closed even if nothing is on it, so empty text is one line high and a final
    // break adds an empty line.
    endLine(r->parsed.characterCount);
    r->measurement.height = static_cast<float>(r->measurement.lines.size()) * r->lineHeight;
    return r;
}

}  // namespace folio::Platform

#pragma once
// Text measurement and line breaking on SDL_ttf, shared by the labels' layout and the renderer:
// both ask for the same TextLayoutResult, and results are cached by text, size and width, so a
// label that does not change is laid out once. Widths are measured once at REFERENCE_SIZE and
// scaled linearly (light hinting keeps advances nearly linear), which makes the layout the same
// at every screen scale; the renderer draws each piece where the layout put it.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/text_layout.h"
#include "platform/sdl/rich_text.h"

namespace folio::Platform {

// The icons that <sprite=N> draws: cells of one picture, numbered from 0.
class SymbolSheet {
public:
    // Takes the surface; cells are read left to right, top to bottom.
    static std::shared_ptr<const SymbolSheet> Grid(SDL_Surface* surface, int columns, int rows);
    // Takes the surface; the cells as given (those outside the surface are clipped to it).
    static std::shared_ptr<const SymbolSheet> Cells(SDL_Surface* surface, std::vector<SDL_Rect> cells);
    // Reads a PNG; null with `error` set when it cannot be read.
    static std::shared_ptr<const SymbolSheet> Load(const std::string& path, std::vector<SDL_Rect> cells,
                                                   std::string* error = nullptr);
    ~SymbolSheet();
    SymbolSheet(const SymbolSheet&) = delete;
    SymbolSheet& operator=(const SymbolSheet&) = delete;

    SDL_Surface* surface() const { return surface_; }
    size_t count() const { return cells_.size(); }
    const SDL_Rect* Cell(int index) const;
    // Width over height of the icon (1 for an unknown one).
    float Aspect(int index) const;

private:
    SymbolSheet() = default;
    SDL_Surface* surface_ = nullptr;
    std::vector<SDL_Rect> cells_;
};

struct PlacedPiece {
    uint32_t piece = 0;  // index into parsed.pieces
    float x = 0;         // from the line's left edge, layout units
    float width = 0;
    // The bytes of the piece on this line: all of them, or a part of a word too long for a line.
    uint32_t byteOffset = 0;
    uint32_t byteLength = 0;
};

struct TextLayoutResult {
    std::string text;
    ParsedText parsed;
    Engine::TextMeasurement measurement;
    std::vector<std::vector<PlacedPiece>> placed;  // per line
    float fontSize = 0;
    float lineHeight = 0;
};

class TtfTextLayout final : public Engine::ITextLayout {
public:
    static constexpr int REFERENCE_SIZE = 64;

    // FOLIO_FONT when set, else Open Sans (fonts-open-sans), else DejaVu Sans (fonts-dejavu-core).
    static std::string DefaultFontPath();

    explicit TtfTextLayout(std::string fontPath = DefaultFontPath());
    ~TtfTextLayout() override;
    TtfTextLayout(const TtfTextLayout&) = delete;
    TtfTextLayout& operator=(const TtfTextLayout&) = delete;

    // False when the font could not be read (every text then measures as empty).
    bool ok() const { return !faces_[0].empty(); }
    const std::string& error() const { return error_; }

    void SetSymbols(std::shared_ptr<const SymbolSheet> symbols);
    const SymbolSheet* symbols() const { return symbols_.get(); }

    Engine::TextMeasurement Measure(std::string_view text, const Engine::TextStyle& style,
                                    float maxWidth) const override;
    std::shared_ptr<const TextLayoutResult> Layout(std::string_view text,
                                                   const Engine::TextStyle& style,
                                                   float maxWidth) const;

    // A font at a pixel size for drawing; null when the font is missing.
    TTF_Font* Font(float pixelSize, const RichStyle& style) const;
    // How many layouts were computed rather than found in the cache.
    uint64_t layoutsComputed() const { return computed_; }

private:
    struct Key {
        std::string text;
        float fontSize;
        float maxWidth;
        bool rich;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };

    std::shared_ptr<const TextLayoutResult> Compute(std::string_view text,
                                                    const Engine::TextStyle& style,
                                                    float maxWidth) const;
    // Width at REFERENCE_SIZE of the piece's characters.
    float ReferenceWidth(std::string_view text, const RichStyle& style) const;
    float PieceWidth(const TextLayoutResult& r, const Piece& p) const;

    // Regular, bold, italic, bold italic; a missing face falls back to a synthesized style.
    std::vector<uint8_t> faces_[4];
    std::string error_;
    std::shared_ptr<const SymbolSheet> symbols_;
    float referenceLineSkip_ = 0;
    mutable std::unordered_map<int, TTF_Font*> fonts_;
    mutable std::unordered_map<std::string, float> widths_;
    mutable std::unordered_map<Key, std::shared_ptr<const TextLayoutResult>, KeyHash> layouts_;
    mutable uint64_t computed_ = 0;
};

}  // namespace folio::Platform

#pragma once
// Drawing straight into the pixels of a 32-bit surface, for the software renderer's effects.
// SDL's software renderer fills a blended triangle by making a surface of its bounding box,
// working out every pixel's colour there with divisions and blending that surface over the
// target; a thin slanted streak or a soft glow costs it many times the pixels it covers. Here
// a band (a straight piece of line with a width that may change along it) is filled row by
// row over just the pixels whose centres lie inside it, blended as SDL blends ("over", with
// the source's alpha).

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace folio::Platform::Raster {

// The pixels drawn into, and the rectangle of them that may change.
struct Target {
    uint32_t* pixels = nullptr;
    int pitch = 0;  // pixels from one row to the next
    SDL_Rect clip{};
    uint32_t rShift = 16, gShift = 8, bShift = 0;
    uint32_t alphaBits = 0;  // the target's alpha channel (written as "over"), or 0

    // A view of `surface` (32 bits a pixel, 8 bits a channel, its pixels at hand) clipped to
    // `clip`; false when the surface cannot be drawn into this way.
    static bool Of(SDL_Surface* surface, const SDL_Rect& clip, Target& out);
    // The colour as a pixel of the target, opaque where it has an alpha channel.
    uint32_t Pixel(SDL_Color c) const;
};

// From `from` to `to` in pixels, `halfFrom` and `halfTo` pixels on each side of the line there.
struct Band {
    SDL_FPoint from{};
    SDL_FPoint to{};
    float halfFrom = 0;
    float halfTo = 0;
};

// How a band's alpha is spread over it.
enum class Shade {
    Solid,    // the colour's alpha everywhere
    Fading,   // the colour's alpha at `from`, falling evenly to nothing at `to`
    Soft,     // the colour's alpha on the line, falling softly to nothing at both sides
};

// The soft fall-off across a band: 1 on the line, 0 at its sides (`across` in -1 .. 1).
float SoftProfile(float across);

// Bands gathered, then filled down the target a row at a time, each row's bands in the order
// they were added: the same pixels as filling one band after another. A band on its own jumps
// a whole row of the target (mostly onto another memory page) at every step down, so many thin
// ones wait on memory far longer than they take to blend; row by row the target is walked once.
class Bands {
public:
    void Clear() { bands_.clear(); }
    bool empty() const { return bands_.empty(); }
    void Add(const Band& band, SDL_Color color, Shade shade);
    void Fill(const Target& target);

private:
    struct Edge {
        float top, bottom, x, slope;  // x along y from the top end
    };
    struct Prepared {
        Edge edges[4];
        int edgeCount = 0;
        float top = 0, bottom = 0;
        SDL_FPoint from{}, along{}, side{};
        float length = 0, halfFrom = 0, widening = 0;
        SDL_Color color{};
        uint32_t pixel = 0;  // the colour as a pixel of the target
        Shade shade = Shade::Solid;
        int firstRow = 0, lastRow = -1;
        int spanFrom = 0, spanTo = -1;  // in the last row filled
    };
    // Fills the band's pixels in row `y`; its span there is left in `from` .. `to` (`to` < `from`: none).
    static void FillRow(const Target& target, const Prepared& band, int y, int& from, int& to);

    std::vector<Prepared> bands_;
    std::vector<int> order_;
    std::vector<int> active_;
};
// Blends one colour over a rectangle of the target.
void BlendRect(const Target& target, const SDL_Rect& rect, SDL_Color color);
// Blends a picture (`at.w` x `at.h` pixels in the target's layout, `pitch` pixels from one row
// to the next) over the target at `at`, with its own alpha (`withAlpha`, else it is opaque)
// times `alpha`.
void BlendPicture(const Target& target, const SDL_Rect& at, const uint32_t* picture, int pitch, bool withAlpha,
                  uint8_t alpha);

}  // namespace folio::Platform::Raster

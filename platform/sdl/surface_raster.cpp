/*
 * Blends bands, rectangles and pictures into a Target, the clipped view that Target::Of makes of a
 * surface once its pixel layout is checked. Bands::Add prepares the geometry that does not depend
 * on the target; Bands::Fill then picks each band's rows, walks down them and has FillRow find and
 * blend the spans, and ends by emptying the list. Solid bands and rectangles share BlendSpan,
 * while shaded bands call Over pixel by pixel. The SSE2 loops round exactly as the plain loops
 * after them, so a pixel's result does not depend on which loop reached it.
 */
#include "platform/sdl/surface_raster.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace folio::Platform::Raster {

namespace {

// Rounding up and down without a call into the maths library (values well inside int's range).
inline int Ceil(float v) {
    // The cast cuts towards zero, so a step up is needed only above the cut value: 2.25 gives 2 +
    // 1 = 3, while -2.25 gives -2 and stays. Values outside int would make the cast undefined;
    // FillRow limits them first.
    const int i = static_cast<int>(v);
    return i + (v > static_cast<float>(i) ? 1 : 0);
}
inline int Floor(float v) {
    const int i = static_cast<int>(v);
    return i - (v < static_cast<float>(i) ? 1 : 0);
}

// How far down the pixels are asked for ahead, and the pixels of one cache line.
constexpr int PREFETCH_ROWS = 8;
constexpr int PIXELS_PER_LINE = 16;

// `s` over `d` with alpha `a` (0 .. 255), every byte alike: (s a + d (255 - a)) / 255, rounded.
// Two bytes of a pixel are worked at a time, each in its own 16 bits.
inline uint32_t Over(uint32_t d, uint32_t s, uint32_t a) {
    const uint32_t ia = 255 - a;
    uint32_t low = (s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * ia + 0x00800080u;
    uint32_t high = ((s >> 8) & 0x00FF00FFu) * a + ((d >> 8) & 0x00FF00FFu) * ia + 0x00800080u;
    // With t = s a + d (255 - a) + 128, (t + (t >> 8)) >> 8 is the rounded quotient by 255 without
    // a division. For s 200, d 100, a 128, t is 25600 + 12700 + 128 = 38428; adding 150 gives
    // 38578, and the shift gives 150. The largest sum is 65153 + 254 = 65407, so nothing carries
    // into the neighbouring 16 bits.
    low = ((low + ((low >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    // These two bytes belong in the upper half of their 16 bits, where the quotient already
    // stands, so it is masked and not shifted.
    high = (high + ((high >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return low | high;
}

// An alpha channel is blended like the colours. Target::Pixel fills it with ones, so an opaque
// target stays opaque: (255 a + 255 (255 - a)) / 255 is 255.
void BlendSpan(uint32_t* row, int count, uint32_t s, uint32_t a) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i source = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(s)), zero);
    // The source's share with the rounding in it, the same for every pixel.
    const __m128i part = _mm_add_epi16(_mm_mullo_epi16(source, _mm_set1_epi16(static_cast<short>(a))),
                                       _mm_set1_epi16(128));
    const __m128i rest = _mm_set1_epi16(static_cast<short>(255 - a));
    for (; x + 4 <= count; x += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        // The low 16 bits hold each whole product, as 255 * 255 = 65025 fits unsigned. The shifts
        // below must be the logical ones, or sums above 32767 would count as negative.
        __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), rest), part);
        __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), rest), part);
        low = _mm_srli_epi16(_mm_add_epi16(low, _mm_srli_epi16(low, 8)), 8);
        high = _mm_srli_epi16(_mm_add_epi16(high, _mm_srli_epi16(high, 8)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(low, high));
    }
#endif
    // The last one to three pixels, or the whole span without SSE2.
    for (; x < count; ++x) {
        row[x] = Over(row[x], s, a);
    }
}

// A picture's row over the target's: each pixel with its own alpha (`withAlpha`) times `m`.
void BlendPictureRow(uint32_t* row, const uint32_t* picture, int count, bool withAlpha, uint32_t m) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(128);
    const __m128i full = _mm_set1_epi16(255);
    const __m128i fade = _mm_set1_epi16(static_cast<short>(m));
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    auto divide = [](__m128i v) { return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8); };
    auto blend = [&](__m128i s, __m128i d, __m128i a) {
        const __m128i sum =
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(full, a))), round);
        return divide(sum);
    };
    for (; x + 4 <= count; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture + x));
        if (withAlpha) {
            const __m128i alphas = _mm_and_si128(s, alphaBits);
            // A matching pixel compares to all ones and the mask has one bit for each byte, so
            // 0xFFFF means all four match. Skipping them changes nothing: at alpha 0 the blend
            // returns the target's own value.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero)) == 0xFFFF) {
                continue;  // four clear pixels
            }
            // Copying is right only without a fade; with `m` below 255 an opaque pixel still lets
            // the target through.
            if (m == 255 && _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, alphaBits)) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), s);
                continue;  // four opaque ones
            }
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i sLow = _mm_unpacklo_epi8(s, zero);
        const __m128i sHigh = _mm_unpackhi_epi8(s, zero);
        __m128i aLow = fade;
        __m128i aHigh = fade;
        if (withAlpha) {
            // Each pixel's alpha (its fourth channel) across its four channels, times the fade.
            aLow = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sLow, 0xFF), 0xFF);
            // 0xFF picks the fourth 16-bit value for all four places; one shuffle serves the lower
            // pixel, the other the upper.
            aHigh = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sHigh, 0xFF), 0xFF);
            if (m != 255) {
                aLow = divide(_mm_add_epi16(_mm_mullo_epi16(aLow, fade), round));
                aHigh = divide(_mm_add_epi16(_mm_mullo_epi16(aHigh, fade), round));
            }
        }
        const __m128i low = blend(sLow, _mm_unpacklo_epi8(d, zero), aLow);
        const __m128i high = blend(sHigh, _mm_unpackhi_epi8(d, zero), aHigh);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(low, high));
    }
#endif
    for (; x < count; ++x) {
        uint32_t a = m;
        if (withAlpha) {
            // The picture's alpha sits in the top byte. Alpha 128 with `m` 128 gives 16384 + 128 =
            // 16512; adding 64 gives 16576, and the shift gives 64. The vector loop rounds this
            // product in the same way.
            const uint32_t t = (picture[x] >> 24) * m + 128;
            a = (t + (t >> 8)) >> 8;
        }
        row[x] = Over(row[x], picture[x], a);
    }
}

}  // namespace

bool Target::Of(SDL_Surface* surface, const SDL_Rect& clip, Target& out) {
    // A surface that must be locked has pixels that are valid only during the lock, and a Target
    // keeps the pointer without one. `out` is left untouched on every false return.
    if (surface == nullptr || surface->pixels == nullptr || SDL_MUSTLOCK(surface)) {
        return false;
    }
    const SDL_PixelFormat& f = *surface->format;
    // A loss of 0 means the channel keeps all 8 bits. The pitch must divide by 4 because rows are
    // stepped in whole pixels, not bytes.
    if (f.BytesPerPixel != 4 || f.Rloss != 0 || f.Gloss != 0 || f.Bloss != 0 || (f.Amask != 0 && f.Aloss != 0) ||
        surface->pitch % 4 != 0) {
        return false;
    }
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    SDL_Rect inside{};
    if (SDL_IntersectRect(&whole, &clip, &inside) == SDL_FALSE) {
        // No overlap still counts as success: with an empty clip the drawing functions return
        // without touching a pixel.
        inside = SDL_Rect{0, 0, 0, 0};
    }
    out.pixels = static_cast<uint32_t*>(surface->pixels);
    out.pitch = surface->pitch / 4;
    out.clip = inside;
    out.rShift = f.Rshift;
    out.gShift = f.Gshift;
    out.bShift = f.Bshift;
    out.alphaBits = f.Amask;
    return true;
}

uint32_t Target::Pixel(SDL_Color c) const {
    // `c.a` is left out on purpose of the pixel; the callers pass it to the blend as the amount.
    return (static_cast<uint32_t>(c.r) << rShift) | (static_cast<uint32_t>(c.g) << gShift) |
           (static_cast<uint32_t>(c.b) << bShift) | alphaBits;
}

float SoftProfile(float across) {
    // Past the sides the square would climb again, so the distance is held at 1, where the result
    // is 0.
    const float r2 = std::min(1.0f, across * across);
    return (1 - r2) * (1 - r2);
}

void Bands::Add(const Band& band, SDL_Color color, Shade shade) {
    if (color.a == 0) {
        return;
    }
    const float dx = band.to.x - band.from.x;
    const float dy = band.to.y - band.from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Written as a negated test so that a NaN length is dropped too. A band this short has no
    // usable direction to divide out.
    if (!(length > 1e-4f) || !std::isfinite(length) || !std::isfinite(band.halfFrom) ||
        !std::isfinite(band.halfTo)) {
        return;
    }
    Prepared& p = bands_.emplace_back();
    p.from = band.from;
    p.along = SDL_FPoint{dx / length, dy / length};
    p.side = SDL_FPoint{-p.along.y, p.along.x};
    p.length = length;
    p.halfFrom = band.halfFrom;
    p.widening = band.halfTo - band.halfFrom;
    p.color = color;
    p.shade = shade;
    const SDL_FPoint& s = p.side;
    // The corners go round the outline, so each one and the next make an edge, the last closing
    // back to the first.
    const SDL_FPoint corners[4] = {
        {band.from.x + s.x * band.halfFrom, band.from.y + s.y * band.halfFrom},
        {band.to.x + s.x * band.halfTo, band.to.y + s.y * band.halfTo},
        {band.to.x - s.x * band.halfTo, band.to.y - s.y * band.halfTo},
        {band.from.x - s.x * band.halfFrom, band.from.y - s.y * band.halfFrom},
    };
    p.top = p.bottom = corners[0].y;
    for (int e = 0; e < 4; ++e) {
        const SDL_FPoint& a = corners[e];
        const SDL_FPoint& b = corners[(e + 1) % 4];
        p.top = std::min(p.top, a.y);
        p.bottom = std::max(p.bottom, a.y);
        // Level edges add nothing: the edges on either side meet the row at their ends.
        if (a.y != b.y) {
            const SDL_FPoint& upper = a.y < b.y ? a : b;
            const SDL_FPoint& lower = a.y < b.y ? b : a;
            // Stored from the upper end, with the slope as x per row, so that FillRow needs one
            // multiplication for a crossing.
            p.edges[p.edgeCount++] = Edge{upper.y, lower.y, upper.x, (lower.x - upper.x) / (lower.y - upper.y)};
        }
    }
}

void Bands::Fill(const Target& target) {
    if (target.clip.w <= 0 || target.clip.h <= 0) {
        bands_.clear();
        return;
    }
    order_.clear();
    // Starting with `first` below `last` in reverse order means the row loop does not run when no
    // band is visible.
    int first = target.clip.y + target.clip.h;
    int last = target.clip.y - 1;
    for (size_t i = 0; i < bands_.size(); ++i) {
        Prepared& p = bands_[i];
        // Rows whose pixel centres lie between the band's top and bottom.
        p.firstRow = std::max(target.clip.y, static_cast<int>(std::ceil(p.top - 0.5f)));
        // A level band on y = 0 with half width 2 spans -2 to 2: ceil(-2.5) = -2 and floor(1.5) =
        // 1, four rows before the clip is applied.
        p.lastRow = std::min(target.clip.y + target.clip.h - 1, static_cast<int>(std::floor(p.bottom - 0.5f)));
        p.pixel = target.Pixel(p.color);
        if (p.firstRow <= p.lastRow) {
            order_.push_back(static_cast<int>(i));
            first = std::min(first, p.firstRow);
            last = std::max(last, p.lastRow);
        }
    }
    std::stable_sort(order_.begin(), order_.end(),
                     [this](int a, int b) { return bands_[a].firstRow < bands_[b].firstRow; });
    active_.clear();
    size_t next = 0;
    for (int y = first; y <= last; ++y) {
        bool joined = false;
        // Rows start at the smallest firstRow and rise by one, so comparing for equality misses no
        // band.
        for (; next < order_.size() && bands_[order_[next]].firstRow == y; ++next) {
            active_.push_back(order_[next]);
            joined = true;
        }
        if (joined) {
            // Indices follow the order of adding, and blending depends on order. If band 0 starts
            // at row 9 and band 1 at row 3, band 0 joins last but must be drawn first from row 9
            // on.
            std::sort(active_.begin(), active_.end());
        }
        // The target is usually not in the cache (SDL writes whole pictures past it): the
        // pixels a few rows down, where each band will be then, are asked for ahead.
        const int ahead = y + PREFETCH_ROWS;
        for (int i : active_) {
            Prepared& band = bands_[i];
            FillRow(target, band, y, band.spanFrom, band.spanTo);
            if (ahead <= band.lastRow) {
                const uint32_t* row = target.pixels + static_cast<ptrdiff_t>(ahead) * target.pitch;
                for (int x = band.spanFrom; x <= band.spanTo + PIXELS_PER_LINE; x += PIXELS_PER_LINE) {
                    // The current span serves as the guess, with one more line for its end. The
                    // clamp keeps the address inside the clipped row.
                    __builtin_prefetch(row + std::clamp(x, target.clip.x, target.clip.x + target.clip.w - 1), 1);
                }
            }
        }
        // Erasing keeps the rest in order, so a new sort is needed only when a band joins.
        std::erase_if(active_, [&](int i) { return bands_[i].lastRow == y; });
    }
    bands_.clear();
}

void Bands::FillRow(const Target& target, const Prepared& band, int y, int& from, int& to) {
    const float cy = static_cast<float>(y) + 0.5f;
    float left = 1e30f;
    float right = -1e30f;
    for (int e = 0; e < band.edgeCount; ++e) {
        const Edge& edge = band.edges[e];
        // Both ends count, so a corner exactly on the centre line may be met twice; taking the
        // minimum and maximum makes that harmless.
        if (edge.top <= cy && cy <= edge.bottom) {
            const float x = edge.x + (cy - edge.top) * edge.slope;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    if (!(left <= right)) {
        from = 0;
        to = -1;
        return;
    }
    // A pixel belongs when its centre lies in the span: left 2.25 and right 6 give Ceil(1.75) = 2
    // and Floor(5.5) = 5. The 1e6 limits keep the casts within int.
    const int x0 = std::max(target.clip.x, Ceil(std::max(left - 0.5f, -1e6f)));
    const int x1 = std::min(target.clip.x + target.clip.w - 1, Floor(std::min(right - 0.5f, 1e6f)));
    from = x0;
    to = x1;
    if (x1 < x0) {
        return;
    }
    uint32_t* row = target.pixels + static_cast<ptrdiff_t>(y) * target.pitch;
    const uint32_t source = band.pixel;
    if (band.shade == Shade::Solid) {
        BlendSpan(row + x0, x1 - x0 + 1, source, band.color.a);
        return;
    }
    // The share of the way along and the distance across, stepped from pixel to pixel.
    const float px = static_cast<float>(x0) + 0.5f - band.from.x;
    const float py = cy - band.from.y;
    float share = (px * band.along.x + py * band.along.y) / band.length;
    float across = px * band.side.x + py * band.side.y;
    // A step of one pixel to the right adds the x part of each direction, so no projection is
    // repeated inside the loop.
    const float shareStep = band.along.x / band.length;
    const float alpha = band.color.a;
    for (int x = x0; x <= x1; ++x, share += shareStep, across += band.side.x) {
        // Rounding in the repeated steps can carry the share slightly past an end; the clamp keeps
        // 1 - at from going below 0.
        const float at = std::clamp(share, 0.0f, 1.0f);
        float a = alpha;
        if (band.shade == Shade::Fading) {
            a *= 1 - at;
        } else {
            // With halfFrom 2, widening 4 and at 0.5, half is 4; a pixel 2 away from the line is
            // at 0.5 and keeps 0.5625 of the alpha. The test avoids dividing by zero where a band
            // narrows to a point.
            const float half = band.halfFrom + band.widening * at;
            a *= half > 1e-4f ? SoftProfile(across / half) : 0.0f;
        }
        const auto level = static_cast<uint32_t>(a + 0.5f);
        if (level != 0) {
            row[x] = Over(row[x], source, level);
        }
    }
}

void BlendRect(const Target& target, const SDL_Rect& rect, SDL_Color color) {
    SDL_Rect inside{};
    if (color.a == 0 || SDL_IntersectRect(&rect, &target.clip, &inside) == SDL_FALSE) {
        return;
    }
    const uint32_t source = target.Pixel(color);
    for (int y = inside.y; y < inside.y + inside.h; ++y) {
        BlendSpan(target.pixels + static_cast<ptrdiff_t>(y) * target.pitch + inside.x, inside.w, source, color.a);
    }
}

void BlendPicture(const Target& target, const SDL_Rect& at, const uint32_t* picture, int pitch, bool withAlpha,
                  uint8_t alpha) {
    SDL_Rect inside{};
    if (alpha == 0 || SDL_IntersectRect(&at, &target.clip, &inside) == SDL_FALSE) {
        return;
    }
    for (int y = inside.y; y < inside.y + inside.h; ++y) {
        // Skips what the clip cut off: with at.x = -3 and a clip starting at 0, reading starts 3
        // pixels into the picture's row.
        const uint32_t* from = picture + static_cast<ptrdiff_t>(y - at.y) * pitch + (inside.x - at.x);
        uint32_t* row = target.pixels + static_cast<ptrdiff_t>(y) * target.pitch + inside.x;
        BlendPictureRow(row, from, inside.w, withAlpha, alpha);
    }
}

}  // namespace folio::Platform::Raster

// Bands and rectangles blended straight into a surface's pixels: the blend is "over" with the
// source's alpha, rounded, for every kind of 32-bit surface and every span length; a band
// covers the pixels whose centres lie in it and shades them as asked; filling many at once row
// by row gives exactly what filling them one after another gives; nothing is drawn outside the
// clip.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/sdl/surface_raster.h"

namespace folio::testing {
namespace {

using Platform::Raster::Band;
using Platform::Raster::Bands;
using Platform::Raster::Shade;
using Platform::Raster::Target;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

SurfacePtr Make(int w, int h, uint32_t format, uint32_t fill) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
    SDL_FillRect(s.get(), nullptr, fill);
    return s;
}

uint32_t& PixelAt(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x];
}

Target Whole(SDL_Surface* s) {
    Target t;
    EXPECT_TRUE(Target::Of(s, SDL_Rect{0, 0, s->w, s->h}, t));
    return t;
}

int Over(int source, int under, int alpha) {
    return static_cast<int>(std::lround((source * alpha + under * (255 - alpha)) / 255.0));
}

// The alpha a band left over black, read back from the green channel of a white band.
int AlphaAt(SDL_Surface* s, int x, int y) {
    return static_cast<int>((PixelAt(s, x, y) >> 8) & 0xff);
}

TEST(SurfaceRaster, RectanglesBlendOverWithTheColoursAlphaOnEveryKindOfSurface) {
    struct Case {
        uint32_t format;
        uint32_t under;
        SDL_Color color;
    };
    const Case cases[] = {
        {SDL_PIXELFORMAT_RGB888, 0x00102030, {200, 100, 50, 128}},
        {SDL_PIXELFORMAT_RGB888, 0x00FFFFFF, {0, 0, 0, 102}},
        {SDL_PIXELFORMAT_ARGB8888, 0x80406080, {255, 255, 255, 1}},
        {SDL_PIXELFORMAT_ABGR8888, 0x00000000, {10, 250, 90, 254}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetPixelFormatName(c.format));
        // 37 pixels across: whole groups of four and a remainder.
        SurfacePtr s = Make(37, 3, c.format, c.under);
        Platform::Raster::BlendRect(Whole(s.get()), SDL_Rect{0, 1, 37, 1}, c.color);
        uint8_t r0, g0, b0, a0;
        SDL_GetRGBA(c.under, s->format, &r0, &g0, &b0, &a0);
        for (int x = 0; x < 37; ++x) {
            uint8_t r, g, b, a;
            SDL_GetRGBA(PixelAt(s.get(), x, 1), s->format, &r, &g, &b, &a);
            EXPECT_EQ(r, Over(c.color.r, r0, c.color.a)) << x;
            EXPECT_EQ(g, Over(c.color.g, g0, c.color.a)) << x;
            EXPECT_EQ(b, Over(c.color.b, b0, c.color.a)) << x;
            if (s->format->Amask != 0) {
                EXPECT_EQ(a, Over(255, a0, c.color.a)) << x;
            }
            EXPECT_EQ(PixelAt(s.get(), x, 0), c.under);
            EXPECT_EQ(PixelAt(s.get(), x, 2), c.under);
        }
    }
}

// A picture over the target with its own alpha times a fade, or opaque with the fade alone:
// every pixel as the blend formula gives it, clear runs and opaque runs included, and only
// inside the clip.
TEST(SurfaceRaster, PicturesBlendWithTheirOwnAlphaTimesTheFade) {
    constexpr int W = 23;
    std::vector<uint32_t> picture(W * 2);
    for (int i = 0; i < W * 2; ++i) {
        // Runs of clear and opaque pixels (whole groups of four) and varied ones.
        const uint32_t a = i < 8 ? 0 : i < 16 ? 255 : static_cast<uint32_t>(i * 37 % 256);
        picture[i] = (a << 24) | static_cast<uint32_t>((i * 11 % 256) << 16 | (i * 53 % 256) << 8 | (i * 97 % 256));
    }
    for (const bool withAlpha : {true, false}) {
        for (const int fade : {255, 128, 7}) {
            SCOPED_TRACE(::testing::Message() << "alpha " << withAlpha << " fade " << fade);
            SurfacePtr s = Make(30, 4, SDL_PIXELFORMAT_RGB888, 0x00336699);
            Target t;
            ASSERT_TRUE(Target::Of(s.get(), SDL_Rect{0, 0, 30, 3}, t));
            // Two rows at (4, 1): the second falls partly outside the clip (rows 0 .. 2).
            Platform::Raster::BlendPicture(t, SDL_Rect{4, 1, W, 2}, picture.data(), W, withAlpha,
                                           static_cast<uint8_t>(fade));
            for (int x = 0; x < 30; ++x) {
                EXPECT_EQ(PixelAt(s.get(), x, 0) & 0xFFFFFF, 0x336699u);
                EXPECT_EQ(PixelAt(s.get(), x, 3) & 0xFFFFFF, 0x336699u) << "outside the clip";
            }
            for (int x = 0; x < W; ++x) {
                const uint32_t p = picture[x];
                const int own = withAlpha ? static_cast<int>(p >> 24) : 255;
                const int a = static_cast<int>(std::lround(own * fade / 255.0));
                const uint32_t got = PixelAt(s.get(), x + 4, 1);
                for (const int shift : {16, 8, 0}) {
                    const int under = (0x336699 >> shift) & 0xff;
                    EXPECT_NEAR(static_cast<int>((got >> shift) & 0xff), Over((p >> shift) & 0xff, under, a), 1)
                        << "pixel " << x << " channel " << shift;
                }
            }
        }
    }
}

TEST(SurfaceRaster, OnlyWholeChannelThirtyTwoBitSurfacesAreTakenAndTheClipHolds) {
    SurfacePtr narrow(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 16, SDL_PIXELFORMAT_RGB565));
    Target t;
    EXPECT_FALSE(Target::Of(narrow.get(), SDL_Rect{0, 0, 8, 8}, t));
    EXPECT_FALSE(Target::Of(nullptr, SDL_Rect{0, 0, 8, 8}, t));

    SurfacePtr s = Make(40, 40, SDL_PIXELFORMAT_RGB888, 0);
    ASSERT_TRUE(Target::Of(s.get(), SDL_Rect{10, 10, 20, 20}, t));
    Platform::Raster::BlendRect(t, SDL_Rect{-5, -5, 100, 100}, SDL_Color{255, 255, 255, 255});
    Bands bands;
    bands.Add(Band{{0, 0}, {40, 40}, 4, 4}, SDL_Color{255, 0, 0, 255}, Shade::Soft);
    bands.Fill(t);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 10 && x < 30 && y >= 10 && y < 30;
            if (!inside) {
                ASSERT_EQ(PixelAt(s.get(), x, y) & 0xFFFFFF, 0u) << x << ", " << y;
            }
        }
    }
    EXPECT_NE(PixelAt(s.get(), 20, 20) & 0xFFFFFF, 0u);
}

TEST(SurfaceRaster, ASolidBandCoversThePixelsWhoseCentresLieInIt) {
    SurfacePtr s = Make(64, 40, SDL_PIXELFORMAT_RGB888, 0);
    Bands bands;
    // Level, from x 10 to 50 at y 20, three pixels on each side: rows 17 .. 22, columns 10 .. 49.
    bands.Add(Band{{10, 20}, {50, 20}, 3, 3}, SDL_Color{255, 255, 255, 255}, Shade::Solid);
    bands.Fill(Whole(s.get()));
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool inside = x >= 10 && x <= 49 && y >= 17 && y <= 22;
            ASSERT_EQ(PixelAt(s.get(), x, y) & 0xFFFFFF, inside ? 0xFFFFFFu : 0u) << x << ", " << y;
        }
    }
}

TEST(SurfaceRaster, AFadingBandFallsAlongItAndASoftOneAcrossIt) {
    SurfacePtr s = Make(120, 120, SDL_PIXELFORMAT_RGB888, 0);
    Bands bands;
    // Fading down a column from y 10 (full) to y 110 (nothing).
    bands.Add(Band{{20.5f, 10}, {20.5f, 110}, 2, 2}, SDL_Color{255, 255, 255, 200}, Shade::Fading);
    // Soft across a row at y 60.5, ten pixels on each side.
    bands.Add(Band{{50, 60.5f}, {110, 60.5f}, 10, 10}, SDL_Color{255, 255, 255, 240}, Shade::Soft);
    bands.Fill(Whole(s.get()));

    EXPECT_NEAR(AlphaAt(s.get(), 20, 10), 199, 2);
    int last = 256;
    for (int y = 10; y < 110; y += 5) {
        const int a = AlphaAt(s.get(), 20, y);
        EXPECT_LT(a, last) << y;
        EXPECT_NEAR(a, 200 * (1 - (y + 0.5 - 10) / 100.0), 2) << y;
        last = a;
    }
    EXPECT_LE(AlphaAt(s.get(), 20, 109), 3);

    EXPECT_NEAR(AlphaAt(s.get(), 80, 60), 240, 2);
    for (int d = 1; d <= 9; ++d) {
        const double across = d / 10.0;
        const double expected = 240 * (1 - across * across) * (1 - across * across);
        EXPECT_NEAR(AlphaAt(s.get(), 80, 60 + d), expected, 2) << d;
        EXPECT_EQ(AlphaAt(s.get(), 80, 60 + d), AlphaAt(s.get(), 80, 60 - d)) << d;
    }
    EXPECT_EQ(AlphaAt(s.get(), 80, 60 + 11), 0);
    EXPECT_EQ(AlphaAt(s.get(), 80, 60 - 11), 0);
}

// Many slanted, overlapping bands of different colours and shades: one batch row by row gives
// the pixels that one band after another gives.
TEST(SurfaceRaster, ABatchFillsTheSamePixelsAsOneBandAfterAnother) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(-20, 220);
    std::uniform_real_distribution<float> half(0.3f, 12);
    std::uniform_int_distribution<int> byte(0, 255);
    SurfacePtr together = Make(200, 200, SDL_PIXELFORMAT_ARGB8888, 0xFF204060);
    SurfacePtr apart = Make(200, 200, SDL_PIXELFORMAT_ARGB8888, 0xFF204060);
    Bands batch;
    Bands single;
    for (int i = 0; i < 300; ++i) {
        const Band band{{at(random), at(random)}, {at(random), at(random)}, half(random), half(random)};
        const SDL_Color color{static_cast<uint8_t>(byte(random)), static_cast<uint8_t>(byte(random)),
                              static_cast<uint8_t>(byte(random)), static_cast<uint8_t>(byte(random))};
        const Shade shade = static_cast<Shade>(i % 3);
        batch.Add(band, color, shade);
        single.Add(band, color, shade);
        single.Fill(Whole(apart.get()));
    }
    batch.Fill(Whole(together.get()));
    EXPECT_TRUE(batch.empty());
    int differing = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            differing += PixelAt(together.get(), x, y) != PixelAt(apart.get(), x, y);
        }
    }
    EXPECT_EQ(differing, 0);
    // They did draw: most of the square has changed.
    int changed = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            changed += PixelAt(together.get(), x, y) != 0xFF204060u;
        }
    }
    EXPECT_GT(changed, 200 * 200 / 2);
}

TEST(SurfaceRaster, EmptyClearAndDegenerateBandsDrawNothing) {
    SurfacePtr s = Make(20, 20, SDL_PIXELFORMAT_RGB888, 0);
    Bands bands;
    bands.Add(Band{{5, 5}, {5, 5}, 3, 3}, SDL_Color{255, 255, 255, 255}, Shade::Solid);
    bands.Add(Band{{0, 10}, {20, 10}, 3, 3}, SDL_Color{255, 255, 255, 0}, Shade::Solid);
    bands.Add(Band{{0, 10}, {NAN, 10}, 3, 3}, SDL_Color{255, 255, 255, 255}, Shade::Solid);
    EXPECT_TRUE(bands.empty());
    bands.Fill(Whole(s.get()));
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(PixelAt(s.get(), x, y) & 0xFFFFFF, 0u);
        }
    }
}

}  // namespace
}  // namespace folio::testing

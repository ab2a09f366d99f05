/*
 * Checks how SliceSprite cuts a bordered picture into pieces and lays them over a target
 * rectangle. Picture builds the sprite, SliceSprite returns a fixed store of pieces with a count,
 * and Targets and Sources copy out the used part so whole layouts can be compared as lists. The
 * expected lists run row by row, left to right, so the tests fix the order of the pieces as well
 * as their geometry.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/image.h"

namespace folio::Engine {
namespace {

Sprite Picture(Vec2 size, SpriteBorder border, float pixelsPerUnit) {
    Sprite s;
    s.name = "panel";
    s.size = size;
    s.border = border;
    s.pixelsPerUnit = pixelsPerUnit;
    return s;
}

std::vector<Rect> Targets(const SlicePieces& p) {
    std::vector<Rect> out;
    for (size_t i = 0; i < p.count; ++i) {
        out.push_back(p.pieces[i].target);
    }
    return out;
}

std::vector<Rect> Sources(const SlicePieces& p) {
    std::vector<Rect> out;
    for (size_t i = 0; i < p.count; ++i) {
        out.push_back(p.pieces[i].source);
    }
    return out;
}

TEST(SlicedImageTest, CornersKeepTheirSizeEdgesStretchAlongOneAxisAndTheCentreBothWays) {
    // A 40 x 40 pixel picture with 10, 8, 12, 6 pixel borders at 2 pixels per unit.
    const Sprite s = Picture({40, 40}, {10, 8, 12, 6}, 2);
    // Borders are in pixels and targets in units, so 10, 8, 12, 6 at 2 pixels per unit become 5,
    // 4, 6, 3. The middle column is 200 - 5 - 6 = 189 wide and the middle row 100 - 4 - 3 = 93
    // high.
    const SlicePieces p = SliceSprite(s, Rect{{-100, -50}, {200, 100}}, true);
    ASSERT_EQ(p.count, 9u);
    // Columns at -100, -95, 94, 100; rows at -50, -46, 47, 50.
    const std::vector<Rect> targets{
        {{-100, -50}, {5, 4}},  {{-95, -50}, {189, 4}},  {{94, -50}, {6, 4}},
        {{-100, -46}, {5, 93}}, {{-95, -46}, {189, 93}}, {{94, -46}, {6, 93}},
        {{-100, 47}, {5, 3}},   {{-95, 47}, {189, 3}},   {{94, 47}, {6, 3}},
    };
    EXPECT_EQ(Targets(p), targets);
    const std::vector<Rect> sources{
        {{0, 0}, {10, 8}},   {{10, 0}, {18, 8}},   {{28, 0}, {12, 8}},
        {{0, 8}, {10, 26}},  {{10, 8}, {18, 26}},  {{28, 8}, {12, 26}},
        {{0, 34}, {10, 6}},  {{10, 34}, {18, 6}},  {{28, 34}, {12, 6}},
    };
    EXPECT_EQ(Sources(p), sources);
}

TEST(SlicedImageTest, AHollowFrameLeavesTheCentreOut) {
    const Sprite s = Picture({30, 30}, {10, 10, 10, 10}, 1);
    const SlicePieces p = SliceSprite(s, Rect{{0, 0}, {100, 100}}, false);
    ASSERT_EQ(p.count, 8u);
    for (const Rect& r : Targets(p)) {
        // With 10 pixel borders at 1 pixel per unit, the centre is the one piece that would start
        // at (10, 10).
        EXPECT_FALSE(r.min.x == 10 && r.min.y == 10) << "the centre piece was drawn";
    }
}

TEST(SlicedImageTest, BordersShrinkInProportionInARectangleSmallerThanThem) {
    const Sprite s = Picture({40, 40}, {15, 10, 5, 10}, 1);
    // 10 units wide: the 15 + 5 border shrinks to 7.5 + 2.5, no middle column.
    const SlicePieces p = SliceSprite(s, Rect{{0, 0}, {10, 40}}, true);
    // The height of 40 holds the 10 + 10 border, so the rows stay unshrunk at 10, 20, 10: each
    // axis shrinks by itself. Two columns by three rows make six pieces, and index 2 starts the
    // second row.
    const std::vector<Rect> targets = Targets(p);
    ASSERT_EQ(targets.size(), 6u);
    EXPECT_EQ(targets[0], (Rect{{0, 0}, {7.5f, 10}}));
    EXPECT_EQ(targets[1], (Rect{{7.5f, 0}, {2.5f, 10}}));
    EXPECT_EQ(targets[2], (Rect{{0, 10}, {7.5f, 20}}));
}

TEST(SlicedImageTest, BordersLargerThanThePictureAreClamped) {
    struct Case {
        SpriteBorder given;
        SpriteBorder clamped;
    };
    const Case cases[] = {
        {{-4, 0, 0, 0}, {0, 0, 0, 0}},
        {{30, 0, 30, 0}, {10, 0, 10, 0}},
        {{5, 50, 5, 0}, {5, 20, 5, 0}},
        {{5, 5, 5, 5}, {5, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClampedBorder(Picture({20, 20}, c.given, 1)), c.clamped);
    }
    // The clamped 10 + 10 border uses up the picture's width of 20, and there is no top or bottom
    // border. Only a left and a right piece remain.
    EXPECT_EQ(SliceSprite(Picture({20, 20}, {30, 0, 30, 0}, 1), Rect{{0, 0}, {100, 100}}, true).count, 2u);
}

TEST(SlicedImageTest, EmptyRectanglesAndPicturesGiveNoPieces) {
    // Zero width on either side is enough: first the target rectangle has none, then the picture.
    EXPECT_EQ(SliceSprite(Picture({20, 20}, {5, 5, 5, 5}, 1), Rect{{0, 0}, {0, 10}}, true).count, 0u);
    EXPECT_EQ(SliceSprite(Picture({0, 20}, {5, 5, 5, 5}, 1), Rect{{0, 0}, {10, 10}}, true).count, 0u);
}

TEST(SlicedImageTest, ThePreferredSizeIsThePictureInUnits) {
    Image image;
    image.sprite = std::make_shared<Sprite>(Picture({40, 60}, {}, 2));
    EXPECT_FLOAT_EQ(image.preferredWidth(), 20);
    EXPECT_FLOAT_EQ(image.preferredHeight(), 30);
}

}  // namespace
}  // namespace folio::Engine

// Sliced pictures on the software renderer: corners at their size (transparent corner pixels
// stay transparent), edges and centre stretched, the same frame after frame once the drawn
// size is cached, and at a second size.

#include <SDL.h>

#include "engine/image.h"
#include "tests/platform/sdl/sdl_fixture.h"

namespace folio::testing {
namespace {

class SlicedPictures : public SdlFixture {
protected:
    void SetUp() override {
        SdlFixture::SetUp();
        host->renderer().clearColor = {0, 0, 0, 1};
        root = &MakeCanvas(world.CreateScene("Sliced"));
        // 40 x 40 pixels: a transparent 4-pixel corner notch, a red 10-pixel frame, a blue middle.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, 0xFFFF0000);
        SDL_Rect middle{10, 10, 20, 20};
        SDL_FillRect(s, &middle, 0xFF0000FF);
        for (SDL_Rect notch : {SDL_Rect{0, 0, 4, 4}, SDL_Rect{36, 0, 4, 4}, SDL_Rect{0, 36, 4, 4},
                               SDL_Rect{36, 36, 4, 4}}) {
            SDL_FillRect(s, &notch, 0x00000000);
        }
        const Platform::DecodedSprite decoded = host->textureLoader().FromSurface(s, "frame");
        SDL_FreeSurface(s);
        ASSERT_TRUE(decoded);
        auto sprite = std::make_shared<Engine::Sprite>(*decoded.sprite);
        sprite->border = {10, 10, 10, 10};
        sprite->pixelsPerUnit = 2;  // corners 5 units wide
        frame = sprite;
    }
    Engine::Image& AddSliced(Engine::Vec2 at, Engine::Vec2 size) {
        Engine::SceneObject& o = root->CreateChild("Sliced");
        o.rectTransform().SetAnchors({0, 0}, {0, 0});
        o.rectTransform().SetPivot({0, 0});
        o.rectTransform().SetAnchoredPosition(at);
        o.rectTransform().SetSizeDelta(size);
        auto& image = o.AddComponent<Engine::Image>();
        image.type = Engine::ImageType::Sliced;
        image.sprite = frame;
        return image;
    }
    Rgb At(const Platform::Pixels& p, float x, float yUp) const {
        return Rgb::Of(p.At(static_cast<int>(x), static_cast<int>(SCREEN_H - yUp - 1)));
    }
    // Checks one drawn rectangle whose bottom-left corner is (x, y).
    void ExpectFrameAt(const Platform::Pixels& p, float x, float y, float w, float h, int frameNo) {
        const Rgb black{0, 0, 0}, red{255, 0, 0}, blue{0, 0, 255};
        // The notch is 2 units, the frame 5 units at every size.
        for (auto [cx, cy] : {std::pair{x, y}, {x + w - 1, y}, {x, y + h - 1}, {x + w - 1, y + h - 1}}) {
            EXPECT_LE(At(p, cx, cy).DistanceTo(black), 8) << "corner " << cx << "," << cy << " frame " << frameNo;
        }
        EXPECT_LE(At(p, x + 3.5f, y + h * 0.5f).DistanceTo(red), 8) << "left edge, frame " << frameNo;
        EXPECT_LE(At(p, x + w - 3.5f, y + h * 0.5f).DistanceTo(red), 8) << "right edge, frame " << frameNo;
        EXPECT_LE(At(p, x + w * 0.5f, y + 2.5f).DistanceTo(red), 8) << "bottom edge, frame " << frameNo;
        EXPECT_LE(At(p, x + w * 0.5f, y + h - 2.5f).DistanceTo(red), 8) << "top edge, frame " << frameNo;
        EXPECT_LE(At(p, x + 7, y + 7).DistanceTo(blue), 8) << "inside the corner, frame " << frameNo;
        EXPECT_LE(At(p, x + w * 0.5f, y + h * 0.5f).DistanceTo(blue), 8) << "centre, frame " << frameNo;
        EXPECT_LE(At(p, x - 2, y + h * 0.5f).DistanceTo(black), 8) << "outside, frame " << frameNo;
    }
    Engine::SceneObject* root = nullptr;
    std::shared_ptr<const Engine::Sprite> frame;
};

TEST_F(SlicedPictures, CornersKeepTheirSizeAtTwoSizesFrameAfterFrame) {
    AddSliced({100, 100}, {300, 120});
    AddSliced({500, 100}, {60, 400});
    for (int f = 0; f < 4; ++f) {
        const Platform::Pixels p = Frame();
        ExpectFrameAt(p, 100, 100, 300, 120, f);
        ExpectFrameAt(p, 500, 100, 60, 400, f);
    }
    EXPECT_EQ(host->renderer().lastFrame().slicedBuilt, 0);  // both cached by now
}

TEST_F(SlicedPictures, TintAndFadeApplyToTheCachedCopyAndAHollowFrameShowsWhatIsBehind) {
    Engine::Image& image = AddSliced({100, 100}, {200, 200});
    Frame();
    Frame();
    // A steady tint is worked into a copy of its own after a frame: every frame shows it alike,
    // on the edges (red) as in the middle (blue), and a change of tint shows at once.
    struct Tint {
        Engine::Color color;
        Rgb edge;
        Rgb middle;
    };
    const Tint tints[] = {
        {{1, 1, 1, 0.5f}, {128, 0, 0}, {0, 0, 128}},
        {{0.5f, 1, 1, 1}, {128, 0, 0}, {0, 0, 255}},
        {{1, 1, 0.25f, 0.8f}, {204, 0, 0}, {0, 0, 51}},
    };
    for (const Tint& tint : tints) {
        image.color = tint.color;
        for (int f = 0; f < 4; ++f) {
            const Platform::Pixels p = Frame();
            EXPECT_LE(At(p, 200, 200).DistanceTo(tint.middle), 3) << "frame " << f;
            EXPECT_LE(At(p, 103, 200).DistanceTo(tint.edge), 3) << "frame " << f;
        }
    }
    image.color = {1, 1, 1, 1};
    image.fillCenter = false;
    Frame();
    const Platform::Pixels p = Frame();
    EXPECT_LE(At(p, 200, 200).DistanceTo({0, 0, 0}), 3);
    EXPECT_LE(At(p, 103, 200).DistanceTo({255, 0, 0}), 8);
}

TEST_F(SlicedPictures, WithoutAPictureTheRectangleShowsItsPlainColour) {
    Engine::Image& image = AddSliced({100, 100}, {200, 200});
    image.sprite = nullptr;
    image.color = {0, 1, 0, 1};
    EXPECT_LE(At(Frame(), 101, 101).DistanceTo({0, 255, 0}), 2);
}

}  // namespace
}  // namespace folio::testing

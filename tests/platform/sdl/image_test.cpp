// Pictures: decoding PNG and JPEG bytes (and refusing everything else without crashing), and
// drawing them with colour, preserved aspect and fill amounts.

#include <SDL_image.h>

#include <vector>

#include "engine/image.h"
#include "tests/platform/sdl/sdl_fixture.h"
#include "tests/support/log_capture.h"

namespace folio::testing {
namespace {

// A w x h picture of one colour, encoded by SDL_image.
std::vector<uint8_t> Encode(int w, int h, uint32_t argb, bool jpeg) {
    // The pixel format matches the 0xAARRGGBB layout of `argb`, so the fill below stores the
    // constant unchanged, alpha included.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, argb);
    // A memory stream can't grow its buffer, so room is reserved up front: twice the raw 4 bytes
    // per pixel plus 4096. An 8 x 8 picture gets 8 * 8 * 8 + 4096 = 4608 bytes.
    std::vector<uint8_t> out(static_cast<size_t>(w * h * 8 + 4096));
    // The stream writes straight into the vector's storage, so `out` must not be resized until the
    // stream is closed.
    SDL_RWops* rw = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
    // The 0 after the stream tells SDL_image to leave it open; the position is still needed to
    // learn how much was written.
    const int rc = jpeg ? IMG_SaveJPG_RW(s, rw, 0, 95) : IMG_SavePNG_RW(s, rw, 0);
    const Sint64 size = SDL_RWtell(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    // A failed save gives an empty vector, which the tests check for before they rely on the
    // bytes.
    out.resize(rc == 0 && size > 0 ? static_cast<size_t>(size) : 0);
    return out;
}

class Pictures : public SdlFixture {
protected:
    void SetUp() override {
        SdlFixture::SetUp();
        // On an opaque black background, any spot a picture leaves undrawn reads as exactly black,
        // which the probes rely on.
        host->renderer().clearColor = {0, 0, 0, 1};
        root = &MakeCanvas(world.CreateScene("Pictures"));
    }
    // Anchors and pivot all sit at the lower left, so `at` is the picture's bottom-left corner
    // counted from that of the canvas. {20, 20} with size {100, 100} covers 20 to 120 on both
    // axes.
    Engine::Image& AddImage(Engine::Vec2 at, Engine::Vec2 size) {
        Engine::SceneObject& o = root->CreateChild("Image");
        o.rectTransform().SetAnchors({0, 0}, {0, 0});
        o.rectTransform().SetPivot({0, 0});
        o.rectTransform().SetAnchoredPosition(at);
        o.rectTransform().SetSizeDelta(size);
        return o.AddComponent<Engine::Image>();
    }
    // Converts from y up to pixel rows counted downwards: yUp 70 reads row 1280 - 70 = 1210. yUp
    // has to be above 0, since 0 would name row 1280, one past the last.
    Rgb At(const Platform::Pixels& p, float x, float yUp) const {
        return Rgb::Of(p.At(static_cast<int>(x), static_cast<int>(SCREEN_H - yUp)));
    }
    Engine::SceneObject* root = nullptr;
};

TEST_F(Pictures, BrokenOrForeignBytesAreReportedNotCrashedOn) {
    std::vector<uint8_t> png = Encode(8, 8, 0xFF336699, false);
    ASSERT_FALSE(png.empty());
    // The first half keeps the PNG signature, so the bytes are still recognised as PNG and
    // decoding has to fail later, where the data runs out.
    std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    std::vector<uint8_t> damaged = png;
    // The signature and header chunk of a PNG take 8 + 25 = 33 bytes. Starting at 40 leaves them
    // intact, and XOR with a nonzero value changes each byte after that.
    for (size_t i = 40; i < damaged.size(); ++i) {
        damaged[i] ^= 0x5a;
    }
    const std::vector<uint8_t> text{'h', 'e', 'l', 'l', 'o'};
    const std::vector<uint8_t> gif{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {{"empty", {}},
                          {"text", text},
                          {"gif", gif},
                          {"truncated png", truncated},
                          {"damaged png", damaged}};
    const Platform::TextureLoader loader = host->textureLoader();
    for (const Case& c : cases) {
        // A new capture for each case, so that a warning logged for an earlier one can't satisfy
        // this one.
        LogCapture log;
        const Platform::DecodedSprite decoded = loader.Decode(c.bytes, c.name);
        EXPECT_FALSE(decoded) << c.name;
        // The name passed to Decode must turn up both in the returned error and in a logged
        // warning, so that a bad picture can be traced.
        EXPECT_NE(decoded.error.find(c.name), std::string::npos) << decoded.error;
        bool warned = false;
        for (const auto& line : log.Lines()) {
            warned = warned || (line.level == LogLevel::Warning &&
                                line.message.find(c.name) != std::string::npos);
        }
        EXPECT_TRUE(warned) << c.name;
    }
}

TEST_F(Pictures, PngAndJpegDecodeToSpritesOfTheirSize) {
    const Platform::TextureLoader loader = host->textureLoader();
    struct Case {
        bool jpeg;
        uint32_t argb;
        bool opaque;
    };
    // Alpha 0x80 must make the texture non-opaque, while a PNG with full alpha and a JPEG, which
    // has no alpha channel, must both count as opaque.
    for (const Case c : {Case{false, 0xFF204080, true}, Case{false, 0x80204080, false},
                         Case{true, 0xFF204080, true}}) {
        const std::vector<uint8_t> bytes = Encode(24, 12, c.argb, c.jpeg);
        ASSERT_FALSE(bytes.empty());
        const Platform::DecodedSprite decoded = loader.Decode(bytes, "picture");
        ASSERT_TRUE(decoded) << decoded.error;
        EXPECT_EQ(decoded.sprite->size, (Engine::Vec2{24, 12}));
        const Platform::Texture* texture = Platform::Texture::From(*decoded.sprite);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->opaque(), c.opaque) << (c.jpeg ? "jpeg" : "png");
    }
    // Through the interface the system code holds.
    const Platform::IPictureDecoder& decoder = loader;
    std::string error;
    EXPECT_NE(decoder.DecodePicture(Encode(4, 4, 0xFF000000, true), "jpeg", &error), nullptr)
        << error;
    // Three bytes of noise reuse the same error string; the check after this needs the text from
    // this call.
    EXPECT_EQ(decoder.DecodePicture(std::vector<uint8_t>{1, 2, 3}, "noise", &error), nullptr);
    EXPECT_NE(error.find("noise"), std::string::npos);
    EXPECT_EQ(decoder.pictureFormats().size(), 2u);
    // A sprite whose texture slot holds something else is not drawn as one of ours.
    Engine::Sprite foreign{"foreign", {1, 1}, std::make_shared<int>(7)};
    EXPECT_EQ(Platform::Texture::From(foreign), nullptr);
}

TEST_F(Pictures, ColourPreserveAspectAndFillShapeWhatIsDrawn) {
    const Platform::DecodedSprite white =
        host->textureLoader().Decode(Encode(200, 100, 0xFFFFFFFF, false), "white");
    ASSERT_TRUE(white);
    // Tinted: a white picture drawn red.
    Engine::Image& tinted = AddImage({20, 20}, {100, 100});
    // Colour multiplies the picture, so on white the result is the tint itself.
    tinted.sprite = white.sprite;
    tinted.color = {1, 0, 0, 1};
    // Preserving a 2:1 aspect in a square leaves bands above and below.
    Engine::Image& aspect = AddImage({200, 20}, {200, 200});
    aspect.sprite = white.sprite;
    // The 200 x 100 picture fits the width and is centred in the square from y 20 to 220, so it
    // covers 70 to 170. The probes at 200 and 40 fall in the bands.
    aspect.preserveAspect = true;
    // Filled horizontally by 30 %, vertically by 60 %.
    Engine::Image& horizontal = AddImage({20, 300}, {200, 100});
    horizontal.sprite = white.sprite;
    horizontal.type = Engine::ImageType::Filled;
    // 30 % of 200 is 60, so the filled part runs from x 20 to 80: the probe at 60 is inside, the
    // one at 120 outside.
    horizontal.SetFillAmount(0.3f);
    Engine::Image& vertical = AddImage({300, 300}, {100, 200});
    vertical.type = Engine::ImageType::Filled;
    vertical.fillMethod = Engine::FillMethod::Vertical;
    // 60 % of 200 is 120, which fills y 300 to 420. No sprite is set here, so the fill amount must
    // shape a plain rectangle too.
    vertical.SetFillAmount(0.6f);
    // Half transparent colour over black.
    Engine::Image& half = AddImage({500, 20}, {100, 100});
    half.color = {1, 1, 1, 0.5f};

    // One frame draws all five images. Their rectangles don't overlap, so each probe sees a single
    // image or the background.
    const Platform::Pixels p = Frame();
    const Rgb black{0, 0, 0}, whiteRgb{255, 255, 255}, red{255, 0, 0};
    struct Probe {
        const char* what;
        float x, y;
        Rgb expected;
    };
    const Probe probes[] = {
        {"tinted", 70, 70, red},
        {"aspect centre", 300, 120, whiteRgb},
        {"aspect band above", 300, 200, black},
        {"aspect band below", 300, 40, black},
        {"horizontal filled part", 60, 350, whiteRgb},
        {"horizontal empty part", 120, 350, black},
        {"vertical filled part", 350, 340, whiteRgb},
        {"vertical empty part", 350, 480, black},
        {"half alpha", 550, 70, Rgb{128, 128, 128}},
    };
    for (const Probe& probe : probes) {
        EXPECT_LE(At(p, probe.x, probe.y).DistanceTo(probe.expected), 2) << probe.what;
    }
}

TEST_F(Pictures, ScaledPicturesStayRightFrameAfterFrame) {
    // Left half red, right half blue; drawn at twice its size.
    SDL_Surface* halves = SDL_CreateRGBSurfaceWithFormat(0, 40, 20, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect left{0, 0, 20, 20};
    SDL_Rect right{20, 0, 20, 20};
    SDL_FillRect(halves, &left, 0xFFFF0000);
    SDL_FillRect(halves, &right, 0xFF0000FF);
    const Platform::DecodedSprite picture = host->textureLoader().FromSurface(halves, "halves");
    SDL_FreeSurface(halves);
    ASSERT_TRUE(picture);
    // The same 40 x 20 size as the first picture, so that a later swap can't be noticed by size
    // alone.
    const Platform::DecodedSprite green = host->textureLoader().Solid(40, 20, 0xFF00FF00, "green");
    ASSERT_TRUE(green);
    // The rectangle spans x 100 to 180 with the colours meeting at 140. Probes at 110 and 170 stay
    // clear of that seam, and 95 and 185 lie 5 pixels outside.
    Engine::Image& image = AddImage({100, 100}, {80, 40});
    image.sprite = picture.sprite;
    const Rgb red{255, 0, 0}, blue{0, 0, 255};
    for (int frame = 0; frame < 4; ++frame) {
        const Platform::Pixels p = Frame();
        EXPECT_LE(At(p, 110, 120).DistanceTo(red), 2) << "frame " << frame;
        EXPECT_LE(At(p, 170, 120).DistanceTo(blue), 2) << "frame " << frame;
        EXPECT_LE(At(p, 95, 120).DistanceTo({0, 0, 0}), 2) << "frame " << frame;
        EXPECT_LE(At(p, 185, 120).DistanceTo({0, 0, 0}), 2) << "frame " << frame;
    }
    // Another picture in the same place at the same size shows itself, not the old copy.
    image.sprite = green.sprite;
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_LE(At(Frame(), 110, 120).DistanceTo({0, 255, 0}), 2) << "frame " << frame;
    }
    // Tinted and half transparent after the copy was made.
    image.color = {0.5f, 0.5f, 0.5f, 1};
    // 0.5 * 255 rounds to 128. Only one frame is drawn, so the new colour must show at once.
    EXPECT_LE(At(Frame(), 110, 120).DistanceTo({0, 128, 0}), 2);
    image.color = {1, 1, 1, 0.25f};
    EXPECT_LE(At(Frame(), 110, 120).DistanceTo({0, 64, 0}), 2);
}

}  // namespace
}  // namespace folio::testing

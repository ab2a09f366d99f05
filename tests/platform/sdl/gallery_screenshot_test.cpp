// The gallery's frame as the offscreen software renderer draws it.

#include <SDL_image.h>

#include <filesystem>

#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/input_field.h"
#include "engine/label.h"
#include "engine/scroll_rect.h"
#include "engine/toggle.h"
#include "tests/platform/sdl/sdl_fixture.h"
#include "tools/gallery/gallery_scene.h"

namespace folio::testing {
namespace {

using Gallery::GalleryScene;

// Draws the whole gallery scene once per test and compares sampled pixels with the colours the
// scene was built from. SetUp builds the scene, aims input at its canvas and keeps the first frame
// in `pixels`. That is a snapshot, while BoxOf reads the live layout, so a test that changes a
// widget must refresh `pixels` before sampling again. Colour checks use the largest difference in
// a single channel, with a small tolerance for rounding.
class GalleryFrame : public SdlFixture {
protected:
    void SetUp() override {
        SdlFixture::SetUp();
        host->text().SetSymbols(Gallery::MakeSymbols());
        Engine::Scene& scene = world.CreateScene("Gallery");
        gallery = Gallery::BuildGallery(scene, host->textureLoader());
        pointers.SetCanvas(gallery->canvas);
        pixels = Frame();
    }

    // A point inside the object's rectangle, `inset` pixels from its top-left corner (clear of
    // the centred or margin-indented text).
    Rgb Corner(const Engine::SceneObject& o, int inset = 4) const {
        // The box is where the object is now and the pixels are from the last capture; the two
        // agree only if nothing has moved since.
        const ScreenBox b = BoxOf(o.rectTransform());
        return Rgb::Of(pixels.At(b.left + inset, b.top + inset));
    }

    std::unique_ptr<GalleryScene> gallery;
    Platform::Pixels pixels;
};

TEST_F(GalleryFrame, WidgetsShowTheirColoursWhereTheyAre) {
    ASSERT_EQ(pixels.width, SCREEN_W);
    ASSERT_EQ(pixels.height, SCREEN_H);
    struct Case {
        const char* name;
        const Engine::SceneObject* object;
        Engine::Color expected;
    };
    const Case cases[] = {
        {"background", &gallery->background->sceneObject(), Gallery::BACKGROUND},
        {"button", &gallery->button->sceneObject(), Gallery::BUTTON},
        {"toggle", &gallery->toggle->sceneObject(), Gallery::TOGGLE},
        {"check mark", &gallery->checkMark->sceneObject(), Gallery::CHECK_MARK},
        {"input field", &gallery->input->sceneObject(), Gallery::FIELD},
        {"first row", &gallery->listContent->GetChild(0), Gallery::ROW_A},
        {"second row", &gallery->listContent->GetChild(1), Gallery::ROW_B},
        {"window", gallery->window, Gallery::WINDOW},
    };
    for (const Case& c : cases) {
        EXPECT_LE(Corner(*c.object).DistanceTo(Rgb::Of(c.expected)), 2) << c.name;
    }
}

// Checks the same panel at the gallery's own alpha, at 1 and at 0, drawing again after each
// change. The expected faded colour is mixed per channel: 1.0 over 0.2 at alpha 0.5 would give
// 0.6, or 153 of 255.
TEST_F(GalleryFrame, FadedGroupIsFainterThanItsPanel) {
    const Rgb faded = Corner(gallery->fadedPanel->sceneObject());
    EXPECT_LE(faded.DistanceTo(
                  Rgb::Blend(Gallery::FADED_PANEL, Gallery::BACKGROUND, Gallery::FADED_ALPHA)),
              3);
    gallery->faded->SetAlpha(1);
    pixels = Frame();
    const Rgb opaque = Corner(gallery->fadedPanel->sceneObject());
    EXPECT_LE(opaque.DistanceTo(Rgb::Of(Gallery::FADED_PANEL)), 2);
    // The margin of 200 is over the sum of the three channels, not for each one.
    EXPECT_GT(opaque.Brightness(), faded.Brightness() + 200);
    gallery->faded->SetAlpha(0);
    pixels = Frame();
    EXPECT_LE(Corner(gallery->fadedPanel->sceneObject()).DistanceTo(Rgb::Of(Gallery::BACKGROUND)),
              2);
}

TEST_F(GalleryFrame, ScrollListClipsRowsBelowItsView) {
    const ScreenBox view = BoxOf(gallery->scroll->rectTransform());
    // Child indices start at 0, so 7 is the eighth row; like the second row at index 1 it has an
    // odd index and is expected in ROW_B.
    const ScreenBox eighth = BoxOf(gallery->listContent->GetChild(7).rectTransform());
    // The row has to extend past the sample taken 6 pixels below the view. Otherwise background
    // there would only mean that no row reaches that far, and would prove nothing about clipping.
    ASSERT_GT(eighth.bottom, view.bottom + 10) << "the eighth row must reach below the view";
    // Inside the view the eighth row shows; just below the view's edge it does not.
    EXPECT_LE(
        Rgb::Of(pixels.At(view.left + 4, view.bottom - 2)).DistanceTo(Rgb::Of(Gallery::ROW_B)), 2);
    EXPECT_LE(
        Rgb::Of(pixels.At(view.left + 4, view.bottom + 6)).DistanceTo(Rgb::Of(Gallery::BACKGROUND)),
        2);
    // Scrolled to the end, the last row is in view and the first is clipped away.
    gallery->scroll->SetNormalizedPosition({0, 0});
    pixels = Frame();
    // Read after the new frame, so the row's rectangle reflects the scrolled position. The view's
    // own box from before is still used, as scrolling moves the content and not the view.
    const ScreenBox last = BoxOf(gallery->listContent->GetChild(19).rectTransform());
    // One pixel of slack, because BoxOf rounds each side to a whole pixel.
    EXPECT_LE(last.bottom, view.bottom + 1);
    EXPECT_LE(Rgb::Of(pixels.At(view.left + 4, last.top + 4)).DistanceTo(Rgb::Of(Gallery::ROW_B)),
              2);
    const ScreenBox first = BoxOf(gallery->listContent->GetChild(0).rectTransform());
    EXPECT_LT(first.bottom, view.top);
    EXPECT_LE(
        Rgb::Of(pixels.At(view.left + 4, view.top - 6)).DistanceTo(Rgb::Of(Gallery::BACKGROUND)),
        2);
}

TEST_F(GalleryFrame, ToggleOffHidesItsCheckMark) {
    gallery->toggle->SetIsOn(false);
    // Without a new frame the sample would still show the check mark from SetUp.
    pixels = Frame();
    EXPECT_LE(Corner(gallery->checkMark->sceneObject()).DistanceTo(Rgb::Of(Gallery::TOGGLE)), 2);
}

TEST_F(GalleryFrame, RadialDialLeavesItsLastQuarterEmpty) {
    const ScreenBox dial = BoxOf(gallery->radial->rectTransform());
    // A quarter of the width and height in from each side is the middle of a quadrant, well inside
    // the circle. For a dial 100 pixels wide the samples lie 25 pixels from the centre each way,
    // about 35 along the diagonal, against a radius of 50.
    const int qx = (dial.right - dial.left) / 4;
    const int qy = (dial.bottom - dial.top) / 4;
    // Filled from the bottom clockwise by three quarters: every quadrant but the lower right.
    EXPECT_LE(
        Rgb::Of(pixels.At(dial.left + qx, dial.top + qy)).DistanceTo(Rgb::Of(Gallery::CHECK_MARK)),
        2);
    EXPECT_LE(
        Rgb::Of(pixels.At(dial.right - qx, dial.top + qy)).DistanceTo(Rgb::Of(Gallery::CHECK_MARK)),
        2);
    EXPECT_LE(Rgb::Of(pixels.At(dial.left + qx, dial.bottom - qy))
                  .DistanceTo(Rgb::Of(Gallery::CHECK_MARK)),
              2);
    // The unfilled quadrant lets the window's colour through, which also shows that the dial draws
    // no backing of its own there.
    EXPECT_LE(
        Rgb::Of(pixels.At(dial.right - qx, dial.bottom - qy)).DistanceTo(Rgb::Of(Gallery::WINDOW)),
        2);
}

TEST_F(GalleryFrame, AnimatingWindowChangesSizeOverTime) {
    const ScreenBox before = BoxOf(gallery->window->rectTransform());
    // Thirty ticks are half a second of animation, enough for the width to shrink by more than 10
    // pixels.
    for (int i = 0; i < 30; ++i) {
        loop.Tick(1.0f / 60.0f);
    }
    const ScreenBox after = BoxOf(gallery->window->rectTransform());
    EXPECT_LT(after.right - after.left, before.right - before.left - 10);
    // Reads the last tick's drawing directly. Frame() would tick once more and move the window on,
    // so the picture would no longer match `after`.
    pixels = Platform::ReadPixels(host->window().renderer());
    // The window's old corner now shows the background behind it.
    EXPECT_LE(Rgb::Of(pixels.At(before.left + 2, before.top + 2))
                  .DistanceTo(Rgb::Of(Gallery::BACKGROUND)),
              2);
    EXPECT_LE(
        Rgb::Of(pixels.At(after.left + 3, after.top + 3)).DistanceTo(Rgb::Of(Gallery::WINDOW)), 2);
}

TEST_F(GalleryFrame, ScreenshotFileHoldsTheFrame) {
    // The process id in the name keeps test processes running side by side from overwriting each
    // other's file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("folio-gallery-" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(host->SaveScreenshot(path.string(), &error)) << error;
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // Rgb::Of expects packed ARGB values, whereas the loaded PNG may have another pixel layout.
    // The conversion makes a new surface, so the loaded one can be freed at once, whether or not
    // it succeeded.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(argb, nullptr);
    EXPECT_EQ(argb->w, SCREEN_W);
    EXPECT_EQ(argb->h, SCREEN_H);
    const ScreenBox button = BoxOf(gallery->button->rectTransform());
    // The pitch is in bytes and may include padding, so the row is found with byte arithmetic
    // before the cast to pixels. With a pitch of 2880 and a button top of 100, row 104 starts at
    // byte 299520.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                        (button.top + 4) * argb->pitch);
    EXPECT_LE(Rgb::Of(row[button.left + 4]).DistanceTo(Rgb::Of(Gallery::BUTTON)), 2);
    SDL_FreeSurface(argb);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace folio::testing

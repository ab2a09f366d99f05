// The toolkit's gallery pages on the real skin, drawn by the software renderer: each page
// finishes appearing, the windows' panels have rounded (see-through) corners and the skin's
// panel inside, and the shutter shows its bar at 42 %.

#include "tools/gallery/gallery_pages.h"

#include "engine/image.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "tests/platform/sdl/sdl_fixture.h"
#include "tests/support/log_capture.h"
#include "ui/shutter.h"

namespace folio::testing {
namespace {

// Builds gallery pages by name on a software-rendered host and checks them through pixels read
// back and component state. The skin is loaded through a texture loader taken from the host, so
// the base SetUp has to run first. Show makes a page in a scene of its own, points input at its
// canvas and ticks until it is ready; the tests then turn rectangles into screen boxes and sample
// colours there, or press at their centres.
class GalleryPages : public SdlFixture {
protected:
    void SetUp() override {
        SdlFixture::SetUp();
        textures = std::make_unique<Platform::TextureLoader>(host->textureLoader());
        skin = UI::Skin::Load(UI::Skin::BuiltInDirectory(), *textures);
    }
    Gallery::Page Show(std::string_view name) {
        Gallery::Page page = Gallery::BuildPage(name, world.CreateScene(std::string(name)),
                                                {&skin, textures.get(), &host->clipboard(), &host->urlOpener()});
        pointers.SetCanvas(page.canvas);
        host->SyncCanvases();
        // The cap of 300 ticks is five seconds of simulated time. A page that never gets ready is
        // still returned, so callers check ready() themselves.
        for (int i = 0; i < 300 && !page.ready(); ++i) {
            loop.Tick(1.0f / 60);
        }
        return page;
    }
    // The panel of the window under `root`, in screen pixels.
    ScreenBox PanelBox(Engine::SceneObject& root) {
        // Takes the window to be the last child of `root`. Without a "Panel" child the box is all
        // zeros, so the caller's width check fails and no null is followed.
        Engine::SceneObject* window = root.GetChild(root.childCount() - 1).FindChild("Panel");
        return window != nullptr ? BoxOf(window->rectTransform()) : ScreenBox{};
    }
    std::unique_ptr<Platform::TextureLoader> textures;
    UI::Skin skin;
};

TEST_F(GalleryPages, TheSkinIsComplete) {
    // Starts capturing before the second load, so that errors from this load are the ones
    // examined.
    LogCapture log;
    const UI::Skin again = UI::Skin::Load(UI::Skin::BuiltInDirectory(), *textures);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    for (std::string_view name : {UI::SkinSprites::PANEL, UI::SkinSprites::BUTTON, UI::SkinSprites::SPINNER,
                                  UI::SkinSprites::PROGRESS_FILL, UI::SkinSprites::CLOSE}) {
        EXPECT_NE(again.Get(name), nullptr) << name;
    }
    EXPECT_FLOAT_EQ(again.pixelsPerUnit(), 2);
    EXPECT_EQ(again.symbolCells().size(), 2u);
}

TEST_F(GalleryPages, WindowsAppearOnTheSkinWithRoundedCorners) {
    for (std::string_view name : {"dialog", "error"}) {
        Gallery::Page page = Show(name);
        ASSERT_TRUE(page.ready()) << name;
        const Platform::Pixels p = Frame();
        const ScreenBox b = PanelBox(*page.root);
        ASSERT_GT(b.right - b.left, 400) << name;
        const Rgb inside = Rgb::Of(p.At((b.left + b.right) / 2, b.top + 120));
        // Two pixels in from both sides lies outside a rounded corner's curve but inside the
        // panel's rectangle; a square corner would show cream here.
        const Rgb corner = Rgb::Of(p.At(b.left + 2, b.top + 2));
        const Rgb edge = Rgb::Of(p.At(b.left + 40, b.top + 30));
        // Brightness is the sum of three channels, at most 765, so 650 means about 217 per channel
        // and 300 about 100.
        EXPECT_GT(inside.Brightness(), 650) << name;      // the cream panel
        EXPECT_LT(corner.Brightness(), 300) << name;      // the dimmed screen through the corner
        EXPECT_GT(edge.Brightness(), 650) << name;        // the panel a little way in
        page.root->Destroy();
        loop.Tick(1.0f / 60);
    }
}

TEST_F(GalleryPages, TheShutterShowsItsProgressAndTheWaitPagesTheirIndicators) {
    for (std::string_view name : {"wait", "wait-mini"}) {
        Gallery::Page page = Show(name);
        EXPECT_TRUE(page.ready()) << name;
        page.root->Destroy();
        loop.Tick(1.0f / 60);
    }
    Gallery::Page page = Show("shutter");
    ASSERT_TRUE(page.ready());
    std::vector<UI::Shutter*> shutters;
    page.root->GetComponentsInChildren(shutters, false);
    ASSERT_EQ(shutters.size(), 1u);
    EXPECT_EQ(shutters[0]->progressText->text(), "42.00 %");
    const Platform::Pixels p = Frame();
    const ScreenBox bar = BoxOf(shutters[0]->progressBar->rectTransform());
    const int y = (bar.top + bar.bottom) / 2;
    // Splits the bar at 42 % and samples the middle of each part, away from the boundary. A bar
    // from 100 to 510 splits at 100 + 172 = 272, giving samples at x 186 and 391.
    const int filledTo = bar.left + static_cast<int>((bar.right - bar.left) * 0.42f);
    const Rgb filled = Rgb::Of(p.At(bar.left + (filledTo - bar.left) / 2, y));
    const Rgb empty = Rgb::Of(p.At(filledTo + (bar.right - filledTo) / 2, y));
    EXPECT_GT(filled.Brightness(), empty.Brightness() + 200);
}

TEST_F(GalleryPages, ThePageButtonsAskForTheirPagesOverAnOpenWindow) {
    Gallery::Page page = Show("dialog");
    std::vector<std::string> asked;
    Gallery::AddPageButtons(*page.root, skin, [&asked](std::string name) { asked.push_back(std::move(name)); });
    Engine::SceneObject* bar = page.root->FindChild("Pages");
    ASSERT_NE(bar, nullptr);
    loop.Tick(1.0f / 60);  // the row lays its buttons out
    for (const char* name : {"shutter", "error"}) {
        Engine::SceneObject* button = bar->FindChild(name);
        ASSERT_NE(button, nullptr) << name;
        const ScreenBox b = BoxOf(button->rectTransform());
        // BoxOf counts y downwards while the pointer takes it upwards, so the centre is flipped
        // back: a box from 100 to 140 is pressed at y 1280 - 120 = 1160.
        const Engine::Vec2 at{(b.left + b.right) / 2.0f, SCREEN_H - (b.top + b.bottom) / 2.0f};
        pointers.PointerDown(1, at);
        pointers.PointerUp(1, at);
        loop.Tick(1.0f / 60);
    }
    // Comparing the whole list also catches a button that asks twice or out of turn.
    EXPECT_EQ(asked, (std::vector<std::string>{"shutter", "error"}));
}

}  // namespace
}  // namespace folio::testing

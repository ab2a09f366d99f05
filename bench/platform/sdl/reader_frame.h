/*
 * Constructing a ReaderFrame opens an offscreen host, fills one canvas with the whole scene and
 * runs a first frame; after that the caller drives it by ticking the loop. Place sets the anchors
 * and offsets of each element it creates, and Picture computes the pixels for the background and
 * the character. The skin and the pictures are made through the host's texture loader, so the host
 * has to exist before anything is built. If it can't be created, the constructor returns early
 * with host and label still null, so callers test host before they use the rest.
 */
#pragma once
// A reader-like frame at 1080 x 1920 with SDL's software renderer on the offscreen driver:
// full-screen background picture (or a backdrop the benchmark builds instead), a character
// picture with transparency, a wrapped text box of about 300 characters on the skin's sliced
// panel, four sliced skin buttons and a faded overlay.

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "bench/support/offscreen_host.h"
#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/canvas_group.h"
#include "engine/frame_loop.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/pointer_input.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "platform/sdl/sdl_host.h"
#include "ui/build.h"
#include "ui/skin.h"

namespace folio::bench {

// Plain ASCII, so a benchmark can cut it after any byte and still show whole characters.
inline constexpr const char* TEXT =
    "The rain had not stopped for three days when the letter finally came. Mara turned it over in "
    "her "
    "hands, reading the unfamiliar stamp, the careful handwriting, the name she had not heard "
    "spoken "
    "aloud in years. Somewhere below, the kettle began to whistle. She did not move. Whatever was "
    "inside would change everything, and she knew it.";

// SDL allocates surfaces itself, so a unique_ptr to one must release it through SDL and not with
// delete.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

// A picture with detail in it, so that nothing in the drawing can be skipped as uniform.
inline std::shared_ptr<const Engine::Sprite> Picture(const Platform::TextureLoader& loader, int w, int h,
                                              bool cutOut) {
    std::unique_ptr<SDL_Surface, SurfaceDeleter> s(
        SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < h; ++y) {
        // The pitch is the row length in bytes and may be more than w * 4, so the row's address is
        // worked out in bytes before the cast to pixels.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            uint32_t a = 255;
            if (cutOut) {
                // Distance from the centre, scaled so that the picture's edges lie at about 1. At
                // a width of 600, x = 0 gives -1 and x = 300 gives 0. Pixels inside the ellipse
                // are opaque; a corner gives 1 + 1 = 2 and is fully transparent.
                const float dx = (static_cast<float>(x) - w * 0.5f) / (w * 0.5f);
                const float dy = (static_cast<float>(y) - h * 0.5f) / (h * 0.5f);
                a = dx * dx + dy * dy < 1 ? 255 : 0;
            }
            // Red grows with x and green with y. As x stays below w the result stays below 255 and
            // can't spill into the next channel: at w = 1080, x = 1079 gives 254.
            row[x] = (a << 24) | (static_cast<uint32_t>(x * 255 / w) << 16) |
                     (static_cast<uint32_t>(y * 255 / h) << 8) | 0x60;
        }
    }
    // The surface is only lent to the loader and is freed on return; the sprite is what lives on.
    return loader.FromSurface(s.get(), cutOut ? "character" : "background").sprite;
}

// Offsets are distances from the anchors, so anchors {0, 0} to {1, 1} with zero offsets fill the
// parent.
inline Engine::SceneObject& Place(Engine::SceneObject& parent, Engine::Vec2 anchorMin,
                           Engine::Vec2 anchorMax, Engine::Vec2 offsetMin, Engine::Vec2 offsetMax) {
    Engine::SceneObject& o = parent.CreateChild("part");
    o.rectTransform().SetAnchors(anchorMin, anchorMax);
    o.rectTransform().SetOffsetMin(offsetMin);
    o.rectTransform().SetOffsetMax(offsetMax);
    return o;
}

// Builds what lies behind the reader's windows into the canvas root.
using Backdrop = std::function<void(Engine::SceneObject& root, const Platform::TextureLoader& loader)>;

// The scene is created from back to front: backdrop, character, text box, buttons, overlay.
struct ReaderFrame {
    explicit ReaderFrame(const Backdrop& backdrop = {}) {
        const Platform::HostOptions options = SoftwareOffscreenHost(1080, 1920);
        std::string error;
        host = Platform::SdlHost::Create(loop, world, pointers, options, &error);
        if (!host) {
            return;
        }
        Engine::Scene& scene = world.CreateScene("Reader");
        Engine::SceneObject& root = scene.CreateObject("Canvas");
        root.AddComponent<Engine::CanvasScaler>();
        pointers.SetCanvas(&root.AddComponent<Engine::Canvas>());
        host->SyncCanvases();
        const Platform::TextureLoader loader = host->textureLoader();
        skin = UI::Skin::Load(UI::Skin::BuiltInDirectory(), loader);

        // An empty function tests false and gives the default picture, which is generated only in
        // that case.
        if (backdrop) {
            backdrop(root, loader);
        } else {
            Place(root, {0, 0}, {1, 1}, {0, 0}, {0, 0}).AddComponent<Engine::Image>().sprite =
                Picture(loader, 1080, 1920, false);
        }
        auto& character =
            Place(root, {0.1f, 0.25f}, {0.9f, 0.95f}, {0, 0}, {0, 0}).AddComponent<Engine::Image>();
        character.sprite = Picture(loader, 600, 1000, true);
        // The area is 0.8 by 0.7 of the screen, 864 x 1344 pixels, slightly wider than the
        // picture's 3:5, so the character comes out about 806 wide.
        character.preserveAspect = true;

        Engine::SceneObject& box = Place(root, {0, 0}, {1, 0}, {24, 24}, {-24, 420});
        UI::Build::SlicedPanel(box, skin, UI::SkinSprites::PANEL, UI::Theme::PANEL).color = {1, 1, 1, 0.92f};
        label = &Place(box, {0, 0}, {1, 1}, {0, 0}, {0, 0}).AddComponent<Engine::Label>();
        label->SetText(TEXT);
        label->SetFontSize(30);
        label->SetMargins({24, 24, 20, 20});

        for (int i = 0; i < 4; ++i) {
            // Each button is 130 wide and 80 high, and a step of 150 leaves gaps of 20: the first
            // spans -300 to -170, the last 150 to 280.
            Engine::SceneObject& b =
                Place(root, {0.5f, 1}, {0.5f, 1}, {-300.0f + static_cast<float>(i) * 150, -110},
                      {-170.0f + static_cast<float>(i) * 150, -30});
            UI::Build::SlicedPanel(b, skin, UI::SkinSprites::BUTTON, UI::Theme::BUTTON).raycastTarget = true;
            b.AddComponent<Engine::Button>();
            auto& text = Place(b, {0, 0}, {1, 1}, {0, 0}, {0, 0}).AddComponent<Engine::Label>();
            text.SetText("Menu " + std::to_string(i + 1));
            text.SetFontSize(26);
            text.alignment = Engine::TextAnchor::MiddleCenter;
        }

        Engine::SceneObject& overlay = Place(root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        // The fade comes from the group while the image itself is opaque black, so what lies
        // behind keeps about 60% of its brightness.
        overlay.AddComponent<Engine::CanvasGroup>().SetAlpha(0.4f);
        overlay.AddComponent<Engine::Image>().color = {0, 0, 0, 1};
        // Runs the first layout and drawing here, so that their one-time cost stays out of the
        // caller's timed loop.
        loop.Tick(1.0f / 60.0f);
    }

    // The order of these members matters: world is built from loop, and pointers from both. The
    // host, created over all three, is declared after them and so destroyed before them.
    Engine::FrameLoop loop;
    Engine::World world{loop};
    Engine::PointerInput pointers{world, loop};
    std::unique_ptr<Platform::SdlHost> host;
    UI::Skin skin;
    // Points into the world, which owns the label; kept so that a benchmark can change the text
    // between frames.
    Engine::Label* label = nullptr;
};

}  // namespace folio::bench

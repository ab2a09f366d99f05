/*
 * Lays out one canvas with a sample of each widget and records pointers to them in a GalleryScene,
 * through which the caller can reach them. Positions are fixed numbers for a canvas 720 wide, with
 * margins of 20. The click and submit handlers write their counts back into the GalleryScene, so
 * it must outlive the widgets' use. The window at the bottom is kept moving by Breathe, which
 * starts itself again after each half of the cycle. MakeSymbols separately draws a small sheet
 * with a key in cell 0 and a gem in cell 1, the order the rich text sample uses.
 */
#include "tools/gallery/gallery_scene.h"

#include <string>

#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/input_field.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/scroll_rect.h"
#include "engine/toggle.h"
#include "ui/animated_object.h"
#include "ui/animation_modifiers.h"
#include "ui/build.h"

namespace folio::Gallery {
namespace {

using Engine::Color;
using Engine::Vec2;

using UI::Build::Paint;
using UI::Build::Place;
using UI::Build::Stretch;

// Adds the gallery's default text colour to the shared helper of the same name, so most calls
// below can leave the colour out.
Engine::Label& Write(Engine::SceneObject& o, std::string_view text, float size, Engine::TextAnchor alignment,
                     Color c = TEXT) {
    return UI::Build::Write(o, text, size, alignment, c);
}

// Takes coordinates within one 64-pixel cell and shifts them to that cell: x 6 in cell 1 lands at
// 70. The rectangle is passed by value, so the shift stays local.
void FillCell(SDL_Surface* s, int cell, SDL_Rect r, uint32_t argb) {
    r.x += cell * 64;
    SDL_FillRect(s, &r, argb);
}

// Breathes between two scales for as long as it lives.
void Breathe(Animation::AnimatedObject& animated, bool growing) {
    // Each call plays one half of the cycle, from 1 to 0.92 or back, and the next call gets the
    // opposite direction, so every half starts at the scale where the last one ended.
    auto scaling = std::make_shared<Animation::Modifiers::Scaling>();
    scaling->fromScale = growing ? Engine::Vec3{0.92f, 0.92f, 1} : Engine::Vec3{1, 1, 1};
    scaling->toScale = growing ? Engine::Vec3{1, 1, 1} : Engine::Vec3{0.92f, 0.92f, 1};
    auto* target = &animated;
    // The callback holds a raw pointer, which says nothing about whether the object still exists.
    // The weak token does: once it has expired, the chain ends without touching the object.
    std::weak_ptr<const void> alive = animated.LivenessToken();
    animated.PlayOneShot(1.2f,
                         [target, alive, growing] {
                             if (!alive.expired()) {
                                 Breathe(*target, !growing);
                             }
                         },
                         {scaling});
}

}  // namespace

// Returns null when the surface cannot be created.
std::shared_ptr<const Platform::SymbolSheet> MakeSymbols() {
    // Two cells of 64 by 64 side by side. With this pixel format the colours below can be written
    // directly as 0xAARRGGBB, without mapping them first.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 128, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s == nullptr) {
        return nullptr;
    }
    // Clears the sheet to transparent, so whatever is not drawn stays see-through.
    SDL_FillRect(s, nullptr, 0);
    // A key: a ring and a shaft with a tooth.
    FillCell(s, 0, {6, 18, 26, 28}, 0xFFF2CC33);
    // Cuts the hole of the ring. SDL_FillRect overwrites pixels without blending, so a fully
    // transparent colour erases the gold and leaves a rim 7 pixels wide on all four sides.
    FillCell(s, 0, {13, 25, 12, 14}, 0x00000000);
    // Starts at x 32, exactly where the ring ends (6 + 26), and is centred on the ring's height.
    FillCell(s, 0, {32, 28, 28, 8}, 0xFFF2CC33);
    FillCell(s, 0, {48, 36, 6, 10}, 0xFFF2CC33);
    // A gem: stacked bars narrowing downwards.
    for (int row = 0; row < 8; ++row) {
        // The first rows widen and the rest narrow: the insets are 18, 12, 6, 0, 5, 10, 15 and 20,
        // which gives widths from 16 up to 52 in row 3 and down to 12. The last bar ends at y 56,
        // inside the cell.
        const int inset = row < 3 ? (3 - row) * 6 : (row - 3) * 5;
        FillCell(s, 1, {6 + inset, 8 + row * 6, 52 - 2 * inset, 6},
                 row < 3 ? 0xFF7FF0FF : 0xFF30C8E8);
    }
    return Platform::SymbolSheet::Grid(s, 2, 1);
}

// The caller owns the result and must keep it while the widgets can still be clicked or typed
// into.
std::unique_ptr<GalleryScene> BuildGallery(Engine::Scene& scene,
                                           const Platform::TextureLoader& textures) {
    auto g = std::make_unique<GalleryScene>();
    Engine::SceneObject& root = scene.CreateObject("Gallery");
    g->root = &root;
    root.AddComponent<Engine::CanvasScaler>();
    g->canvas = &root.AddComponent<Engine::Canvas>();

    g->background = &Paint(Stretch(root, "Background"), BACKGROUND);

    g->title = &Write(Place(root, "Title", 20, 20, 680, 64), "Folio widget gallery", 44,
                      Engine::TextAnchor::UpperCenter);
    g->sizes[0] = &Write(Place(root, "Small", 20, 96, 680, 36), "Small text, left aligned", 24,
                         Engine::TextAnchor::UpperLeft);
    g->sizes[1] = &Write(Place(root, "Medium", 20, 136, 680, 44), "Medium, centred", 32,
                         Engine::TextAnchor::MiddleCenter);
    g->sizes[2] = &Write(Place(root, "Large", 20, 184, 680, 56), "Large, right", 40,
                         Engine::TextAnchor::LowerRight);
    g->richText =
        &Write(Place(root, "Rich", 20, 250, 680, 50),
               "<color=#FFD040>Gold</color>, <b>bold</b>, gems <sprite=1> and keys <sprite=0>", 30,
               Engine::TextAnchor::MiddleLeft);

    Engine::SceneObject& box = Place(root, "Paragraph", 20, 310, 680, 160);
    Paint(box, PANEL);
    g->paragraph = &Write(
        box,
        "A wrapped paragraph: the reader's text box breaks its lines at word boundaries inside "
        "its margins, and the renderer draws each word where the layout placed it.",
        26, Engine::TextAnchor::UpperLeft);
    g->paragraph->SetMargins({16, 16, 12, 12});

    // A scroll list, taller than its view, so the rows below it are clipped.
    Engine::SceneObject& list = Place(root, "ScrollList", 20, 490, 330, 400);
    Paint(list, PANEL).raycastTarget = true;
    g->scroll = &list.AddComponent<Engine::ScrollRect>();
    // Twenty rows at a pitch of 56 make 1120, of which the view shows 400. The row count and the
    // pitch are repeated in the loop below and must stay equal to these.
    Engine::SceneObject& content = Place(list, "Content", 0, 0, 330, 20 * 56);
    g->scroll->content = &content.rectTransform();
    g->listContent = &content;
    for (int i = 0; i < 20; ++i) {
        // Rows are 50 high on a pitch of 56, which leaves a gap of 6 between them.
        Engine::SceneObject& row =
            Place(content, "Row" + std::to_string(i), 0, static_cast<float>(i * 56), 330, 50);
        Paint(row, i % 2 == 0 ? ROW_A : ROW_B);
        Write(row, "Row " + std::to_string(i + 1), 26, Engine::TextAnchor::MiddleLeft)
            .SetMargins({16, 0, 0, 0});
    }

    Engine::SceneObject& button = Place(root, "Button", 380, 490, 320, 90);
    Paint(button, BUTTON).raycastTarget = true;
    g->button = &button.AddComponent<Engine::Button>();
    g->buttonLabel =
        &Write(Stretch(button, "Label"), "Press me", 32, Engine::TextAnchor::MiddleCenter);
    // A raw pointer is enough for the handlers: returning the unique_ptr moves only the pointer,
    // and the object stays at the same address.
    GalleryScene* state = g.get();
    g->button->onClick.Add([state] {
        ++state->clicks;
        state->buttonLabel->SetText("Pressed " + std::to_string(state->clicks));
    });

    Engine::SceneObject& toggle = Place(root, "Toggle", 380, 600, 320, 70);
    Paint(toggle, TOGGLE).raycastTarget = true;
    g->toggle = &toggle.AddComponent<Engine::Toggle>();
    g->checkMark = &Paint(Place(toggle, "Check", 10, 10, 50, 50), CHECK_MARK);
    // The check mark is attached before the state is set, so the toggle already has its graphic
    // when it is switched on.
    g->toggle->graphic = g->checkMark;
    g->toggle->SetIsOnWithoutNotify(true);
    Write(Place(toggle, "Label", 76, 0, 240, 70), "A toggle", 28, Engine::TextAnchor::MiddleLeft);

    Engine::SceneObject& field = Place(root, "Input", 380, 690, 320, 70);
    Paint(field, FIELD).raycastTarget = true;
    g->input = &field.AddComponent<Engine::InputField>();
    Engine::Label& typed = Write(Stretch(field, "Text"), "", 28, Engine::TextAnchor::MiddleLeft,
                                 {0.05f, 0.05f, 0.08f, 1});
    typed.SetMargins({14, 14, 0, 0});
    typed.SetWrapping(false);
    Engine::Label& hint = Write(Stretch(field, "Placeholder"), "Type here", 28,
                                Engine::TextAnchor::MiddleLeft, {0.5f, 0.5f, 0.55f, 1});
    hint.SetMargins({14, 14, 0, 0});
    // The field works through two separate labels, one for the typed text and one for the hint,
    // which share margins and size so that they line up.
    g->input->textComponent = &typed;
    g->input->placeholder = &hint;
    g->input->onSubmit.Add([state](const std::string&) { ++state->submits; });

    Engine::SceneObject& faded = Place(root, "Faded", 380, 780, 320, 110);
    g->faded = &faded.AddComponent<Engine::CanvasGroup>();
    // The alpha is set on the group, above both the panel and its label, so neither needs a faded
    // colour of its own.
    g->faded->SetAlpha(FADED_ALPHA);
    g->fadedPanel = &Paint(Stretch(faded, "Panel"), FADED_PANEL);
    Write(Stretch(faded, "Label"), "A faded group", 28, Engine::TextAnchor::MiddleCenter,
          {0, 0, 0, 1});

    // The animating window scales around its centre.
    Engine::SceneObject& window = root.CreateChild("Window");
    window.rectTransform().SetAnchors({0, 1}, {0, 1});
    // The position is that of the centre, measured from the top left corner with y pointing up.
    // Half of 680 by 340 is added to the corner at 20, 920, so the window covers x 20 to 700 and y
    // 920 to 1260 downwards.
    window.rectTransform().SetAnchoredPosition({20 + 340, -(920 + 170)});
    window.rectTransform().SetSizeDelta({680, 340});
    g->window = &window;
    Paint(window, WINDOW);
    Write(Place(window, "Title", 24, 20, 632, 50), "An animating window", 34,
          Engine::TextAnchor::UpperLeft);
    Write(Place(window, "Body", 24, 80, 420, 220),
          "It breathes between two scales; the dial beside fills three quarters.", 24,
          Engine::TextAnchor::UpperLeft)
        .SetWrapping(true);
    g->radial = &Paint(Place(window, "Dial", 470, 90, 180, 180), CHECK_MARK);
    g->radial->type = Engine::ImageType::Filled;
    g->radial->fillMethod = Engine::FillMethod::Radial360;
    // Three quarters of the circle is 270 degrees, as the text beside it says.
    g->radial->SetFillAmount(0.75f);
    // A plain white picture leaves the dial in the colour it was painted with. When it cannot be
    // made, the dial simply keeps no new sprite.
    if (auto picture = textures.Solid(4, 4, 0xFFFFFFFF, "dial")) {
        g->radial->sprite = picture.sprite;
    }
    // Starts with the shrinking half, so the window first appears at its full size.
    Breathe(window.AddComponent<Animation::AnimatedObject>(), false);
    return g;
}

}  // namespace folio::Gallery

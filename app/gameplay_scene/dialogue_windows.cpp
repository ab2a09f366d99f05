/*
 * Builds the left and right character dialogue windows and their answer buttons, mirroring one
 * layout by the left flag. BuildDialogueWindow makes a full-screen tap area, then the text box,
 * the speaker's plate, the answer column and the character, and hands them to the window component
 * together with paired show and hide modifiers. BuildDialogueVariant makes a single answer and is
 * called in a loop for the column. Nothing is played here: both builders leave their object
 * inactive and its texts empty.
 */
#include "app/gameplay_scene/dialogue_windows.h"

#include "app/gameplay_scene/reader_windows.h"
#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/layout_group.h"
#include "engine/scene_object.h"
#include "reader_ui/character_dialogue_window.h"
#include "reader_ui/dialogue_variant.h"
#include "ui/animated_object.h"
#include "ui/build.h"
#include "ui/paid_button.h"
#include "ui/skin.h"
#include "ui/theme.h"
#include "user/local.h"

namespace folio::App {

using namespace UI::Build;
namespace Theme = UI::Theme;
namespace Sprites = UI::SkinSprites;
using Engine::TextAnchor;
using Window = Reader::UI::CharacterDialogueWindow;

Reader::UI::DialogueVariant& BuildDialogueVariant(Engine::SceneObject& column, const UI::Skin& skin, int index) {
    using namespace DialogueLayout;
    Engine::SceneObject& object = Anchor(column, "Variant" + std::to_string(index), {0, 1}, {1, 1}, {0.5f, 1},
                                         {0, 0}, {0, Theme::BUTTON_HEIGHT});
    UI::PaidTextButton& button = PaidButton(object, skin, "");
    auto& variant = object.AddComponent<Reader::UI::DialogueVariant>();
    // The same PaidTextButton fills both roles, so the answer's button, paid look and text come
    // from one component.
    variant.button = &button;
    variant.paidLook = &button;
    variant.text = button.text;
    variant.text->SetWrapping(true);
    variant.minFontSize = Theme::FONT_MIN;
    variant.maxFontSize = Theme::FONT_BUTTON;
    variant.oneLineHeight = Theme::BUTTON_HEIGHT;
    variant.textPadding = VARIANT_TEXT_PADDING;
    variant.paidMargin = VARIANT_PRICE_WIDTH;
    // The {0} stays in the string as a placeholder; only the number of the gem sprite is filled in
    // here.
    variant.priceFormat = "{0} <sprite=" + std::to_string(UI::SYMBOL_GEM) + ">";
    variant.priceFormatBought = Lang::Local::Tr("Bought");
    // The price ends SPACING short of the right edge and is narrower by the same amount, so its
    // left side lies exactly 120 units in. That is the paidMargin given above; change the two
    // together or the answer's text and the price can overlap.
    variant.priceText = &Write(Anchor(object, "Price", {1, 0}, {1, 1}, {1, 0.5f}, {-Theme::SPACING, 0},
                                      {VARIANT_PRICE_WIDTH - Theme::SPACING, 0}),
                               "", Theme::FONT_SMALL, TextAnchor::MiddleRight, Theme::TEXT_ON_BUTTON);
    variant.priceText->SetWrapping(false);
    object.SetActive(false);
    return variant;
}

Window& BuildDialogueWindow(Engine::SceneObject& parent, Engine::SceneObject& characters, const UI::Skin& skin,
                            bool left) {
    using namespace ReaderLayout;
    using namespace DialogueLayout;
    // The whole screen takes the tap; it has no fade of its own (its parts animate).
    Engine::SceneObject& root = Stretch(parent, left ? "DialogueLeft" : "DialogueRight");
    // The image is fully transparent and is there only to be hit by taps.
    Paint(root, {0, 0, 0, 0}).raycastTarget = true;
    auto& rootGroup = root.AddComponent<Engine::CanvasGroup>();
    auto& window = root.AddComponent<Window>();
    window.interactableGroup = &rootGroup;
    window.bgShiftToRight = left;

    // The text box along the bottom.
    Engine::SceneObject& box = Anchor(root, "TextBox", {0, 0}, {1, 0}, {0.5f, 0}, {0, TEXT_PANEL_BOTTOM},
                                      {-2 * TEXT_PANEL_MARGIN, 0});
    SlicedPanel(box, skin, Sprites::PANEL, Theme::PANEL);
    box.AddComponent<Engine::CanvasGroup>();
    window.textBoxObj = &box.AddComponent<Animation::AnimatedObject>();
    window.windowRect = &box.rectTransform();
    // Everything in the box's height that is not text: padding above and below, plus the lower
    // half of the plate, which hangs into the box. It equals the top and bottom margins of the
    // text below, so the text gets exactly the height that is left.
    window.outerHeight = 2 * TEXT_PANEL_PADDING + TITLE_PLATE_HEIGHT / 2;
    window.minTextHeight = TEXT_PANEL_MIN_TEXT;
    box.rectTransform().SetSizeWithCurrentAnchors(1, window.outerHeight + window.minTextHeight);
    // The first four numbers are the starting anchors (min x, min y, max x, max y), the last four
    // the final ones. The box rises from 3% of its parent's height below its place; hiding runs
    // the same path backwards.
    window.textShowOffset = std::make_shared<Window::AnchorOffset>(0, -TEXT_SLIDE, 1, -TEXT_SLIDE, 0, 0, 1, 0);
    window.textHideOffset = std::make_shared<Window::AnchorOffset>(0, 0, 1, 0, 0, -TEXT_SLIDE, 1, -TEXT_SLIDE);
    window.text = &Write(Stretch(box, "Text",
                                 {TEXT_PANEL_PADDING, TEXT_PANEL_PADDING, TEXT_PANEL_PADDING + TITLE_PLATE_HEIGHT / 2,
                                  TEXT_PANEL_PADDING}),
                         "", Theme::FONT_BODY, TextAnchor::UpperLeft, Theme::TEXT);

    // The speaker's plate on the box's top edge, half above it, on the window's side.
    const float side = left ? 0.0f : 1.0f;
    // The side value is both anchor and pivot, so the plate grows inwards from its own corner;
    // only the sign of the inset has to be flipped by hand.
    Engine::SceneObject& plate =
        Anchor(box, "TitlePlate", {side, 1}, {side, 1}, {side, 0.5f},
               {left ? TEXT_PANEL_PADDING - 8 : -(TEXT_PANEL_PADDING - 8), 0}, {TITLE_PLATE_WIDTH, TITLE_PLATE_HEIGHT});
    SlicedPanel(plate, skin, Sprites::PLATE, Theme::PLATE);
    window.titleObj = &plate;
    window.title = &Write(Stretch(plate, "Text", {Theme::SPACING, Theme::SPACING, 4, 4}), "", Theme::FONT_SMALL,
                          TextAnchor::MiddleCenter, Theme::TEXT_ON_DARK);
    // With wrapping off, a long name shrinks towards FONT_MIN instead of breaking into a second
    // line.
    window.title->SetAutoSize(true, Theme::FONT_MIN, Theme::FONT_SMALL);
    window.title->SetWrapping(false);

    // The answers stand above the prompt strip (which sits above the text box), the last one
    // nearest the text.
    const float columnHeight = VARIANT_BUTTONS * (Theme::BUTTON_HEIGHT * 2 + VARIANT_SPACING);
    // The height leaves room for four answers of two button heights each, plus 16 units of spacing
    // per answer. The pivot is at the bottom, so the column's lower edge stays just above the
    // prompt.
    Engine::SceneObject& column =
        Anchor(root, "Variants", {0, 0}, {1, 0}, {0.5f, 0}, {0, PROMPT_BOTTOM + PROMPT_HEIGHT + Theme::SPACING},
               {-2 * (TEXT_PANEL_MARGIN + VARIANT_COLUMN_INSET), columnHeight});
    column.AddComponent<Engine::CanvasGroup>();
    auto& layout = column.AddComponent<Engine::VerticalLayoutGroup>();
    layout.childAlignment = TextAnchor::LowerCenter;
    layout.childControlWidth = true;
    layout.childForceExpandWidth = true;
    layout.SetSpacing(VARIANT_SPACING);
    window.variantsObj = &column.AddComponent<Animation::AnimatedObject>();
    // The gap between answers opens from 0 to 16 units on showing and closes again on hiding.
    window.variantsShowSpacing = std::make_shared<Window::Spacing>(0, VARIANT_SPACING);
    window.variantsHideSpacing = std::make_shared<Window::Spacing>(VARIANT_SPACING, 0);
    for (int i = 0; i < VARIANT_BUTTONS; ++i) {
        window.variants.push_back(&BuildDialogueVariant(column, skin, i));
    }

    // The character, on its half of the screen, slides in from its edge.
    const float from = left ? 0.0f : 1.0f - CHARACTER_WIDTH;
    // The left character spans 0 to 0.6 of the width and the right one 0.4 to 1, so the two places
    // share the middle fifth.
    const float to = from + CHARACTER_WIDTH;
    // The sign points to the window's own edge: the left character starts at -0.25 to 0.35, the
    // right one at 0.65 to 1.25.
    const float slide = left ? -CHARACTER_SLIDE : CHARACTER_SLIDE;
    Engine::SceneObject& character = Anchor(characters, left ? "CharacterLeft" : "CharacterRight", {from, 0},
                                            {to, 0}, {0.5f, 0}, {0, CHARACTER_BOTTOM}, {0, CHARACTER_HEIGHT});
    character.AddComponent<Engine::CanvasGroup>().SetAlpha(0);
    window.characterObj = &character.AddComponent<Animation::AnimatedObject>();
    Engine::SceneObject& anchor = Stretch(character, "Anchor");
    // Scaling works around the pivot, so with it at the bottom centre the feet stay in place: a
    // figure 1200 units high is drawn 960 high, still standing on the character's lower edge.
    anchor.rectTransform().SetPivot({0.5f, 0});
    anchor.rectTransform().SetLocalScale({CHARACTER_SCALE, CHARACTER_SCALE, 1});
    window.characterAnchor = &anchor;
    window.characterShowOffset =
        std::make_shared<Window::AnchorOffset>(from + slide, 0, to + slide, 0, from, 0, to, 0);
    window.characterHideOffset =
        std::make_shared<Window::AnchorOffset>(from, 0, to, 0, from + slide, 0, to + slide, 0);
    window.characterShowScaling = std::make_shared<Window::Scaling>(CHARACTER_START_SCALE, CHARACTER_START_SCALE, 1,
                                                                    1, 1, 1);
    window.characterHideScaling = std::make_shared<Window::Scaling>(1, 1, 1, CHARACTER_START_SCALE,
                                                                    CHARACTER_START_SCALE, 1);

    // This does not reach the character, which is a child of the characters layer and not of this
    // root; its own zero alpha is what hides it at first.
    root.SetActive(false);
    return window;
}

}  // namespace folio::App

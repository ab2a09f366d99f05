/*
 * Builds three reader windows as object trees and hands back the component that runs each, with
 * its texts empty and its part pointers set. The text and field windows share one sizing scheme:
 * outerHeight is the height around the text, minTextHeight the least the text gets, and the panel
 * starts at their sum. The text label is stretched with insets that add up to outerHeight, so it
 * takes exactly the rest as the panel grows. Changing an inset therefore means changing
 * outerHeight too.
 */
#include "app/gameplay_scene/reader_windows.h"

#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/input_field.h"
#include "engine/label.h"
#include "engine/scene_object.h"
#include "reader_ui/input_window.h"
#include "reader_ui/prompt_ui.h"
#include "reader_ui/text_window.h"
#include "ui/animated_object.h"
#include "ui/build.h"
#include "ui/skin.h"
#include "ui/theme.h"
#include "user/local.h"

namespace folio::App {

using namespace UI::Build;
namespace Theme = UI::Theme;
namespace Sprites = UI::SkinSprites;
using Engine::TextAnchor;

// Builds the text window inactive. Its animated object and canvas group are on the full-screen
// root, so they act on the panel and title plate together.
Reader::UI::TextWindow& BuildTextWindow(Engine::SceneObject& parent, const UI::Skin& skin) {
    using namespace ReaderLayout;
    // The whole screen takes the tap; the panel along the bottom shows the text.
    Engine::SceneObject& root = Stretch(parent, "TextWindow");
    Paint(root, {0, 0, 0, 0}).raycastTarget = true;
    auto& group = root.AddComponent<Engine::CanvasGroup>();
    auto& animated = root.AddComponent<Animation::AnimatedObject>();
    auto& window = root.AddComponent<Reader::UI::TextWindow>();
    window.windowAO = &animated;
    window.interactableGroup = &group;

    // Stretched along the parent's bottom edge. The negative width is taken off the parent's, so
    // on a 720 wide canvas the panel is 720 - 2 * 24 = 672 wide; its height is set below.
    Engine::SceneObject& panel = Anchor(root, "Panel", {0, 0}, {1, 0}, {0.5f, 0},
                                        {0, TEXT_PANEL_BOTTOM}, {-2 * TEXT_PANEL_MARGIN, 0});
    SlicedPanel(panel, skin, Sprites::PANEL, Theme::PANEL);
    window.windowRect = &panel.rectTransform();
    // Padding above and below plus the half of the title plate that hangs into the panel: 2 * 40 +
    // 60 / 2 = 110. With the 120 minimum for text the panel starts 230 high.
    window.outerHeight = 2 * TEXT_PANEL_PADDING + TITLE_PLATE_HEIGHT / 2;
    window.minTextHeight = TEXT_PANEL_MIN_TEXT;
    panel.rectTransform().SetSizeWithCurrentAnchors(1, window.outerHeight + window.minTextHeight);

    // The top inset is 40 + 30 = 70 and the bottom one 40, together the 110 of outerHeight.
    Engine::Label& text =
        Write(Stretch(panel, "Text",
                      {TEXT_PANEL_PADDING, TEXT_PANEL_PADDING,
                       TEXT_PANEL_PADDING + TITLE_PLATE_HEIGHT / 2, TEXT_PANEL_PADDING}),
              "", Theme::FONT_BODY, TextAnchor::UpperLeft, Theme::TEXT);
    window.text = &text;

    // The title plate sits on the panel's top edge, half above it.
    Engine::SceneObject& plate = Anchor(panel, "TitlePlate", {0, 1}, {0, 1}, {0, 0.5f},
                                        {TEXT_PANEL_PADDING - 8, 0},
                                        {TITLE_PLATE_WIDTH, TITLE_PLATE_HEIGHT});
    SlicedPanel(plate, skin, Sprites::PLATE, Theme::PLATE);
    Engine::Label& title = Write(Stretch(plate, "Text", {Theme::SPACING, Theme::SPACING, 4, 4}), "",
                                 Theme::FONT_SMALL, TextAnchor::MiddleCenter, Theme::TEXT_ON_DARK);
    title.SetAutoSize(true, Theme::FONT_MIN, Theme::FONT_SMALL);
    title.SetWrapping(false);
    window.title = &title;
    // The whole plate is handed over besides its label, so the plate can be hidden along with the
    // title.
    window.titleObj = &plate;

    root.SetActive(false);
    return window;
}

// Builds the field card from the bottom up: the Ok button, the field above it, then the question
// text, which takes the space left under the title.
Reader::UI::InputWindow& BuildInputWindow(Engine::SceneObject& parent, const UI::Skin& skin) {
    using namespace ReaderLayout;
    // The height is 0 for now, as it depends on the sums below.
    WindowParts parts = Window(parent, "FieldWindow", skin, {FIELD_CARD_WIDTH, 0});
    Engine::SceneObject& root = *parts.root;
    // The card moves up with the keyboard through the bottom edge of this frame.
    Engine::SceneObject& lift = Stretch(root, "Lift");
    // Moves the card from the window's root into the lift frame, so shifting the frame carries the
    // card along and leaves the root in place.
    parts.panel->SetParent(&lift);
    Engine::SceneObject& panel = *parts.panel;
    SetSkinSprite(*panel.GetComponent<Engine::Image>(), skin, Sprites::CARD, Theme::CARD);

    auto& window = root.AddComponent<Reader::UI::InputWindow>();
    window.windowAO = parts.animated;
    window.interactableGroup = parts.group;
    window.offsetRect = &lift.rectTransform();
    window.windowRect = &panel.rectTransform();

    const float pad = Theme::PADDING;
    const float titleHeight = Theme::FONT_TITLE * 1.4f;
    // Everything under the text: padding, button, gap, field and another gap. It serves both as
    // the text's bottom inset and as part of outerHeight, which keeps the two in step.
    const float below = pad + Theme::BUTTON_HEIGHT + Theme::SPACING + FIELD_HEIGHT + Theme::SPACING;
    window.outerHeight = pad + titleHeight + Theme::SPACING + below;
    window.minTextHeight = FIELD_MIN_TEXT;
    panel.rectTransform().SetSizeWithCurrentAnchors(1, window.outerHeight + window.minTextHeight);

    Engine::SceneObject& titleObj =
        Anchor(panel, "Title", {0, 1}, {1, 1}, {0.5f, 1}, {0, -pad}, {-2 * pad, titleHeight});
    window.title = &Write(titleObj, "", Theme::FONT_TITLE, TextAnchor::MiddleCenter, Theme::TEXT);
    window.title->SetAutoSize(true, Theme::FONT_MIN, Theme::FONT_TITLE);
    window.title->SetWrapping(false);
    window.text = &Write(Stretch(panel, "Text", {pad, pad, pad + titleHeight + Theme::SPACING, below}),
                         "", Theme::FONT_BODY, TextAnchor::UpperCenter, Theme::TEXT);

    // Its bottom edge is one gap above the button, so its top is one gap below the text.
    Engine::SceneObject& fieldObj = Anchor(panel, "Field", {0, 0}, {1, 0}, {0.5f, 0},
                                           {0, pad + Theme::BUTTON_HEIGHT + Theme::SPACING},
                                           {-2 * pad, FIELD_HEIGHT});
    SlicedPanel(fieldObj, skin, Sprites::INPUT_FRAME, Theme::INPUT).raycastTarget = true;
    auto& field = fieldObj.AddComponent<Engine::InputField>();
    Engine::Label& typed = Write(Stretch(fieldObj, "Text", {24, 24, 0, 0}), "", Theme::FONT_BODY,
                                 TextAnchor::MiddleLeft, Theme::TEXT);
    typed.SetWrapping(false);
    // The placeholder has the same insets and alignment as the typed text, so the two start at the
    // same spot.
    Engine::Label& hint = Write(Stretch(fieldObj, "Placeholder", {24, 24, 0, 0}),
                                Lang::Local::Tr("Your answer"), Theme::FONT_BODY,
                                TextAnchor::MiddleLeft, Theme::TEXT_MUTED);
    hint.SetWrapping(false);
    field.textComponent = &typed;
    field.placeholder = &hint;
    field.characterLimit = Reader::UI::InputWindow::ANSWER_CHARACTER_LIMIT;
    window.field = &field;

    Engine::SceneObject& ok = Anchor(panel, "Ok", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, pad},
                                     {Theme::BUTTON_MIN_WIDTH, Theme::BUTTON_HEIGHT});
    window.okButton = Button(ok, skin, Lang::Local::Tr("Ok")).button;
    return window;
}

// Builds the prompt inactive, centred with its bottom edge 380 above the parent's. A text panel at
// its smallest reaches 32 + 230 = 262, or 292 with the title plate, so the prompt clears it; a
// panel grown by more than 88 would meet it.
Reader::UI::PromptUI& BuildPromptUI(Engine::SceneObject& parent, const UI::Skin& skin) {
    using namespace ReaderLayout;
    Engine::SceneObject& root = Anchor(parent, "Prompt", {0.5f, 0}, {0.5f, 0}, {0.5f, 0},
                                       {0, PROMPT_BOTTOM}, {PROMPT_WIDTH, PROMPT_HEIGHT});
    root.AddComponent<Engine::CanvasGroup>();
    auto& animated = root.AddComponent<Animation::AnimatedObject>();
    SlicedPanel(root, skin, Sprites::PLATE, Theme::PLATE);
    auto& prompt = root.AddComponent<Reader::UI::PromptUI>();
    prompt.windowAO = &animated;
    prompt.text = &Write(Stretch(root, "Text", {Theme::SPACING, Theme::SPACING, 4, 4}), "",
                         Theme::FONT_SMALL, TextAnchor::MiddleCenter, Theme::TEXT_ON_DARK);
    // A long prompt shrinks to fit the slim plate, as wrapping is off.
    prompt.text->SetAutoSize(true, Theme::FONT_MIN, Theme::FONT_SMALL);
    prompt.text->SetWrapping(false);
    root.SetActive(false);
    return prompt;
}

}  // namespace folio::App

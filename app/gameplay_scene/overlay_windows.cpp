/*
 * Assembles the reader's overlay from scene objects and components and joins them by raw pointers,
 * keeping no state of its own. BuildOverlay is the entry and calls the other three builders: each
 * makes its object tree, adds its component and fills in the parts found inside that tree.
 * BuildOverlay then sets the pointers that run between components, so a menu or history window
 * built alone still lacks those links. The end-of-chapter and history windows become siblings of
 * the overlay's root, while the menu is its child and follows its active flag.
 */
#include "app/gameplay_scene/overlay_windows.h"

#include <memory>

#include "engine/animator.h"
#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/layout_group.h"
#include "engine/scene_object.h"
#include "engine/scroll_rect.h"
#include "engine/toggle.h"
#include "reader_ui/overlay/auto_advance.h"
#include "reader_ui/overlay/end_of_chapter_window.h"
#include "reader_ui/overlay/history_window.h"
#include "reader_ui/overlay/menu_ui.h"
#include "reader_ui/overlay/overlay_ui.h"
#include "reader_ui/overlay/reading_history.h"
#include "ui/animated_object.h"
#include "ui/animation_modifiers.h"
#include "ui/build.h"
#include "ui/modifier_clip.h"
#include "ui/skin.h"
#include "ui/theme.h"
#include "user/local.h"

namespace folio::App {

using namespace UI::Build;
namespace Theme = UI::Theme;
namespace Sprites = UI::SkinSprites;
using Engine::TextAnchor;
using Lang::Local;

namespace {

constexpr float TOOLTIP_FADE = 0.25f;
constexpr Color GLYPH_BACK{0.04f, 0.05f, 0.09f, 0.30f};
constexpr Color GLYPH_BAR{1, 1, 1, 0.75f};
constexpr float HISTORY_BLOCK_SPACING = 28;
constexpr float TITLE_HEIGHT = 56;

// Hidden until "ShowTooltip" turns on; fades in and out over TOOLTIP_FADE.
std::shared_ptr<Engine::AnimatorController> TooltipController() {
    using Animation::ModifierClip;
    using Animation::Modifiers::DisplayState;
    // The parameter and both conditions use OverlayUI's own constant, so the name cannot drift
    // from the one that component declares. After the first showing the machine only moves between
    // Show and Hide, since no transition leads back to Hidden.
    auto controller = std::make_shared<Engine::AnimatorController>();
    controller->AddParameter(Reader::UI::OverlayUI::SHOW_TOOLTIP, Engine::AnimatorParameterType::Bool, 0);
    const Engine::AnimatorCondition on{Reader::UI::OverlayUI::SHOW_TOOLTIP, Engine::AnimatorConditionMode::If, 0};
    const Engine::AnimatorCondition off{Reader::UI::OverlayUI::SHOW_TOOLTIP, Engine::AnimatorConditionMode::IfNot, 0};
    // Hidden has no clip, so it leaves the object as it was built. The tooltip must therefore
    // start with alpha 0, which BuildOverlay sets.
    controller->AddState("Hidden", 1, true).transitions.push_back({"Show", {on}, 0, std::nullopt});
    // Each state gets its clip and transition before the next AddState, so no reference is used
    // after the controller has taken in another state.
    auto& show = controller->AddState("Show", TOOLTIP_FADE, false);
    show.clip = std::make_shared<ModifierClip>(Animation::ModifierList{std::make_shared<DisplayState>(true)});
    show.transitions.push_back({"Hide", {off}, 0, std::nullopt});
    auto& hide = controller->AddState("Hide", TOOLTIP_FADE, false);
    hide.clip = std::make_shared<ModifierClip>(Animation::ModifierList{std::make_shared<DisplayState>(false)});
    hide.transitions.push_back({"Show", {on}, 0, std::nullopt});
    return controller;
}

// The three bars of the menu glyph on a faint plate, centred in the menu area.
void MenuGlyph(Engine::SceneObject& area, const UI::Skin& skin) {
    using namespace OverlayLayout;
    Engine::SceneObject& plate = Centre(area, "Glyph", 0.5f, 0.5f, {GLYPH_WIDTH, GLYPH_HEIGHT});
    // The colour is assigned again on the returned image, so the plate keeps this faint tint
    // whatever SlicedPanel chose for it.
    SlicedPanel(plate, skin, Sprites::PLATE, GLYPH_BACK).color = GLYPH_BACK;
    // The space left over is split evenly above and below the bars: (60 - 3 * 6 - 2 * 10) / 2 =
    // 11. The bars then start at 11, 27 and 43, and the last ends at 49, again 11 from the plate's
    // edge.
    const float top = (GLYPH_HEIGHT - 3 * GLYPH_BAR_HEIGHT - 2 * GLYPH_BAR_GAP) / 2;
    for (int i = 0; i < 3; ++i) {
        Paint(Place(plate, "Bar", (GLYPH_WIDTH - GLYPH_BAR_WIDTH) / 2,
                    top + static_cast<float>(i) * (GLYPH_BAR_HEIGHT + GLYPH_BAR_GAP), GLYPH_BAR_WIDTH,
                    GLYPH_BAR_HEIGHT),
              GLYPH_BAR);
    }
}

// A row of the menu with a label on the left and the switch's picture on the right.
Engine::Toggle& SwitchRow(Engine::SceneObject& row, const UI::Skin& skin, std::string_view text) {
    // The plate is the raycast target, so a tap anywhere on the row counts and not just one on the
    // switch.
    SlicedPanel(row, skin, Sprites::PLATE, Theme::PLATE).raycastTarget = true;
    auto& toggle = row.AddComponent<Engine::Toggle>();
    Write(Stretch(row, "Text", {Theme::SPACING + 8, 0, 0, 4}), text, Theme::FONT_BUTTON, TextAnchor::MiddleLeft,
          Theme::TEXT_ON_DARK)
        .SetWrapping(false);
    // The switch is half as high as a button and keeps a 120 to 68 shape; a height of 34, for
    // instance, gives a width of 60.
    const float height = Theme::BUTTON_HEIGHT * 0.5f;
    const float width = height * 120.0f / 68.0f;
    Engine::SceneObject& off = Anchor(row, "Switch", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-Theme::SPACING, 0},
                                      {width, height});
    Picture(off, skin, Sprites::TOGGLE_OFF, Theme::TOGGLE_OFF);
    Engine::Image& on = Picture(Stretch(off, "On"), skin, Sprites::TOGGLE_ON, Theme::TOGGLE_ON);
    // The "on" picture lies exactly over the "off" one and starts disabled, so a new row shows as
    // off. As the toggle's graphic it is the part that marks the state.
    on.SetEnabled(false);
    toggle.graphic = &on;
    return toggle;
}

}  // namespace

// Builds the menu hidden, with its buttons and switch in place. The links to auto-advance and the
// history window are not set here; BuildOverlay adds them once those exist.
Reader::UI::MenuUI& BuildReaderMenu(Engine::SceneObject& parent, const UI::Skin& skin) {
    using namespace OverlayLayout;
    Engine::SceneObject& root = Stretch(parent, "ReaderMenu");
    auto& rootGroup = root.AddComponent<Engine::CanvasGroup>();
    // The root covers its whole parent, so while hidden it must also let raycasts through, or an
    // invisible menu would swallow the taps meant for the page.
    rootGroup.SetAlpha(0);
    rootGroup.SetInteractable(false);
    rootGroup.SetBlocksRaycasts(false);
    auto& rootAO = root.AddComponent<Animation::AnimatedObject>();

    const float pad = Theme::SPACING + 8;
    // Room for three rows, the two gaps between them and the padding at both ends. A fourth row
    // needs another BUTTON_HEIGHT and SPACING here as well as its own Place call.
    const float height = 2 * pad + 3 * Theme::BUTTON_HEIGHT + 2 * Theme::SPACING;
    // The pivot is on the panel's right edge and the anchor on the parent's left edge, so at rest
    // the panel lies just outside the screen. Adding half the height to the offset puts its top
    // edge, not its centre, MENU_PANEL_TOP below the top.
    Engine::SceneObject& panel = Anchor(root, "Panel", {0, 1}, {0, 1}, {1, 0.5f},
                                        {0, -(MENU_PANEL_TOP + height / 2)}, {MENU_PANEL_WIDTH, height});
    SlicedPanel(panel, skin, Sprites::PANEL, Theme::PANEL).raycastTarget = true;
    // The panel has its own animated object besides the root's, so it can slide while the root is
    // animated separately.
    auto& leftAO = panel.AddComponent<Animation::AnimatedObject>();

    auto& menu = root.AddComponent<Reader::UI::MenuUI>();
    menu.rootAO = &rootAO;
    menu.leftAO = &leftAO;
    const float width = MENU_PANEL_WIDTH - 2 * pad;
    const float step = Theme::BUTTON_HEIGHT + Theme::SPACING;
    menu.homeBtn = Button(Place(panel, "Home", pad, pad, width, Theme::BUTTON_HEIGHT), skin, Local::Tr("Menu")).button;
    menu.historyBtn = Button(Place(panel, "History", pad, pad + step, width, Theme::BUTTON_HEIGHT), skin,
                             Local::Tr("History"), Sprites::BUTTON, Theme::BUTTON_SECONDARY)
                          .button;
    menu.autoToggle =
        &SwitchRow(Place(panel, "Auto", pad, pad + 2 * step, width, Theme::BUTTON_HEIGHT), skin, Local::Tr("Auto"));
    return menu;
}

// Builds the window with an empty list and a "no pages" text. The ReadingHistory it shows is not
// set here but in BuildOverlay.
Reader::UI::HistoryWindow& BuildHistoryWindow(Engine::SceneObject& parent, const UI::Skin& skin) {
    using namespace OverlayLayout;
    WindowParts parts = Window(parent, "HistoryWindow", skin, {HISTORY_WIDTH, HISTORY_HEIGHT});
    Engine::SceneObject& panel = *parts.panel;
    auto& window = parts.root->AddComponent<Reader::UI::HistoryWindow>();
    window.windowAO = parts.animated;
    window.interactableGroup = parts.group;

    const float pad = Theme::PADDING;
    // The title is inset by the same amount on both sides, which keeps it centred in the window
    // and clear of the close button on the right.
    Engine::Label& title = Write(Place(panel, "Title", pad + Theme::ICON_BUTTON, pad,
                                       HISTORY_WIDTH - 2 * (pad + Theme::ICON_BUTTON), TITLE_HEIGHT),
                                 Local::Tr("History"), Theme::FONT_TITLE, TextAnchor::MiddleCenter);
    title.SetWrapping(false);
    window.closeBtn = IconButton(Place(panel, "Close", HISTORY_WIDTH - Theme::SPACING - Theme::ICON_BUTTON,
                                       Theme::SPACING, Theme::ICON_BUTTON, Theme::ICON_BUTTON),
                                 skin, Sprites::CLOSE)
                          .button;

    const float top = pad + TITLE_HEIGHT + Theme::SPACING;
    const float viewWidth = HISTORY_WIDTH - 2 * pad;
    // The viewport takes what is left below the title, down to one padding above the bottom edge.
    Engine::SceneObject& viewport = Place(panel, "Viewport", pad, top, viewWidth, HISTORY_HEIGHT - top - pad);
    // The picture is fully transparent and is there to catch raycasts, so a drag that starts
    // between two blocks still lands on the scroll area.
    Paint(viewport, {0, 0, 0, 0}).raycastTarget = true;
    auto& scroll = viewport.AddComponent<Engine::ScrollRect>();
    // Tied to the viewport's top edge with its pivot there, the content is as wide as the viewport
    // and grows downwards from a height of 0.
    Engine::SceneObject& content = Anchor(viewport, "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
    auto& blocks = content.AddComponent<Engine::VerticalLayoutGroup>();
    blocks.SetSpacing(HISTORY_BLOCK_SPACING);
    blocks.childControlHeight = true;
    scroll.content = &content.rectTransform();
    window.scroll = &scroll;
    window.content = &content;
    // Entries get the viewport's full width, the same as the content's, so the two must change
    // together.
    window.entryWidth = viewWidth;
    // A child of the viewport and not of the content, so it neither scrolls nor takes a place in
    // the layout group.
    Engine::SceneObject& empty = Stretch(viewport, "Empty");
    Write(empty, Local::Tr("No pages read yet"), Theme::FONT_BODY, TextAnchor::MiddleCenter, Theme::TEXT_MUTED);
    window.emptyText = &empty;
    return window;
}

// Builds the window with empty title, chapter and info texts, which are left to be filled through
// the component's pointers.
Reader::UI::EndOfChapterWindow& BuildEndOfChapterWindow(Engine::SceneObject& parent, const UI::Skin& skin) {
    using namespace OverlayLayout;
    WindowParts parts = Window(parent, "EndOfChapterWindow", skin, {END_WINDOW_WIDTH, END_WINDOW_HEIGHT});
    Engine::SceneObject& panel = *parts.panel;
    panel.rectTransform().SetAnchoredPosition({0, -END_WINDOW_DROP});
    // Swaps the picture that Window gave the panel for the card. The result of GetComponent is
    // used unchecked, so this relies on the panel having an Image.
    SetSkinSprite(*panel.GetComponent<Engine::Image>(), skin, Sprites::CARD, Theme::CARD);
    auto& window = parts.root->AddComponent<Reader::UI::EndOfChapterWindow>();
    window.windowAO = parts.animated;
    window.interactableGroup = parts.group;

    const float pad = Theme::PADDING;
    const float width = END_WINDOW_WIDTH - 2 * pad;
    window.titleText = &Write(Place(panel, "Title", pad, pad, width, END_TITLE_HEIGHT), "", Theme::FONT_HEADLINE,
                              TextAnchor::MiddleCenter);
    // With wrapping off, a long title shrinks from the headline size down to the body size and
    // stays on one line.
    window.titleText->SetWrapping(false);
    window.titleText->SetAutoSize(true, Theme::FONT_BODY, Theme::FONT_HEADLINE);
    const float chapterTop = pad + END_TITLE_HEIGHT;
    window.chapterText = &Write(Place(panel, "Chapter", pad, chapterTop, width, END_CHAPTER_HEIGHT), "",
                                Theme::FONT_BODY, TextAnchor::MiddleCenter, Theme::TEXT_MUTED);
    window.chapterText->SetWrapping(false);

    Engine::SceneObject& info =
        Place(panel, "Info", pad, chapterTop + END_CHAPTER_HEIGHT + Theme::SPACING, width, END_INFO_HEIGHT);
    // The info block has its own group and animated object, so it can be animated apart from the
    // rest of the window.
    info.AddComponent<Engine::CanvasGroup>();
    window.infoPanelAO = &info.AddComponent<Animation::AnimatedObject>();
    window.infoText = &Write(Stretch(info, "Text"), "", Theme::FONT_TITLE, TextAnchor::MiddleCenter);
    window.infoText->SetRichText(true);
    window.infoText->SetAutoSize(true, Theme::FONT_SMALL, Theme::FONT_TITLE);

    Engine::SceneObject& button = Anchor(panel, "Continue", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, pad},
                                         {Theme::WINDOW_WIDTH - 2 * Theme::MARGIN - 60, Theme::BUTTON_HEIGHT});
    ButtonParts continueParts = Button(button, skin, Local::Tr("Get gift"));
    window.continueBtn = continueParts.button;
    window.continueText = continueParts.label;
    Engine::SceneObject& key = Anchor(button, "Key", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {Theme::SPACING + 4, 2},
                                      {KEY_ICON, KEY_ICON});
    Picture(key, skin, Sprites::KEY, Theme::ICON);
    // The key picture sits at the button's left end and stays off until something activates it
    // through continueKey.
    key.SetActive(false);
    window.continueKey = &key;
    return window;
}

OverlayParts BuildOverlay(Engine::SceneObject& parent, const UI::Skin& skin) {
    using namespace OverlayLayout;
    OverlayParts parts;
    // Built before the overlay's root, so it comes ahead of it among the parent's children; the
    // history window is added last.
    parts.endWindow = &BuildEndOfChapterWindow(parent, skin);

    Engine::SceneObject& root = Stretch(parent, "ReaderOverlay");
    // Switched off before any component is added, so none of them runs on the active object while
    // its pointers are still being filled in.
    root.SetActive(false);
    parts.overlay = &root.AddComponent<Reader::UI::OverlayUI>();
    parts.autoAdvance = &root.AddComponent<Reader::UI::AutoAdvance>();
    parts.history = &root.AddComponent<Reader::UI::ReadingHistory>();
    parts.overlay->tooltipTime = IDLE_TOOLTIP_TIME;
    parts.overlay->menuTime = IDLE_MENU_TIME;
    parts.overlay->endWindow = parts.endWindow;
    parts.overlay->autoAdvance = parts.autoAdvance;

    // The area takes the tap itself, so the page under it never turns.
    Engine::SceneObject& area = Place(root, "MenuArea", 0, 0, MENU_AREA_WIDTH, MENU_AREA_HEIGHT);
    Paint(area, {0, 0, 0, 0}).raycastTarget = true;
    MenuGlyph(area, skin);
    parts.overlay->menuArea = &area.rectTransform();

    Engine::SceneObject& tooltip = Place(root, "Tooltip", TOOLTIP_LEFT, TOOLTIP_TOP, TOOLTIP_WIDTH, TOOLTIP_HEIGHT);
    auto& tooltipGroup = tooltip.AddComponent<Engine::CanvasGroup>();
    tooltipGroup.SetAlpha(0);
    // The hint starts inside the menu area (its left edge is at 132, the area is 160 wide), so it
    // must not block the taps meant for what is under it.
    tooltipGroup.SetBlocksRaycasts(false);
    SlicedPanel(tooltip, skin, Sprites::BUBBLE_LEFT, Theme::CARD);
    // The insets are left, right, top and bottom. They leave 170 by 80 of the 232 by 124 bubble
    // for the text, with more room on the left and at the bottom.
    Engine::Label& hint = Write(Stretch(tooltip, "Text", {40, 22, 14, 30}), Local::Tr("Tap here for the menu"),
                                Theme::FONT_SMALL, TextAnchor::MiddleCenter);
    hint.SetAutoSize(true, Theme::FONT_MIN, Theme::FONT_SMALL);
    auto& animator = tooltip.AddComponent<Engine::Animator>();
    animator.SetController(TooltipController());
    parts.overlay->animator = &animator;

    parts.menu = &BuildReaderMenu(root, skin);
    parts.menu->autoAdvance = parts.autoAdvance;
    parts.overlay->menu = parts.menu;
    // The links run both ways: the menu and auto-advance point at each other, so neither may
    // outlive the other while still in use.
    parts.autoAdvance->menu = parts.menu;

    parts.historyWindow = &BuildHistoryWindow(parent, skin);
    // Two things go by the name "history": the window takes the ReadingHistory component, while
    // the menu, the overlay and auto-advance take the window.
    parts.historyWindow->history = parts.history;
    parts.menu->history = parts.historyWindow;
    parts.overlay->history = parts.historyWindow;
    parts.autoAdvance->history = parts.historyWindow;
    return parts;
}

}  // namespace folio::App

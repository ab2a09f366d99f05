/*
 * Builds the settings window as a tree of objects and hands its controls to `SettingsWindow`,
 * which does the work behind them. The title and close button go on the panel itself, while six
 * equal rows go under one canvas group. The language chooser and the help window are built last,
 * beside the settings under the same parent, and are linked to the window before its `Init`. The
 * caller gets all three back in `SettingsWindowParts`.
 */
#include "menu/build_settings_window.h"

#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/scene_object.h"
#include "engine/toggle.h"
#include "menu/help_window.h"
#include "menu/language_select_window.h"
#include "ui/build.h"
#include "ui/localized_text.h"

namespace folio::Menu::UI {
namespace {

namespace Theme = folio::UI::Theme;
using folio::UI::Build::Vec2;

constexpr float ROW_HEIGHT = Theme::BUTTON_HEIGHT;
constexpr float ROW_SPACING = Theme::SPACING;
constexpr Vec2 SWITCH_SIZE{104, 58};
constexpr float LANGUAGE_WIDTH = 300;
// Must equal the number of `row` calls below: music, notifications, language, account, clear and
// links. The window's height is computed from it, so a row added without raising it would run past
// the bottom padding.
constexpr int ROWS = 6;
constexpr Vec2 SIZE{Theme::WINDOW_WIDTH,
                    2 * Theme::PADDING + folio::UI::Build::TITLE_HEIGHT + Theme::SPACING + ROWS * ROW_HEIGHT + (ROWS - 1) * ROW_SPACING};

// A labelled switch: the "off" picture behind, the "on" picture shown while on.
Engine::Toggle& Switch(Engine::SceneObject& row, const folio::UI::Skin& skin, const std::string& caption) {
    using namespace folio::UI::Build;
    // `sizeDelta` serves as the width here because `row` places each row with a fixed size; the
    // caption gets what the switch and one gap leave.
    const float width = row.rectTransform().sizeDelta().x;
    folio::UI::Localize(Write(Place(row, "Caption", 0, 0, width - SWITCH_SIZE.x - Theme::SPACING, ROW_HEIGHT), "",
                              Theme::FONT_BODY, Engine::TextAnchor::MiddleLeft),
                        caption)
        .SetAutoSize(true, Theme::FONT_SMALL, Theme::FONT_BODY);
    Engine::SceneObject& object =
        Place(row, "Switch", width - SWITCH_SIZE.x, (ROW_HEIGHT - SWITCH_SIZE.y) / 2, SWITCH_SIZE.x, SWITCH_SIZE.y);
    // The "off" picture shares the toggle's object and fills the whole switch, so it is the one
    // that takes the pointer.
    Picture(object, skin, folio::UI::SkinSprites::TOGGLE_OFF, Theme::TOGGLE_OFF).raycastTarget = true;
    auto& toggle = object.AddComponent<Engine::Toggle>();
    toggle.graphic = &Picture(Stretch(object, "On"), skin, folio::UI::SkinSprites::TOGGLE_ON, Theme::TOGGLE_ON);
    return toggle;
}

}  // namespace

SettingsWindowParts BuildSettingsWindow(Engine::SceneObject& parent, const folio::UI::Skin& skin,
                                        Lang::LanguagesAsset& languages, LanguageIcons icons) {
    using namespace folio::UI::Build;
    WindowParts w = Window(parent, "SettingsWindow", skin, SIZE);
    auto& window = w.root->AddComponent<SettingsWindow>();
    window.windowAO = w.animated;
    window.languages = &languages;
    Engine::SceneObject& panel = *w.panel;
    const float inner = SIZE.x - 2 * Theme::PADDING;

    // The close button stays usable while the window waits for a sign-in or a language change.
    const TitleParts title = TitleRow(panel, skin, SIZE.x);
    folio::UI::Localize(*title.title, "Settings");
    window.closeBtn = title.close;
    Engine::SceneObject& controls = Stretch(panel, "Controls");
    window.interactableGroup = &controls.AddComponent<Engine::CanvasGroup>();

    float y = Theme::PADDING + TITLE_HEIGHT + Theme::SPACING;
    // Each call takes the next slot and moves `y` on, so the order of the calls is the order on
    // screen. After six calls the last row ends one padding above the window's lower edge.
    auto row = [&](const char* name) -> Engine::SceneObject& {
        Engine::SceneObject& object = Place(controls, name, Theme::PADDING, y, inner, ROW_HEIGHT);
        y += ROW_HEIGHT + ROW_SPACING;
        return object;
    };
    window.soundToggle = &Switch(row("Music"), skin, "Music");
    window.notificationsToggle = &Switch(row("Notifications"), skin, "Notifications");

    Engine::SceneObject& languageRow = row("Language");
    folio::UI::Localize(Write(Place(languageRow, "Caption", 0, 0, inner - LANGUAGE_WIDTH - Theme::SPACING, ROW_HEIGHT),
                              "", Theme::FONT_BODY, Engine::TextAnchor::MiddleLeft),
                        "Language")
        .SetAutoSize(true, Theme::FONT_SMALL, Theme::FONT_BODY);
    window.langBtn = &BuildLanguageButton(Place(languageRow, "LanguageButton", inner - LANGUAGE_WIDTH, 0,
                                                LANGUAGE_WIDTH, ROW_HEIGHT),
                                          skin, icons);

    // This label is left empty and not localized, unlike the others: it goes to the window as
    // `authGoogleText`, so its wording is the window's to set.
    ButtonParts account = Button(row("Account"), skin, "");
    window.authGoogleBtn = account.button;
    window.authGoogleText = account.label;
    ButtonParts clear = Button(row("Clear"), skin, "", folio::UI::SkinSprites::BUTTON, Theme::BUTTON_SECONDARY);
    folio::UI::Localize(*clear.label, "Clear cache");
    window.clearBtn = clear.button;
    Engine::SceneObject& links = row("Links");
    // Two halves and the gap between them fill the row exactly.
    const float half = (inner - Theme::SPACING) / 2;
    ButtonParts privacy = Button(Place(links, "PrivacyPolicy", 0, 0, half, ROW_HEIGHT), skin, "",
                                 folio::UI::SkinSprites::BUTTON, Theme::BUTTON_SECONDARY);
    folio::UI::Localize(*privacy.label, "Privacy policy");
    window.ppBtn = privacy.button;
    ButtonParts help = Button(Place(links, "Help", half + Theme::SPACING, 0, half, ROW_HEIGHT), skin, "",
                              folio::UI::SkinSprites::BUTTON, Theme::BUTTON_SECONDARY);
    folio::UI::Localize(*help.label, "Help");
    window.helpBtn = help.button;

    // The chooser and the help window open over the settings.
    SettingsWindowParts parts;
    parts.window = &window;
    // This is the last use of `icons`, so it can be moved; the language button above needed it
    // first.
    parts.languageSelect = &BuildLanguageSelectWindow(parent, skin, languages, std::move(icons));
    parts.helpWindow = &BuildHelpWindow(parent, skin);
    window.languageSelect = parts.languageSelect;
    window.helpWindow = parts.helpWindow;
    // Comes after the assignments above, so `Init` finds the controls and both child windows in
    // place.
    window.Init();
    return parts;
}

}  // namespace folio::Menu::UI

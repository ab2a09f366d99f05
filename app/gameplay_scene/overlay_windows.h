#pragma once
// The reader's overlay on the interface skin: the menu area in the top-left corner (a faint
// menu glyph that takes the tap, so it never turns the page), the hint bubble beside it, the
// reader menu's panel sliding in from the left, the history window and the end-of-chapter
// window, with the components that run them.
#include "engine/math.h"

namespace folio::Engine {
class SceneObject;
}
namespace folio::UI {
class Skin;
}
namespace folio::Reader::UI {
class AutoAdvance;
class EndOfChapterWindow;
class HistoryWindow;
class MenuUI;
class OverlayUI;
class ReadingHistory;
}  // namespace folio::Reader::UI

namespace folio::App {

// Layout of the overlay, in units of the 720 x 1280 canvas.
namespace OverlayLayout {
inline constexpr float MENU_AREA_WIDTH = 160;
inline constexpr float MENU_AREA_HEIGHT = 120;
inline constexpr float GLYPH_WIDTH = 76;
inline constexpr float GLYPH_HEIGHT = 60;
inline constexpr float GLYPH_BAR_WIDTH = 40;
inline constexpr float GLYPH_BAR_HEIGHT = 6;
inline constexpr float GLYPH_BAR_GAP = 10;
inline constexpr float TOOLTIP_LEFT = 132;
inline constexpr float TOOLTIP_TOP = 22;
// Narrow enough to stay clear of the gems counter, which shows at the top on paid pages.
inline constexpr float TOOLTIP_WIDTH = 232;
inline constexpr float TOOLTIP_HEIGHT = 124;
inline constexpr float MENU_PANEL_WIDTH = 280;
// Below the testers' bar (which stands under the menu area for testers).
inline constexpr float MENU_PANEL_TOP = 216;
inline constexpr float HISTORY_WIDTH = 660;
inline constexpr float HISTORY_HEIGHT = 1120;
inline constexpr float END_WINDOW_WIDTH = 620;
inline constexpr float END_WINDOW_HEIGHT = 560;
inline constexpr float END_INFO_HEIGHT = 180;
// Below the centre, clear of the reader menu's panel that stands beside it.
inline constexpr float END_WINDOW_DROP = 210;
inline constexpr float END_TITLE_HEIGHT = 64;
inline constexpr float END_CHAPTER_HEIGHT = 44;
inline constexpr float KEY_ICON = 52;
inline constexpr float IDLE_TOOLTIP_TIME = 8;
inline constexpr float IDLE_MENU_TIME = 15;
}  // namespace OverlayLayout

struct OverlayParts {
    Reader::UI::OverlayUI* overlay = nullptr;
    Reader::UI::MenuUI* menu = nullptr;
    Reader::UI::EndOfChapterWindow* endWindow = nullptr;
    Reader::UI::HistoryWindow* historyWindow = nullptr;
    Reader::UI::ReadingHistory* history = nullptr;
    Reader::UI::AutoAdvance* autoAdvance = nullptr;
};

// Builds the overlay into `parent`, inactive: the caller wires the reader's parts and then
// activates `overlay`'s object.
OverlayParts BuildOverlay(Engine::SceneObject& parent, const UI::Skin& skin);
Reader::UI::EndOfChapterWindow& BuildEndOfChapterWindow(Engine::SceneObject& parent, const UI::Skin& skin);
Reader::UI::HistoryWindow& BuildHistoryWindow(Engine::SceneObject& parent, const UI::Skin& skin);
Reader::UI::MenuUI& BuildReaderMenu(Engine::SceneObject& parent, const UI::Skin& skin);

}  // namespace folio::App

#pragma once
// The builders of the main view's own windows and the prompt strip, on the interface skin: the
// text window is a panel along the bottom of the screen with a title plate on its top edge;
// the field window a centred card with the question, the field and an Ok button; the prompt a
// slim plate above the text panel.
#include "engine/math.h"

namespace folio::Engine {
class SceneObject;
}
namespace folio::UI {
class Skin;
}
namespace folio::Reader::UI {
class InputWindow;
class PromptUI;
class TextWindow;
}  // namespace folio::Reader::UI

namespace folio::App {

// Layout of the reader's windows, in units of the 720 x 1280 canvas.
namespace ReaderLayout {
inline constexpr float TEXT_PANEL_MARGIN = 24;
inline constexpr float TEXT_PANEL_BOTTOM = 32;
inline constexpr float TEXT_PANEL_MIN_TEXT = 120;
inline constexpr float TEXT_PANEL_PADDING = 40;
inline constexpr float TITLE_PLATE_HEIGHT = 60;
inline constexpr float TITLE_PLATE_WIDTH = 320;
inline constexpr float FIELD_CARD_WIDTH = 620;
inline constexpr float FIELD_HEIGHT = 84;
inline constexpr float FIELD_MIN_TEXT = 80;
inline constexpr float PROMPT_HEIGHT = 56;
inline constexpr float PROMPT_WIDTH = 440;
inline constexpr float PROMPT_BOTTOM = 380;
}  // namespace ReaderLayout

Reader::UI::TextWindow& BuildTextWindow(Engine::SceneObject& parent, const UI::Skin& skin);
Reader::UI::InputWindow& BuildInputWindow(Engine::SceneObject& parent, const UI::Skin& skin);
Reader::UI::PromptUI& BuildPromptUI(Engine::SceneObject& parent, const UI::Skin& skin);

}  // namespace folio::App

#pragma once
// The builders of the two dialogue windows on the interface skin. Each window takes taps over
// the whole screen; its text box is a panel along the bottom with the speaker's plate on its top
// edge (on the window's side); the answer column stands above the prompt strip. The window's character
// stands in the characters layer, behind the views, on the window's half of the screen: it
// slides in from that edge and out to it.
#include "engine/math.h"

namespace folio::Engine {
class SceneObject;
}
namespace folio::UI {
class Skin;
}
namespace folio::Reader::UI {
class CharacterDialogueWindow;
class DialogueVariant;
}  // namespace folio::Reader::UI

namespace folio::App {

namespace DialogueLayout {
// The character's place: its width as a share of the screen, its height and bottom, and the
// scale its figures are drawn at (figures are authored 1200 units high).
inline constexpr float CHARACTER_WIDTH = 0.6f;
inline constexpr float CHARACTER_HEIGHT = 1200;
inline constexpr float CHARACTER_BOTTOM = 120;
inline constexpr float CHARACTER_SCALE = 0.8f;
// How far the character slides in from its edge, as a share of the screen, and its scale then.
inline constexpr float CHARACTER_SLIDE = 0.25f;
inline constexpr float CHARACTER_START_SCALE = 0.94f;
// The text box's slide as a share of the screen height.
inline constexpr float TEXT_SLIDE = 0.03f;
inline constexpr int VARIANT_BUTTONS = 4;
inline constexpr float VARIANT_SPACING = 16;
inline constexpr float VARIANT_COLUMN_INSET = 32;
inline constexpr float VARIANT_TEXT_PADDING = 32;
inline constexpr float VARIANT_PRICE_WIDTH = 120;
}  // namespace DialogueLayout

// One answer button (hidden) at the top of `column`: the dialogue's and the messenger panel's.
Reader::UI::DialogueVariant& BuildDialogueVariant(Engine::SceneObject& column, const UI::Skin& skin, int index);
// `left`: the "DL" window (character on the left, background shifting right); else "DR".
Reader::UI::CharacterDialogueWindow& BuildDialogueWindow(Engine::SceneObject& parent,
                                                         Engine::SceneObject& characters,
                                                         const UI::Skin& skin, bool left);

}  // namespace folio::App

#pragma once
// The builder of the messenger view on the interface skin: a phone-like card over the
// background with a header, the chat (a scroll view of bubbles with a tail on the speaker's
// side, names in the speaker's colour) and, along its bottom, the message bar that the answer
// panel grows out of.
#include <functional>

namespace folio::Engine {
class SceneObject;
}
namespace folio::UI {
class Skin;
}
namespace folio::Reader::UI {
class DialogueVariant;
class MessengerView;
}  // namespace folio::Reader::UI

namespace folio::App {

namespace MessengerLayout {
inline constexpr float PHONE_MARGIN = 28;
inline constexpr float PHONE_TOP = 120;
inline constexpr float PHONE_BOTTOM = 40;
inline constexpr float HEADER_HEIGHT = 96;
inline constexpr float BAR_HEIGHT = 60;
// The phone frame's bottom edge, which the bar keeps clear of.
inline constexpr float FRAME_BOTTOM = 12;
inline constexpr int ANSWER_BUTTONS = 4;
inline constexpr float ANSWER_SPACING = 12;
inline constexpr float NAME_HEIGHT = 36;
inline constexpr float SPEAKER_PADDING = 16;
// Inside a bubble, around its text (the tail side and the bottom leave room for the tail).
inline constexpr float BUBBLE_TAIL_SIDE = 40;
inline constexpr float BUBBLE_OTHER_SIDE = 26;
inline constexpr float BUBBLE_TOP = 22;
inline constexpr float BUBBLE_BOTTOM = 38;
inline constexpr float ADDED_TIME = 0.3f;
}  // namespace MessengerLayout

// `buildAnswer` makes one answer button under the panel's column.
using AnswerBuilder = std::function<Reader::UI::DialogueVariant&(Engine::SceneObject& column, int index)>;

Reader::UI::MessengerView& BuildMessengerView(Engine::SceneObject& parent, const UI::Skin& skin,
                                              const AnswerBuilder& buildAnswer);

}  // namespace folio::App

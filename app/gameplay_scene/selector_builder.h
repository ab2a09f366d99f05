#pragma once
// The builder of the selector window on the interface skin: a centred card with the tab strip
// at the top, the picture frame (it zooms on the head or the body as the open tab asks) with
// the browse arrows on its sides and the picture's caption on a plate along its bottom, room
// for the page's prompt strip, and the select button at the bottom; the yes/no confirmation is
// a dialog of its own under `dialogParent`, in front of the prompt.
namespace folio::Engine {
class SceneObject;
}
namespace folio::UI {
class Skin;
}
namespace folio::Reader::UI {
class IResourceInstantiateProvider;
class SelectorWindow;
}  // namespace folio::Reader::UI

namespace folio::App {

namespace SelectorLayout {
inline constexpr float CARD_WIDTH = 640;
inline constexpr float CARD_HEIGHT = 950;
inline constexpr float TAB_WIDTH = 200;
inline constexpr float TAB_HEIGHT = 72;
inline constexpr float FRAME_HEIGHT = 540;
inline constexpr float FRAME_INSET = 14;
inline constexpr float CAPTION_HEIGHT = 60;
inline constexpr float CAPTION_WIDTH = 360;
inline constexpr float SELECT_WIDTH = 340;
inline constexpr float ARROW_SIZE = 76;
// How far the frame zooms in, and the point it zooms towards (fractions of the frame).
inline constexpr float HEAD_ZOOM = 2.4f;
inline constexpr float HEAD_PIVOT_Y = 0.96f;
inline constexpr float BODY_ZOOM = 1.6f;
inline constexpr float BODY_PIVOT_Y = 0.7f;
inline constexpr float ZOOM_TIME = 0.25f;
}  // namespace SelectorLayout

// `resources` builds the pictures; null leaves only the captions.
Reader::UI::SelectorWindow& BuildSelectorWindow(Engine::SceneObject& parent, Engine::SceneObject& dialogParent,
                                                const UI::Skin& skin,
                                                Reader::UI::IResourceInstantiateProvider* resources);

}  // namespace folio::App

#pragma once
// Autoplay presses controls as a person does: a pointer down and up at the control's centre,
// through the program's pointer input, so whatever lies in front of the control gets the press.
namespace folio::Engine {
class PointerInput;
class RectTransform;
}  // namespace folio::Engine

namespace folio::App {

void Tap(Engine::PointerInput& pointers, const Engine::RectTransform& control);

}  // namespace folio::App

/*
 * Copies the preferred size of the object's layout group into its rectangle on the chosen axes; an
 * object without such a group is left alone.
 */
#include "menu/layout_fit.h"

#include "engine/layout_group.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"

namespace folio::Menu::UI {

void FitToLayout::Apply() {
    const auto* group = sceneObject().GetComponent<Engine::LayoutGroup>();
    if (group == nullptr) {
        return;
    }
    auto& rt = sceneObject().rectTransform();
    Engine::Vec2 size = rt.sizeDelta();
    if (fitWidth) {
        size.x = group->preferredWidth();
    }
    if (fitHeight) {
        size.y = group->preferredHeight();
    }
    // Written only on a difference, so a settled rectangle isn't set again every frame.
    if (size.x != rt.sizeDelta().x || size.y != rt.sizeDelta().y) {
        rt.SetSizeDelta(size);
    }
}

}  // namespace folio::Menu::UI

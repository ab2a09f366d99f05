/*
 * Gathers the figure's dynamic parts into a list before the first call, so a part added by a
 * callback is not reached, and no callback may destroy a later one.
 */
#include "reader_ui/dynamic_part.h"

#include <vector>

#include "engine/scene_object.h"

namespace folio::Reader::UI {

void CallDynamicParts(Engine::SceneObject& figure, DynamicCall call) {
    std::vector<IDynamicPart*> parts;
    figure.GetComponentsInChildren(parts, true);
    for (IDynamicPart* part : parts) {
        switch (call) {
            case DynamicCall::Show: part->OnShow(); break;
            case DynamicCall::Update: part->OnUpdate(); break;
            case DynamicCall::Hide: part->OnHide(); break;
        }
    }
}

}  // namespace folio::Reader::UI

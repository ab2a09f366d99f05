#pragma once
// A component of a figure that reacts to the figure's showing: called by the window that shows
// the figure when it is shown, when it serves a new page (or its show animation ended), and
// when it starts to hide.

#include <cstdint>

namespace folio::Engine {
class SceneObject;
}

namespace folio::Reader::UI {

class IDynamicPart {
public:
    virtual ~IDynamicPart() = default;
    virtual void OnShow() = 0;
    virtual void OnUpdate() = 0;
    virtual void OnHide() = 0;
};

enum class DynamicCall : uint8_t { Show, Update, Hide };

// Makes the call on every dynamic part of the figure (inactive ones too), in drawing order. A
// part's raised error ends the call there and reaches the caller.
void CallDynamicParts(Engine::SceneObject& figure, DynamicCall call);

}  // namespace folio::Reader::UI

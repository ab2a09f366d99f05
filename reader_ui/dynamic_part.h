#pragma once
// A component of a figure that reacts to the figure's showing: called by the window that shows
// the figure when it is shown, when it serves a new page (or its show animation ended), and
// when it starts to hide.

namespace folio::Reader::UI {

class IDynamicPart {
public:
    virtual ~IDynamicPart() = default;
    virtual void OnShow() = 0;
    virtual void OnUpdate() = 0;
    virtual void OnHide() = 0;
};

}  // namespace folio::Reader::UI

#pragma once
// Slides the background sideways, with an eased anchor movement, when a dialogue character
// enters on the other side. The background starts at the right position.

#include <memory>

#include "engine/component.h"
#include "reader_ui/background_parts.h"

namespace folio::Animation {
class AnimatedObject;
namespace Modifiers {
class RTAnchorOffset;
}
}  // namespace folio::Animation

namespace folio::Reader::UI {

class NovelBackShifter final : public Engine::Component, public INovelBackShifter {
public:
    NovelBackShifter() : Component(Engine::Tick::None) {}

    // Set in the scene: what moves, and the anchor movements to the left and right positions.
    Animation::AnimatedObject* shiftObj = nullptr;
    std::shared_ptr<Animation::Modifiers::RTAnchorOffset> shiftLeftOffset;
    std::shared_ptr<Animation::Modifiers::RTAnchorOffset> shiftRightOffset;

    // Moves the background to the right (or left) over `time` seconds; false when it is on that
    // side already and nothing moves.
    bool ShiftOffset(bool toRight, float time) override;
    bool currentShiftIsRight() const { return currentShiftIsRight_; }

private:
    bool currentShiftIsRight_ = true;
};

}  // namespace folio::Reader::UI

/*
 * Remembers which side the background is on and starts a shift only when the requested side
 * differs.
 */
#include "reader_ui/novel_back_shifter.h"

#include "ui/animated_object.h"
#include "ui/animation_modifiers.h"

namespace folio::Reader::UI {

bool NovelBackShifter::ShiftOffset(bool toRight, float time) {
    if (toRight == currentShiftIsRight_) {
        return false;
    }
    currentShiftIsRight_ = toRight;
    const auto& offset = toRight ? shiftRightOffset : shiftLeftOffset;
    // The side changes and the result is true even without an object or offset to play.
    if (shiftObj != nullptr && offset) {
        shiftObj->PlayOneShot(time, nullptr, {std::make_shared<Animation::Modifiers::FadingAnimation>(offset)});
    }
    return true;
}

}  // namespace folio::Reader::UI

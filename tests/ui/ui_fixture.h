#pragma once
// A 720 x 1280 canvas in a real frame loop with pointer input and the fake text layout, for
// the windows built by their builders on a skin without pictures.

#include <gtest/gtest.h>

#include "tests/ui/canvas_fixture.h"
#include "tests/ui/scene_fixture.h"

namespace folio::testing {

class UiFixture : public SceneFixture, public CanvasFixture {
protected:
    UiFixture() : CanvasFixture(world, scene, loop) {}

    // Enough frames for any show or hide animation to end.
    void Settle() { Frames(40, DT); }
};

}  // namespace folio::testing

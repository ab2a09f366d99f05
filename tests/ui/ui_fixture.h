#pragma once
// A 720 x 1280 canvas in a real frame loop with pointer input and the fake text layout, for
// the windows built by their builders on a skin without pictures.

#include <gtest/gtest.h>

#include "engine/canvas.h"
#include "engine/pointer_input.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "tests/support/fake_text_layout.h"
#include "tests/ui/scene_fixture.h"
#include "ui/skin.h"

namespace folio::testing {

class UiFixture : public SceneFixture {
protected:
    UiFixture() {
        world.SetTextLayout(&text);
        canvasObject.AddComponent<Engine::CanvasScaler>();
        canvas = &canvasObject.AddComponent<Engine::Canvas>();
        canvas->SetScreen({720, 1280});
        pointers.SetCanvas(canvas);
    }

    static Engine::Vec2 CentreOf(const Engine::SceneObject& o) {
        Engine::Vec3 c[4];
        o.rectTransform().GetWorldCorners(c);
        return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    }
    // A press and release on the object's centre, then a frame.
    void Tap(const Engine::SceneObject& o) {
        const Engine::Vec2 at = CentreOf(o);
        pointers.PointerDown(1, at);
        pointers.PointerUp(1, at);
        Frames(1, DT);
    }
    // Enough frames for any show or hide animation to end.
    void Settle() { Frames(40, DT); }

    static constexpr float DT = 1.0f / 60;
    FakeTextLayout text;
    Engine::SceneObject& canvasObject = scene.CreateObject("Canvas");
    Engine::Canvas* canvas = nullptr;
    Engine::PointerInput pointers{world, loop};
    UI::Skin skin;
};

}  // namespace folio::testing

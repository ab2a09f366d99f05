#pragma once
// A 720 x 1280 canvas on a scene, with pointer input, the fake text layout and a skin without
// pictures, and the tap a person makes on it. The fixture that derives from it owns the world,
// the scene and the frame loop, and builds them before this part.

#include "engine/canvas.h"
#include "engine/frame_loop.h"
#include "engine/pointer_input.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "tests/support/fake_text_layout.h"
#include "ui/skin.h"

namespace folio::testing {

class CanvasFixture {
protected:
    static constexpr float DT = 1.0f / 60;

    CanvasFixture(Engine::World& world, Engine::Scene& scene, Engine::FrameLoop& loop)
        : canvasObject(scene.CreateObject("Canvas")), pointers(world, loop), loop_(loop) {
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
        PressAndRelease(o);
        loop_.Tick(DT);
    }
    // The same tap dispatched at once, without a frame: what the click starts can be looked at
    // before a frame polls the network (a loopback answer can come back within one frame).
    void TapNow(const Engine::SceneObject& o) {
        PressAndRelease(o);
        pointers.Dispatch();
    }

    FakeTextLayout text;
    Engine::SceneObject& canvasObject;
    Engine::Canvas* canvas = nullptr;
    Engine::PointerInput pointers;
    UI::Skin skin;

private:
    void PressAndRelease(const Engine::SceneObject& o) {
        const Engine::Vec2 at = CentreOf(o);
        pointers.PointerDown(1, at);
        pointers.PointerUp(1, at);
    }

    Engine::FrameLoop& loop_;
};

}  // namespace folio::testing

#pragma once
// Screens on the real game server: the user storage's channel (the sample content makes everyone
// a tester) and a 720 x 1280 canvas in the same frame loop, with pointer input, the fake text
// layout, a skin without pictures, the player-wait registry and a reader that outlive the scene.

#include <gtest/gtest.h>

#include "engine/canvas.h"
#include "engine/pointer_input.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "story/reader.h"
#include "tests/support/fake_text_layout.h"
#include "tests/user/user_fixture.h"
#include "ui/player_waits.h"
#include "ui/skin.h"

namespace folio::testing {

class UserUiTest : public UserTest {
protected:
    UserUiTest() : UserUiTest(ServerSetup{}) {}
    explicit UserUiTest(ServerSetup setup) : UserTest(std::move(setup)) {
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
    void Tap(const Engine::SceneObject& o) {
        const Engine::Vec2 at = CentreOf(o);
        pointers.PointerDown(1, at);
        pointers.PointerUp(1, at);
        frames.Tick();
    }
    // Enough frames for any show or hide animation to end.
    void Animate() { frames.Tick(40); }

    // These outlive the scene, whose parts let go of them as they go.
    UI::PlayerWaits waits;
    Reader::Reader reader;
    Engine::World world{frames.loop};
    Engine::Scene& scene = world.CreateScene("Test");
    FakeTextLayout text;
    Engine::SceneObject& canvasObject = scene.CreateObject("Canvas");
    Engine::Canvas* canvas = nullptr;
    Engine::PointerInput pointers{world, frames.loop};
    UI::Skin skin;
};

}  // namespace folio::testing

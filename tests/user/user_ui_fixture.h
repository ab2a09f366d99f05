#pragma once
// Screens on the real game server: the user storage's channel (the sample content makes everyone
// a tester) and a 720 x 1280 canvas in the same frame loop, with pointer input, the fake text
// layout, a skin without pictures, the player-wait registry and a reader that outlive the scene.

#include <gtest/gtest.h>

#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/world.h"
#include "story/reader.h"
#include "tests/ui/canvas_fixture.h"
#include "tests/user/user_fixture.h"
#include "ui/player_waits.h"

namespace folio::testing {

// The world and its scene, after the player-wait registry and the reader, which outlive the
// scene (its parts let go of them as they go).
struct UserUiScene {
    explicit UserUiScene(Engine::FrameLoop& loop) : world(loop) {}

    UI::PlayerWaits waits;
    Reader::Reader reader;
    Engine::World world;
    Engine::Scene& scene = world.CreateScene("Test");
};

class UserUiTest : public UserTest, public UserUiScene, public CanvasFixture {
protected:
    UserUiTest() : UserUiTest(ServerSetup{}) {}
    explicit UserUiTest(ServerSetup setup)
        : UserTest(std::move(setup)), UserUiScene(frames.loop), CanvasFixture(world, scene, frames.loop) {}

    // Enough frames for any show or hide animation to end.
    void Animate() { frames.Tick(40); }
};

}  // namespace folio::testing

#pragma once
// A world with one scene, ticked at a fixed step.

#include <gtest/gtest.h>

#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace folio::testing {

class SceneFixture : public ::testing::Test {
protected:
    Engine::FrameLoop loop;
    Engine::World world{loop};
    Engine::Scene& scene = world.CreateScene("Test");

    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) {
            loop.Tick(dt);
        }
    }
};

}  // namespace folio::testing

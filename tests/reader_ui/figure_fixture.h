/*
 * Turns a figure key into a scene object for tests that need real loading. The constructor fills
 * the catalog and then wires the loader; Build starts the loader's routine on the scene's host and
 * ticks the loop until a figure or an error arrives. The outcome comes back as a value, so a test
 * can check a failed build like a successful one.
 */
#pragma once
// Figure parts in the in-memory catalog, and building keys through the loader at fixed ticks.

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <utility>

#include "engine/routine.h"
#include "tests/reader_ui/figure_scene.h"

namespace folio::testing {

class FigureFixture : public ::testing::Test, public FigureScene {
protected:
    FigureFixture() {
        catalog.Add("harbor/figures/anna_body_part", PartPrefab("anna_body_part", 2, "[1000, 2000]", "[100, 200, 300, 400]"));
        catalog.Add("harbor/figures/body_part", PartPrefab("body_part", 2, "[1000, 2000]", "[0, 0, 10, 10]"));
        catalog.Add("common/figures/dress_part", PartPrefab("dress_part", 0, "[1200, 1800]", "[0, 900, 1200, 900]"));
        catalog.Add("harbor/figures/hair_part", PartPrefab("hair_part", 1, "[1000, 2100]", "[300, 0, 400, 500]"));
        catalog.Add("harbor/figures/bare_part", R"({"name": "bare_part"})");
        catalog.Add("harbor/figures/keeper_face_part", FACE_PART);
        catalog.Add("harbor/figures/sailor", R"({"name": "sailor"})");
        // Comes after the last Add, because Ready collects the catalog's locations as they stand
        // at that moment.
        Ready();
        place.rectTransform().SetSizeDelta({600, 1000});
    }

    // Builds the key through the loader; the figure, or null with the routine's failure.
    struct Built {
        Engine::SceneObject* figure = nullptr;
        std::string error;
        int callbacks = 0;
    };
    // An exception from the loader surfaces at the co_await, inside this wrapper, and becomes text
    // in built.
    static Engine::Routine Capture(Engine::Routine routine, Built& built) {
        try {
            co_await std::move(routine);
        } catch (const std::exception& e) {
            built.error = e.what();
        }
    }
    Built Build(const std::string& key) {
        Built built;
        host.StartRoutine(Capture(loader.Instantiate(key,
                                                     [&built](Engine::SceneObject& made) {
                                                         built.figure = &made;
                                                         ++built.callbacks;
                                                     }),
                                  built));
        // At most 20 ticks of 0.1 s, 2 s of scene time; a build that neither finishes nor fails by
        // then returns with figure and error both empty.
        for (int i = 0; i < 20 && built.figure == nullptr && built.error.empty(); ++i) {
            Tick();
        }
        return built;
    }
    // Frames until the destroyed objects are gone.
    void Settle() { Tick(2); }
};

}  // namespace folio::testing

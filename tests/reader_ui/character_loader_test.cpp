// The character loader on the real resource container: plain keys, assembled figures, their
// placement and release, and the table errors of bad specs.

#include "reader_ui/character_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader_ui/emotion_part.h"
#include "story/table_error.h"
#include "tests/reader_ui/figure_fixture.h"
#include "ui/layout_components.h"

namespace folio::Reader::UI {
namespace {

using testing::FigureFixture;

std::vector<std::string> ChildNames(const Engine::SceneObject& object) {
    std::vector<std::string> names;
    for (size_t i = 0; i < object.childCount(); ++i) {
        names.push_back(object.GetChild(i).name());
    }
    return names;
}

class CharacterLoaderTest : public FigureFixture {};

TEST_F(CharacterLoaderTest, BuildsPlainKeysAndAssemblesPartsInOffsetOrder) {
    struct Case {
        std::string key;
        // Children of the figure, bottom first; none for a plain figure.
        std::vector<std::string> stacked;
        // Resource names recorded for the figure, in the key's order.
        std::vector<std::string> parts;
        // Checked for assembled figures alone. The figure covers its widest and tallest parts: the
        // body of anna is 1000 x 2000 and the dress brings the width to 1200; adding hair raises
        // the height to 2100.
        Engine::Vec2 size;
    };
    const std::vector<Case> cases = {
        // The character's own body, the shared dress.
        {"anna: body, dress", {"dress_part", "anna_body_part"}, {"anna_body_part", "dress_part"}, {1200, 2000}},
        // Offsets 2, 0, 1 stack as 0, 1, 2.
        {"anna : body, dress, hair",
         {"dress_part", "hair_part", "anna_body_part"},
         {"anna_body_part", "dress_part", "hair_part"},
         {1200, 2100}},
        // Another character falls back to the shared body.
        {"bob: hair, body", {"hair_part", "body_part"}, {"hair_part", "body_part"}, {1000, 2100}},
        {"sailor", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(loader.Contains(c.key));
        const auto built = Build(c.key);
        ASSERT_NE(built.figure, nullptr) << built.error;
        Engine::SceneObject& figure = *built.figure;
        EXPECT_EQ(built.callbacks, 1);
        EXPECT_EQ(ChildNames(figure), c.stacked);
        // A plain key yields the container's own object, which the loader does not track. An
        // assembled figure is a new object named by the whole key, and the loader keeps its parts
        // by figure so that it can release them later.
        if (c.stacked.empty()) {
            EXPECT_EQ(figure.name(), "sailor");
            EXPECT_TRUE(loader.generated().empty());
            EXPECT_EQ(catalog.live.count(&figure), 1u);
        } else {
            EXPECT_EQ(figure.name(), c.key);
            ASSERT_EQ(loader.generated().count(&figure), 1u);
            const auto& info = loader.generated().at(&figure);
            EXPECT_EQ(info.parts, c.parts);
            EXPECT_EQ(info.objects.size(), c.parts.size());
            EXPECT_EQ(figure.rectTransform().sizeDelta(), c.size);
            const auto* scaler = figure.GetComponent<folio::UI::RectScaler>();
            ASSERT_NE(scaler, nullptr);
            EXPECT_FALSE(scaler->scaleWidth());
            EXPECT_TRUE(scaler->scaleHeight());
            for (size_t i = 0; i < figure.childCount(); ++i) {
                // Each part is anchored by its bottom centre to the bottom centre of the figure,
                // at scale 1, so parts of different sizes line up.
                const Engine::RectTransform& rect = figure.GetChild(i).rectTransform();
                EXPECT_EQ(rect.anchorMin(), (Engine::Vec2{0.5f, 0}));
                EXPECT_EQ(rect.anchorMax(), (Engine::Vec2{0.5f, 0}));
                EXPECT_EQ(rect.pivot(), (Engine::Vec2{0.5f, 0}));
                EXPECT_EQ(rect.localScale(), (Engine::Vec3{1, 1, 1}));
            }
            // The rect counts from the top left, the position from the bottom centre: x is 100 +
            // 300 / 2 - 1000 / 2 = -250, and y is 2000 - 200 - 400 = 1400.
            if (Engine::SceneObject* body = figure.FindChild("anna_body_part")) {
                // (100, 200, 300, 400) cut from 1000 x 2000.
                EXPECT_EQ(body->rectTransform().anchoredPosition(), (Engine::Vec2{-250, 1400}));
                EXPECT_EQ(body->rectTransform().sizeDelta(), (Engine::Vec2{300, 400}));
            }
        }
        loader.Unload(&figure);
        Settle();
        EXPECT_TRUE(catalog.live.empty());
        EXPECT_TRUE(loader.generated().empty());
    }
}

TEST_F(CharacterLoaderTest, FigureScalesToTheHeightOfItsPlace) {
    const auto built = Build("anna: body, dress");
    ASSERT_NE(built.figure, nullptr) << built.error;
    built.figure->SetParent(&place);
    Tick();
    // 1000 high place, 2000 high figure; the width does not count.
    EXPECT_FLOAT_EQ(built.figure->rectTransform().localScale().x, 0.5f);
    EXPECT_FLOAT_EQ(built.figure->rectTransform().localScale().y, 0.5f);
}

TEST_F(CharacterLoaderTest, BadSpecsRaiseTheirTableErrorsAndLeaveNothingBuilt) {
    struct Case {
        std::string key;
        std::string error;
    };
    // In two cases the bad part follows a good one, so the body of anna may already be built when
    // the error comes and then has to be given back as well.
    const std::vector<Case> cases = {
        {"anna: , ;", "[Table Error] Invalid parts format: 'anna: , ;'"},
        {"anna: body, cape", "[Table Error] Part 'cape_part' for 'anna: body, cape' is not found"},
        {"anna: body, bare, dress", "[Table Error] Part `bare_part` has no PartInfo component"},
        {"ghost", "Resource not found: `ghost`. Possibly missing alias, or alias parameters."},
    };
    // Counted so that a half-assembled figure left standing at the top of the scene is noticed,
    // even if the loader no longer lists it.
    const size_t roots = scene.rootCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const auto built = Build(c.key);
        EXPECT_EQ(built.figure, nullptr);
        EXPECT_EQ(built.callbacks, 0);
        EXPECT_EQ(built.error, c.error);
        Settle();
        EXPECT_TRUE(catalog.live.empty());
        EXPECT_TRUE(loader.generated().empty());
        EXPECT_EQ(scene.rootCount(), roots);
    }
    // A well-formed key with an absent part is merely false, while a key with no parts at all
    // raises the same kind of error as building it.
    EXPECT_FALSE(loader.Contains("anna: body, cape"));
    EXPECT_FALSE(loader.Contains("ghost"));
    try {
        (void)loader.Contains("anna:");
        ADD_FAILURE() << "a parts key without parts must raise";
    } catch (const TableError& e) {
        EXPECT_STREQ(e.what(), "[Table Error] Invalid parts format: 'anna:'");
    }
}

TEST_F(CharacterLoaderTest, AFigureIsReleasedOnceAndPlainObjectsGoBackToTheContainer) {
    const auto figure = Build("anna: body, dress, hair");
    const auto sailor = Build("sailor");
    ASSERT_NE(figure.figure, nullptr);
    ASSERT_NE(sailor.figure, nullptr);

    loader.Unload(figure.figure);
    // Parts go back in the key's order, not the stacking order, which would put the dress first.
    EXPECT_EQ(catalog.released, (std::vector<std::string>{"anna_body_part", "dress_part", "hair_part"}));
    // Again, in the same frame and after the figure is gone: nothing.
    loader.Unload(figure.figure);
    Settle();
    loader.Unload(figure.figure);
    // The count stays at three, and no foreign release means that the loader did not take the
    // finished figure for a plain object and hand it to the container.
    EXPECT_EQ(catalog.released.size(), 3u);
    EXPECT_EQ(catalog.foreignReleases, 0);

    loader.Unload(sailor.figure);
    EXPECT_EQ(catalog.released.back(), "sailor");
    loader.Unload(nullptr);
    Settle();
    EXPECT_TRUE(catalog.live.empty());
}

TEST_F(CharacterLoaderTest, ABuildStoppedHalfWayOrReleasedMeanwhileLeavesNothing) {
    // Builds now wait for FinishHeld(), so the test decides at which point of the assembly it
    // steps in.
    catalog.holdInstantiations = true;
    std::vector<Engine::SceneObject*> handed;
    auto collect = [&handed](Engine::SceneObject& made) { handed.push_back(&made); };

    // Stopped while its second part is being built.
    auto run = host.StartRoutine(loader.Instantiate("anna: body, dress, hair", collect));
    Tick();
    catalog.FinishHeld();
    Tick();
    ASSERT_EQ(loader.generated().size(), 1u);
    // The figure now has its anna_body_part, while dress_part has been asked for but is still
    // held. Stopping the routine must release what the figure owns without a call to Unload().
    host.StopRoutine(run);
    EXPECT_TRUE(loader.generated().empty());
    EXPECT_EQ(catalog.released, std::vector<std::string>{"anna_body_part"});

    // Released by its owner before the build ended: the parts still coming go back too.
    host.StartRoutine(loader.Instantiate("anna: body, dress", collect));
    Tick();
    // The figure is listed after one tick, before its first part has arrived, which lets an owner
    // release it this early.
    Engine::SceneObject* figure = loader.generated().begin()->first;
    loader.Unload(figure);
    // This also completes dress_part from the stopped build. That routine is gone, so nobody takes
    // the object, and it is the one still live at the end.
    catalog.FinishHeld();
    Tick(2);
    catalog.FinishHeld();
    Settle();
    EXPECT_TRUE(loader.generated().empty());
    // Neither build reached its callback: a figure is handed over once it is complete, not before.
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(catalog.released.back(), "anna_body_part");
    EXPECT_EQ(catalog.live.size(), 1u) << "only the part the stopped build never took";
}

TEST_F(CharacterLoaderTest, BuiltFiguresFollowTheLoadersReader) {
    const auto built = Build("keeper: body, face");
    ASSERT_NE(built.figure, nullptr) << built.error;
    auto* emotion = built.figure->FindChild("keeper_face_part")->GetComponent<EmotionPart>();
    ASSERT_NE(emotion, nullptr);
    // Compared by address: the face follows the very reader the loader has, not a copy.
    EXPECT_EQ(emotion->reader(), &reader);
}

TEST_F(CharacterLoaderTest, DestroyingTheLoaderReleasesItsFigures) {
    ASSERT_NE(Build("anna: body, dress").figure, nullptr);
    ASSERT_NE(Build("bob: hair").figure, nullptr);
    EXPECT_EQ(loader.generated().size(), 2u);
    // The loader goes down with the root, and no Unload() is called, so giving the parts back
    // falls to the loader's own teardown.
    root.Destroy();
    Settle();
    EXPECT_TRUE(catalog.live.empty());
}

}  // namespace
}  // namespace folio::Reader::UI

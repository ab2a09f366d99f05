// The emotion part on an assembled figure: the cross-fade on its Animator at fixed ticks,
// following the reader's "emotion" parameter, and its end with the figure.

#include "reader_ui/emotion_part.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/canvas_group.h"
#include "engine/frame_loop.h"
#include "engine/world.h"
#include "reader_ui/dynamic_part.h"
#include "story/table_error.h"
#include "tests/reader_ui/figure_fixture.h"

namespace folio::Reader::UI {
namespace {

class EmotionPartTest : public testing::FigureFixture {
protected:
    void SetUp() override {
        const auto built = Build("keeper: body, face");
        ASSERT_NE(built.figure, nullptr) << built.error;
        figure = built.figure;
        figure->SetParent(&place);
        face = figure->FindChild("keeper_face_part");
        part = face->GetComponent<EmotionPart>();
        ASSERT_NE(part, nullptr);
        // As the windows show a figure.
        CallDynamicParts(*figure, DynamicCall::Show);
        Tick();
    }
    Engine::SceneObject& Face(const std::string& emotion) const { return *face->FindChild("face_" + emotion); }
    bool Shown(const std::string& emotion) const { return Face(emotion).activeSelf(); }
    float Alpha(const std::string& emotion) const { return Face(emotion).GetComponent<Engine::CanvasGroup>()->alpha(); }
    // The emotion whose face is drawn on top of the others.
    std::string Top() const { return face->GetChild(face->childCount() - 1).name().substr(5); }
    void ExpectAlone(const std::string& emotion) const {
        for (const char* e : {"calm", "happy", "angry"}) {
            EXPECT_EQ(Shown(e), e == emotion) << e;
        }
        EXPECT_FLOAT_EQ(Alpha(emotion), 1);
        EXPECT_EQ(part->curObj(), &Face(emotion));
        EXPECT_EQ(part->curEmotion(), emotion);
    }
    void Feel(const std::string& emotion) {
        reader.SetParam("emotion", emotion);
        CallDynamicParts(*figure, DynamicCall::Update);
    }

    Engine::SceneObject* figure = nullptr;
    Engine::SceneObject* face = nullptr;
    EmotionPart* part = nullptr;
};

TEST_F(EmotionPartTest, ShowsTheDefaultAtFullAlphaThenFadesTheNewFaceOverTheOld) {
    ExpectAlone("calm");
    Feel("happy");
    Tick(2);
    ExpectAlone("happy");

    Feel("angry");
    EXPECT_EQ(Top(), "angry");
    EXPECT_TRUE(Shown("angry"));
    EXPECT_FLOAT_EQ(Alpha("angry"), 0);
    Tick();
    // 0.1 s into 0.2 s: half way, over the happy face.
    EXPECT_FLOAT_EQ(Alpha("angry"), 0.5f);
    EXPECT_TRUE(Shown("happy"));
    EXPECT_FLOAT_EQ(Alpha("happy"), 1);
    EXPECT_EQ(Top(), "angry");
    EXPECT_EQ(part->curObj(), &Face("happy"));
    EXPECT_EQ(part->curEmotion(), "angry");
    Tick();
    ExpectAlone("angry");
    // Nothing changed: an update does nothing.
    part->OnUpdate();
    Tick(3);
    ExpectAlone("angry");
}

TEST_F(EmotionPartTest, LeavingThePageReturnsToTheDefaultAndShowingStartsThereAgain) {
    Feel("angry");
    Tick(2);
    ExpectAlone("angry");
    reader.ResetParam("emotion");
    EXPECT_TRUE(part->updateEmotion());
    part->OnUpdate();
    Tick(2);
    ExpectAlone("calm");

    Feel("happy");
    Tick();
    // Shown for a new figure mid-fade: the default at once, then the parameter's emotion.
    part->OnShow();
    Tick();
    ExpectAlone("calm");
    part->OnUpdate();
    Tick(2);
    ExpectAlone("happy");
}

TEST_F(EmotionPartTest, AChangeDuringAFadeLeavesNoStrayFace) {
    Feel("happy");
    Tick(2);
    Feel("angry");
    Tick();
    // To a third face: the one fading in goes, the new one fades over the old.
    Feel("calm");
    EXPECT_FALSE(Shown("angry"));
    EXPECT_TRUE(Shown("happy"));
    EXPECT_EQ(Top(), "calm");
    Tick();
    EXPECT_FLOAT_EQ(Alpha("calm"), 0.5f);
    Tick();
    ExpectAlone("calm");

    Feel("angry");
    Tick();
    // Back to the face still under the fade.
    Feel("calm");
    ExpectAlone("calm");
    Tick(3);
    ExpectAlone("calm");
}

TEST_F(EmotionPartTest, AnUnknownEmotionRaisesAndKeepsTheFaceOnScreen) {
    try {
        Feel("sad");
        ADD_FAILURE() << "an emotion without a face must raise";
    } catch (const TableError& e) {
        EXPECT_STREQ(e.what(), "[Table Error] Emotion `sad` is not found");
    }
    Tick(3);
    ExpectAlone("calm");
    part->defaultEmotion = "sleepy";
    EXPECT_THROW(part->OnShow(), TableError);
}

TEST_F(EmotionPartTest, ListensToTheReaderOnlyWhileEnabled) {
    part->OnUpdate();
    EXPECT_FALSE(part->updateEmotion());
    part->SetEnabled(false);
    reader.SetParam("emotion", "happy");
    EXPECT_FALSE(part->updateEmotion());
    part->SetEnabled(true);
    reader.SetParam("emotion", "angry");
    EXPECT_TRUE(part->updateEmotion());
    reader.SetParam("weather", "storm");
    part->OnUpdate();
    Tick(2);
    ExpectAlone("angry");
}

TEST_F(EmotionPartTest, SwitchedOffAndOnTheFigureShowsOnlyItsCurrentFace) {
    Feel("happy");
    Tick();
    figure->SetActive(false);
    Tick();
    figure->SetActive(true);
    Tick(3);
    ExpectAlone("happy");
}

TEST_F(EmotionPartTest, AReleasedFigureHearsNothingMore) {
    Feel("happy");
    Tick();
    loader.Unload(figure);
    Settle();
    EXPECT_TRUE(catalog.live.empty());
    // The part is gone; the reader's events must not reach it.
    reader.SetParam("emotion", "angry");
    reader.ResetParam("emotion");
    Tick(2);
}

TEST(EmotionPartAuthoringTest, SetInfoFillsThePairsInTheMapsOrderAndTheyFade) {
    Engine::FrameLoop loop;
    Engine::World world{loop};
    Engine::SceneObject& face = world.CreateScene("Authoring").CreateObject("face");
    Engine::SceneObject& sad = face.CreateChild("sad");
    Engine::SceneObject& calm = face.CreateChild("calm");
    auto& part = face.AddComponent<EmotionPart>();
    part.SetInfo("calm", {{"sad", &sad}, {"calm", &calm}});
    ASSERT_EQ(part.emotions.size(), 2u);
    EXPECT_EQ(part.emotions[0].key, "calm");
    EXPECT_EQ(part.emotions[0].emotion, &calm);
    EXPECT_EQ(part.emotions[1].key, "sad");
    EXPECT_TRUE(part.HasEmotion("sad"));
    EXPECT_FALSE(part.HasEmotion("angry"));

    // Without a reader the default is the emotion to show.
    part.OnShow();
    loop.Tick(0.1f);
    EXPECT_TRUE(calm.activeSelf());
    EXPECT_FALSE(sad.activeSelf());
    part.OnUpdate();
    loop.Tick(0.1f);
    EXPECT_EQ(part.curEmotion(), "calm");
    EXPECT_EQ(part.curObj(), &calm);
}

}  // namespace
}  // namespace folio::Reader::UI

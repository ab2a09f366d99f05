// The coordinator driving the real background, effect layer and music over the chapter's
// container: what each page loads, shows and releases, and when the page is handed over.

#include <gtest/gtest.h>

#include "reader_ui/reader_ui.h"
#include "tests/reader_ui/background_scene.h"
#include "tests/reader_ui/recording_parts.h"
#include "tests/story/table_builder.h"
#include "tests/support/log_capture.h"

namespace folio::testing {
namespace {

using Reader::UI::ReaderUI;

class ReaderBackground : public ::testing::Test {
protected:
    ReaderBackground() {
        for (const char* picture : {"harbor", "tower"}) {
            pack.AddSprite(std::string("novel/backgrounds/") + picture, NamedSprite(picture));
        }
        pack.Add("common/effects/rain", R"({"name": "rain", "rect": {"size": [960, 1280]}})");
        bg.Build();
        Engine::SceneObject& coordinator = canvas.root.CreateChild("ReaderUI");
        ui = &coordinator.AddComponent<ReaderUI>();
        ui->reader = &reader;
        ui->backUI = bg.parts.backUI;
        ui->backEffect = bg.parts.backEffect;
        ui->sound = bg.parts.sound;
        main = &coordinator.CreateChild("Main").AddComponent<RecordingView>(calls, "main");
        ui->behaviours = {main};
    }
    // Ticks until the view shows a page; the seconds that took.
    float WaitShown() {
        float waited = 0;
        for (int i = 0; i < 600 && !main->showing; ++i) {
            canvas.loop.Tick(0.02f);
            waited += 0.02f;
        }
        EXPECT_TRUE(main->showing);
        return waited;
    }
    std::string Shown(const Engine::Image* slot) const {
        return slot->enabled() && slot->sprite ? slot->sprite->name : std::string();
    }

    // The pack and the reader outlive the scene that uses them.
    PrefabCatalog pack;
    ::folio::Reader::Reader reader;
    HeadlessCanvas canvas;
    BackgroundScene bg{pack, canvas.loop, canvas.root};
    CallLog calls;
    ReaderUI* ui = nullptr;
    RecordingView* main = nullptr;
    Reader::UI::SavedVariants saved;
    LogCapture log;
};

TEST_F(ReaderBackground, PagesLoadWhatChangesKeepTheOldUntilTheirAnimationEndsAndReleaseIt) {
    ui->Init(std::nullopt, saved, nullptr);
    reader.Init(Table({Row({{ID, "1"}, {TYPE, "T"}, {BG_IMG, "harbor"}, {BG_ANIM, "fade_in"}, {BG_EFFECT, "rain"}}),
                       Row({{ID, "2"}, {TYPE, "T"}, {BG_IMG, "harbor"}, {BG_ANIM, "fade_in"}}),
                       Row({{ID, "3"}, {TYPE, "T"}, {BG_IMG, "tower"}, {BG_ANIM, "fade_out"}, {BG_EFFECT, "none"}}),
                       Row({{ID, "4"}, {TYPE, "T"}, {BG_ANIM, "spin"}})}),
                Json::object(), {}, 0);
    ui->Show();
    // The page waits for the 1 s fade-in of its picture.
    EXPECT_NEAR(WaitShown(), 1.0f, 0.15f);
    EXPECT_EQ(Shown(bg.parts.backUI->bgImage), "harbor");
    ASSERT_NE(bg.parts.backEffect->effectObj(), nullptr);
    EXPECT_TRUE(bg.parts.backEffect->effectObj()->activeInHierarchy());

    // The same picture and animation again: nothing loads and the page comes at once.
    main->Read();
    EXPECT_LT(WaitShown(), 0.15f);
    EXPECT_EQ(pack.loads["novel/backgrounds/harbor"], 1);

    // A new picture with a two-state animation, and the effect removed.
    main->Read();
    for (int i = 0; i < 30; ++i) {  // 0.6 s: into the second state
        canvas.loop.Tick(0.02f);
    }
    EXPECT_FALSE(main->showing);
    EXPECT_EQ(Shown(bg.parts.backUI->prevBgImage), "harbor");
    EXPECT_EQ(pack.releases["novel/backgrounds/harbor"], 0);
    EXPECT_TRUE(pack.released.empty());
    WaitShown();
    EXPECT_EQ(pack.releases["novel/backgrounds/harbor"], 1);
    EXPECT_EQ(pack.released, (std::vector<std::string>{"rain"}));
    EXPECT_EQ(Shown(bg.parts.backUI->bgImage), "tower");
    EXPECT_EQ(Shown(bg.parts.backUI->prevBgImage), "");

    // An animation the background lacks: a table error, and the page goes on.
    main->Read();
    EXPECT_LT(WaitShown(), 0.15f);
    EXPECT_TRUE(log.Contains("[Table Error] Animation `spin` not found"));

    // Leaving the reader lets everything go.
    ui->Hide(true);
    canvas.loop.Tick(0.02f);
    EXPECT_EQ(pack.releases["novel/backgrounds/tower"], 1);
    EXPECT_EQ(bg.parts.backUI->key(), "");
    EXPECT_TRUE(pack.live.empty());
}

}  // namespace
}  // namespace folio::testing

// The coordinator with the real reader on small tables and recording views and parts.
#include "reader_ui/reader_ui.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "tests/reader_ui/recording_parts.h"
#include "tests/story/table_builder.h"
#include "tests/support/log_capture.h"

namespace folio::testing {
namespace {

using Reader::UseVariantResult;
using Reader::UI::ReaderUI;

// Wires a ReaderUI to a real reader, two recording views and recording background and music parts.
// All of these doubles write to the one log, so a test can check the order of calls across them.
class ReaderUITest : public ::testing::Test {
protected:
    ReaderUITest() {
        Engine::Scene& scene = world.CreateScene("Gameplay");
        Engine::SceneObject& root = scene.CreateObject("ReaderUI");
        ui = &root.AddComponent<ReaderUI>();
        ui->reader = &reader;
        ui->backUI = &back;
        ui->sound = &music;
        main = &root.CreateChild("Main").AddComponent<RecordingView>(log, "main");
        messenger = &root.CreateChild("Messenger").AddComponent<RecordingView>(log, "messenger");
        ui->behaviours = {main, messenger};
    }

    // The coordinator is initialised before the reader and shown after both. The result of
    // WaitShown is dropped, so a test whose page is meant to stay hidden can use Start too; it
    // then costs the full 600 frames, ten seconds of frame time.
    void Start(const std::string& csv, std::optional<std::string> aliases = std::nullopt,
               ReaderUI::CanUseVariants canUse = nullptr) {
        ui->Init(aliases, saved, std::move(canUse));
        reader.Init(csv, Json::object(), {}, 0);
        ui->Show();
        WaitShown();
    }
    // Ticks until a view shows its page (at most a generous number of frames).
    bool WaitShown() {
        for (int i = 0; i < 600; ++i) {
            if (Showing() != nullptr) {
                return true;
            }
            loop.Tick(1.0f / 60.0f);
        }
        return false;
    }
    // Null while a page is being prepared or has just been read, because RecordingView clears its
    // flag in both PreparePage and Read.
    RecordingView* Showing() const {
        return main->showing ? main : (messenger->showing ? messenger : nullptr);
    }
    void Turn() {
        ASSERT_NE(Showing(), nullptr);
        // Read clears the view's flag before the turn starts, so WaitShown cannot be satisfied by
        // the page being left.
        Showing()->Read();
        WaitShown();
    }
    // Empties the log in place, because the views and parts hold a pointer to it. Logged then sees
    // only lines written since.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
    bool Logged(std::string_view line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    Engine::FrameLoop loop;
    CallLog log;
    Reader::Reader reader;
    RecordingBackUI back{log};
    RecordingSound music{log};
    // Declared after the loop, the log, the reader and both parts, so it is destroyed before them,
    // and the objects inside it do not outlive those they point to.
    Engine::World world{loop};
    ReaderUI* ui = nullptr;
    RecordingView* main = nullptr;
    RecordingView* messenger = nullptr;
    Reader::UI::SavedVariants saved;
};

// Names in braces are looked up lower-cased, so the entry `Hero=never` is not reached. Spaces
// around `=` and inside the value's braces are dropped, as `both` shows. One missing variable
// makes the whole alias empty, not half filled.
TEST_F(ReaderUITest, AliasesFollowTheVariables) {
    Start(Table({Row({{ID, "1"}, {TYPE, "T"}, {BG_IMG, "forest"}, {TEXT, "{hero}!"}}),
                 Row({{ID, "2"}, {TYPE, "T"}, {THEN, "name = Ann"}}),
                 Row({{ID, "3"}, {TYPE, "T"}})}),
          "title:hero={name};back:forest=forest_day\ntitle:Hero=never\n"
          "title:pair={name} and {other}\ntitle:both = { name }/{gold};\ngarbage line");
    EXPECT_TRUE(Logged("load back forest_day"));
    struct Case {
        const char* text;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"[{hero}]", "[]", "[Ann]"},
        {"[{Hero}]", "[]", "[Ann]"},           // looked up lower-cased: "hero"
        {"[{pair}]", "[]", "[]"},              // "other" never exists
        {"[{ hero }] {}", "[{ hero }] {}", "[{ hero }] {}"},  // not a placeholder
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui->ReplaceAliases(c.text), c.before) << c.text;
    }
    // Page 2 sets name to Ann. The same strings then give other results, so replacement reads the
    // variables at each call.
    Turn();
    for (const Case& c : cases) {
        EXPECT_EQ(ui->ReplaceAliases(c.text), c.after) << c.text;
    }
    reader.SetParam("gold", "12");
    EXPECT_EQ(ui->ReplaceAliases("{both}"), "Ann/12");
    reader.ResetParam("name");
    EXPECT_EQ(ui->ReplaceAliases("{hero}"), "");
    EXPECT_EQ(ui->ReplaceAliases("{both}"), "");
}

// The variable name holds the literal text {gold}. One pass gives "{gold} has 5"; scanning the
// result again would give "5 has 5".
TEST_F(ReaderUITest, TextAVariableBringsInIsNotScannedAgain) {
    Start(Table({Row({{ID, "1"}, {TYPE, "T"}, {THEN, "name = Ann"}})}),
          "title:line={name} has {gold};title:имя=Имя");
    reader.SetParam("name", "{gold}");
    reader.SetParam("gold", "5");
    EXPECT_EQ(ui->ReplaceAliases("{line}"), "{gold} has 5");
    // The alias key is in small letters and the text asks with a capital, so lower-casing has to
    // cover Cyrillic as well as ASCII.
    EXPECT_EQ(ui->ReplaceAliases("{Имя}"), "Имя");
    EXPECT_EQ(ui->GetResName("back", "unknown"), "unknown");
}

TEST_F(ReaderUITest, BackgroundAndMusicLoadOnlyWhatChanges) {
    Start(Table({Row({{ID, "1"}, {TYPE, "T"}, {BG_IMG, "harbor"}, {BG_SOUND, "waves"}}),
                 Row({{ID, "2"}, {TYPE, "T"}, {BG_IMG, "harbor"}}),
                 Row({{ID, "3"}, {TYPE, "T"}, {BG_SOUND, "silence"}}),
                 Row({{ID, "4"}, {TYPE, "T"}}),
                 Row({{ID, "5"}, {TYPE, "T"}, {BG_SOUND, "bell"}})}),
          "sound:waves=waves_night");
    // The view prepares first, then come both loads, and nothing is shown or played until both are
    // done. The view hears "loaded" after that and "shown" last.
    EXPECT_EQ(Take(), (std::vector<std::string>{"main on", "main prepare 1", "load back harbor",
                                                "load music waves_night", "show back harbor",
                                                "play music waves_night", "main loaded 1",
                                                "main shown 1"}));
    Turn();
    EXPECT_EQ(Take(), (std::vector<std::string>{"main prepare 2", "main loaded 2", "main shown 2"}));
    Turn();
    EXPECT_EQ(Take(), (std::vector<std::string>{"main prepare 3", "stop music", "main loaded 3",
                                                "main shown 3"}));
    Turn();
    // The parameter stays "silence" until a page names music again: stopped, nothing loaded.
    EXPECT_FALSE(Logged("load music waves_night"));
    Take();
    Turn();
    EXPECT_TRUE(Logged("load music bell"));
}

TEST_F(ReaderUITest, SwitchingViewsWaitsForTheOldViewToFinish) {
    // Keeps the main view from reporting the end of its hide until FinishHiding. The five ticks
    // below give the coordinator time to go on too early; only "main off" may appear.
    main->hidesSlowly = true;
    Start(Table({Row({{ID, "1"}, {TYPE, "T"}}), Row({{ID, "2"}, {TYPE, "T"}, {VIEW, "messenger"}}),
                 Row({{ID, "3"}, {TYPE, "T"}}), Row({{ID, "4"}, {TYPE, "T"}, {VIEW, "nowhere"}}),
                 Row({{ID, "5"}, {TYPE, "T"}, {VIEW, "main"}})}));
    Take();
    main->Read();
    for (int i = 0; i < 5; ++i) {
        loop.Tick(1.0f / 60.0f);
    }
    EXPECT_EQ(Take(), (std::vector<std::string>{"main off"}));
    main->FinishHiding();
    ASSERT_TRUE(WaitShown());
    EXPECT_EQ(Showing(), messenger);
    EXPECT_EQ(Take(), (std::vector<std::string>{"messenger on", "messenger prepare 2",
                                                "messenger loaded 2", "messenger shown 2"}));
    Turn();
    EXPECT_EQ(Showing(), messenger);  // page 3 names no view: the view key stays "messenger"
    LogCapture errors;
    Turn();
    EXPECT_EQ(Showing(), messenger);  // an unknown view keeps the current one
    EXPECT_EQ(errors.Errors(),
              (std::vector<std::string>{"[Table Error] Unknown view `nowhere` on page 4"}));
    Turn();
    EXPECT_EQ(Showing(), main);
}

// There is no current view to keep here, unlike page 4 of the test before. The message carries the
// table's ID 7, not the row's position.
TEST_F(ReaderUITest, AFirstPageOnAnUnknownViewGoesToTheMainView) {
    LogCapture errors;
    Start(Table({Row({{ID, "7"}, {TYPE, "T"}, {VIEW, "comic"}})}));
    EXPECT_EQ(Showing(), main);
    EXPECT_EQ(errors.Errors(),
              (std::vector<std::string>{"[Table Error] Unknown view `comic` on page 7"}));
}

// Runs without Show or a single frame: the answer arrives inside AcceptVariant, so `seen` and the
// variable can be checked straight after it.
TEST_F(ReaderUITest, VariantResultsDecideWhetherActionsRun) {
    struct Case {
        UseVariantResult answer;
        int32_t expectedValue;
    };
    const Case cases[] = {{UseVariantResult::NotPaid, 0},
                          {UseVariantResult::None, 0},
                          {UseVariantResult::Success | UseVariantResult::Paid, 1}};
    for (const Case& c : cases) {
        Reader::Reader fresh;
        ui->reader = &fresh;
        ui->Init(std::nullopt, saved,
                 [&c](int32_t, ReaderUI::OnUseVariantResult onResult) { onResult(c.answer); });
        fresh.Init(Table({Row({{ID, "1"}, {TYPE, "DL"}}),
                          Row({{TYPE, "V"}, {THEN, "bought = 1"}, {PRICE, "lamp"}})}),
                   Json::object(), {{"lamp", 3}}, 0);
        std::optional<UseVariantResult> seen;
        ui->AcceptVariant(0, [&seen](UseVariantResult r) { seen = r; });
        EXPECT_EQ(seen, c.answer);
        EXPECT_EQ(fresh.GetParam<int32_t>("bought", 0), c.expectedValue);
        // Let go of this reader's events before it goes.
        ui->reader = &reader;
        ui->Init(std::nullopt, saved, nullptr);
    }
}

// The load takes 30 frames and Hide comes after one tick. The 60 ticks that follow are more than
// the load needs, so a preparation still running would show up in the log. Start would not do
// here, as it waits for the page to be shown.
TEST_F(ReaderUITest, HidingDuringPreparationShowsNothing) {
    back.loadFrames = 30;
    ui->Init(std::nullopt, saved, nullptr);
    reader.Init(Table({Row({{ID, "1"}, {TYPE, "T"}, {BG_IMG, "harbor"}})}), Json::object(), {}, 0);
    ui->Show();
    loop.Tick(1.0f / 60.0f);
    int ended = 0;
    ui->onProcessedEnd.Add([&ended] { ++ended; });
    ui->Hide(true);
    for (int i = 0; i < 60; ++i) {
        loop.Tick(1.0f / 60.0f);
    }
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(ui->allProcessesEnd());
    EXPECT_FALSE(main->showing);
    EXPECT_FALSE(Logged("main loaded 1"));
    EXPECT_TRUE(Logged("unload back"));
}

TEST_F(ReaderUITest, HidingWhileTheBackgroundPlaysDropsItsEnd) {
    back.holdAnimation = true;
    Start(Table({Row({{ID, "1"}, {TYPE, "T"}, {BG_ANIM, "fade_in"}})}));
    EXPECT_FALSE(main->showing);
    ui->Hide(true);
    ASSERT_TRUE(back.pendingEnd);
    // Acts as an animation that ends after the hide: the old callback can still arrive and must
    // not bring the page up.
    back.pendingEnd();
    EXPECT_FALSE(main->showing);
    EXPECT_FALSE(Logged("main shown 1"));
}

// The condition on page 2 breaks off after its operator. No frame runs between Read and the check,
// so the error has to be reported inside that call.
TEST_F(ReaderUITest, ATableErrorInATurnIsReportedAsAReadError) {
    std::vector<std::string> readErrors;
    ui->onReadError.Add([&readErrors](const std::string& m) { readErrors.push_back(m); });
    Start(Table({Row({{ID, "1"}, {TYPE, "T"}}), Row({{ID, "2"}, {TYPE, "T"}, {COND, "x >"}})}));
    LogCapture errors;
    main->Read();
    ASSERT_EQ(readErrors.size(), 1u);
    // With position 0, rfind can match only at the start, so this checks the prefix.
    EXPECT_EQ(readErrors[0].rfind("[Table Error] ", 0), 0u);
}

}  // namespace
}  // namespace folio::testing

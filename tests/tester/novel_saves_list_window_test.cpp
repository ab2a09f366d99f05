/*
 * Drives the saves window by taps against the loopback server and compares its rows, its map of
 * saves and the page record in the tester storage. The fixture builds the window and its dialog on
 * one canvas and connects the services before a test shows the window. Open and CreateSave send
 * real requests and wait for the window to become interactable again, and Answer goes from a row
 * through the dialog. The last test also calls the window's list and creation handlers directly,
 * to give them input of its own choosing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/label.h"
#include "platform/device/date_format.h"
#include "server/novel_request.h"
#include "tester/novel_saves_list_window.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/tester/tester_ui_fixture.h"
#include "ui/dialogue_window.h"
#include "ui/player_waits.h"

namespace folio::Tests::UI {
namespace {

constexpr const char* NOVEL = "harbor-light";

class SavesWindowTest : public testing::TesterUiTest {
protected:
    using SaveInfo = NovelSavesListWindow::SaveInfo;
    SavesWindowTest() {
        // EXPECT rather than ASSERT: the fatal macros return from the function they stand in,
        // which a constructor does not allow.
        const InitResult init = InitAndWait();
        EXPECT_TRUE(init.success) << Errors();
        window = &BuildNovelSavesListWindow(canvasObject, skin);
        // In front of the window, as the menu's dialog is.
        dialog = &folio::UI::BuildDialogueWindow(canvasObject, skin);
        // The window gets plain pointers to members of this fixture, so they have to live as long
        // as it may use them.
        window->requests = requests.get();
        window->saveInfoWindow = dialog;
        window->storage = &storage;
        window->clock = &clock;
        // A fixed locale and time zone keep the names made from dates the same on every machine.
        window->dates = {"en_US", "UTC"};
        window->waits = &waits;
        // Hands out the fixture's own `novel`, so a test can change its fields before Open; any
        // other key gives null, as for a novel the menu does not know.
        window->novelList = [this](const std::string& key) -> const Server::NovelInfo* {
            return key == NOVEL ? &novel : nullptr;
        };
    }

    // Shows the window and waits for its list.
    void Open() {
        // The window is not interactable until the list has been answered, so that state marks the
        // end of the request.
        window->Show(NOVEL);
        ASSERT_TRUE(Until([this] { return window->isInteractable(); })) << Errors();
        Animate();
    }
    // The busy state is looked at before any frame polls the connection: on a loaded machine
    // the loopback server's answer can come back within the frame that sent the request.
    void CreateSave() {
        // The wait below asks for a larger count as well, so a window that becomes interactable
        // again without a new save does not pass.
        const size_t before = window->saves.size();
        TapNow(window->createBtn->sceneObject());
        ASSERT_FALSE(window->isInteractable()) << "busy while the server makes the save";
        ASSERT_TRUE(Until([&] { return window->isInteractable() && window->saves.size() > before; })) << Errors();
    }
    std::vector<std::string> Labels() const {
        std::vector<std::string> labels;
        for (size_t i = 0; i < window->btnsAnchor->childCount(); ++i) {
            const Engine::SceneObject& row = window->btnsAnchor->GetChild(i);
            // A row being destroyed can still be among the children. Skipping it lets a test see a
            // deleted row as gone right after the tap.
            if (!row.isDestroying()) {
                labels.push_back(row.FindChild("Text")->GetComponent<Engine::Label>()->text());
            }
        }
        return labels;
    }
    // Presses the row of `name` and answers the dialog with `button`.
    void Answer(const std::string& name, Engine::Button* button) {
        // `at` throws when no row has this name, so the window must be open and the save listed.
        Tap(*window->buttons.at(name));
        Animate();
        ASSERT_TRUE(dialog->isActive());
        Tap(button->sceneObject());
    }

    testing::FakeClock clock{Clock::TimePoint(std::chrono::seconds(1'800'000'000))};
    Server::NovelInfo novel = [] {
        Server::NovelInfo info;
        info.id = 1;
        info.key = NOVEL;
        info.chapter = 1;
        info.isStarted = true;
        return info;
    }();
    folio::UI::DialogueWindow* dialog = nullptr;
    NovelSavesListWindow* window = nullptr;
};

// Either condition is enough: an unstarted novel at chapter 2 enables the button, as does a
// started one at chapter 1. Unstarted at chapter 1 or 0 leaves it disabled.
TEST_F(SavesWindowTest, TheCreateButtonNeedsAStartedNovelOrOnePastItsFirstChapter) {
    struct Case {
        bool started;
        int32_t chapter;
        bool enabled;
    };
    for (const Case c : {Case{false, 1, false}, Case{true, 1, true}, Case{false, 2, true}, Case{false, 0, false}}) {
        novel.isStarted = c.started;
        novel.chapter = c.chapter;
        Open();
        EXPECT_EQ(window->createBtn->interactable, c.enabled) << "started " << c.started << ", chapter " << c.chapter;
        window->Hide(true);
    }
    // `novelList` returns null for this key. The button is checked straight after Show, with no
    // wait for an answer.
    window->Show("no-such-novel-in-the-menu");
    EXPECT_FALSE(window->createBtn->interactable);
}

TEST_F(SavesWindowTest, CreateListLoadAndRemoveOnTheServer) {
    // These two pages are on record when the saves are made, so both saves carry {"1": [3, 5]}.
    storage.AddChapterPage(NOVEL, 1, 3);
    storage.AddChapterPage(NOVEL, 1, 5);
    Open();
    EXPECT_TRUE(window->saves.empty());
    // The window registers its wait while it is shown; after Hide below the same lookup has to
    // give null.
    const folio::UI::PlayerWait* wait = waits.Find(window);
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->screen, "test_saves");
    EXPECT_EQ(wait->controls.at(0), &window->closeBtn->rectTransform());

    CreateSave();
    // The expected name is built from the same clock and date settings the window uses. Nothing
    // here moves the clock, so the second save meets the first one's name and gets " (2)" added.
    const std::string first = Platform::FormatShortDateMediumTime(clock.Now(), window->dates);
    CreateSave();
    const std::string second = first + " (2)";
    EXPECT_EQ(Labels(), (std::vector<std::string>{first, second})) << "a name made twice in one second";
    EXPECT_EQ(window->saves.at(first).chapter, 1);

    // Hide(false) is given its animation before the rows are checked; the Hide(true) further down
    // is followed by Open at once.
    window->Hide(false);
    Animate();
    EXPECT_TRUE(window->buttons.empty());
    EXPECT_EQ(waits.Find(window), nullptr);
    Open();
    EXPECT_EQ(Labels(), (std::vector<std::string>{first, second})) << "listed in the order made";

    // The device's record moves on; loading the save brings back the one it was made with.
    storage.ClearNovelPaths(NOVEL);
    // The device now holds {"2": [9]}, so the {"1": [3, 5]} expected after loading can only come
    // from the save.
    storage.AddChapterPage(NOVEL, 2, 9);
    Answer(first, dialog->yesBtn);
    ASSERT_TRUE(Until([&] { return window->isInteractable(); })) << Errors();
    Settle();
    EXPECT_EQ(storage.GetPathsJSON(NOVEL), (Json{{"1", {3, 5}}}));

    // The labels are compared before the server has answered. Opening the window again afterwards
    // fetches a new list, which shows that the save is gone there too.
    Answer(second, dialog->noBtn);
    EXPECT_EQ(Labels(), std::vector<std::string>{first}) << "the row goes at once";
    ASSERT_TRUE(Until([&] { return window->isInteractable(); })) << Errors();
    window->Hide(true);
    Open();
    EXPECT_EQ(Labels(), std::vector<std::string>{first});
}

TEST_F(SavesWindowTest, TheDialogShowsTheSaveAndClosingItChangesNothing) {
    Open();
    CreateSave();
    const std::string name = window->saves.begin()->first;
    Tap(*window->buttons.at(name));
    Animate();
    // Season and chapter are those of the fixture's novel, while the page is read from the listed
    // save and so follows what the server put in it.
    EXPECT_EQ(dialog->text->text(), "Save: " + name + "\nSeason: 1\nChapter: 1\nPage: " +
                                        std::to_string(window->saves.at(name).page));
    EXPECT_EQ(dialog->yesBtnText->text(), "Load save");
    EXPECT_EQ(dialog->noBtnText->text(), "Delete save");
    Tap(dialog->closeBtn->sceneObject());
    Settle();
    EXPECT_TRUE(window->isInteractable());
    EXPECT_EQ(window->saves.size(), 1u);
}


TEST_F(SavesWindowTest, ARepeatedNameKeepsTheFirstAndACreatedSaveReplacesItsEntry) {
    Open();
    // Created after Open, so it holds only the lines logged from here on.
    testing::LogCapture logs;
    auto save = [](const char* name, int32_t chapter) {
        SaveInfo info;
        info.key = name;
        info.season = 1;
        info.chapter = chapter;
        return info;
    };
    // The third entry repeats "a" with chapter 3: it is dropped with a log line and "a" stays at
    // chapter 1.
    window->OnList({save("a", 1), save("b", 2), save("a", 3)});
    EXPECT_EQ(Labels(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(window->saves.at("a").chapter, 1);
    EXPECT_TRUE(logs.Contains("listed twice"));
    // For a created save the newer entry wins: "b" goes from chapter 2 to 5, and it keeps its
    // single row and its place.
    window->OnCreated(save("b", 5));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(window->saves.at("b").chapter, 5);
    EXPECT_TRUE(window->isInteractable());
}

}  // namespace
}  // namespace folio::Tests::UI

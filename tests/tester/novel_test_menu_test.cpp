// The testers' overlay on the real chapter controller, reader and coordinator, on the game
// server over the sample content (where everyone is a tester).
#include <gtest/gtest.h>

#include <string>

#include "engine/button.h"
#include "engine/label.h"
#include "reader_ui/reader_ui.h"
#include "server/novel_request.h"
#include "story/controller/reader_handler.h"
#include "tester/novel_test_menu.h"
#include "tests/reader_ui/recording_parts.h"
#include "tests/story/controller/controller_doubles.h"
#include "tests/story/table_builder.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_device_services.h"
#include "tests/tester/tester_ui_fixture.h"
#include "ui/toast.h"

namespace folio::Tests::UI {
namespace {

using namespace folio::testing;

// The ids have gaps, so the tests can tell a recorded page id (4, 7, 9) from a row's position (1,
// 2, 3).
const std::string CHAPTER = Table({Row({{ID, "4"}, {TYPE, "T"}, {TEXT, "One"}}), Row({{ID, "7"}, {TYPE, "T"}, {TEXT, "Two"}}),
                                   Row({{ID, "9"}, {TYPE, "T"}, {TEXT, "Three"}})});

// The view, dialog, loader, clipboard, analytics and error reporter are recording or fake doubles,
// so a test turns pages through `view` and reads the results from the doubles, the menu and the
// storage.
class TestMenuTest : public TesterUiTest {
protected:
    TestMenuTest() {
        EXPECT_TRUE(InitAndWait().success) << Errors();
        Engine::SceneObject& uiObject = scene.CreateObject("ReaderUI");
        readerUI = &uiObject.AddComponent<Reader::UI::ReaderUI>();
        readerUI->reader = &reader;
        view = &uiObject.CreateChild("MainView").AddComponent<RecordingView>(calls, "main");
        readerUI->behaviours = {view};
        menu = &BuildNovelTestMenu(canvasObject, skin);
        menu->reader = &reader;
        menu->storage = &storage;
        menu->clipboard = &clipboard;
        menu->toast = &BuildToast(canvasObject, skin);
        Engine::SceneObject& controllerObject = scene.CreateObject("ReaderHandler");
        // The object stays inactive while the handler is added, wired and initialised, and is made
        // active only once everything it needs is in place.
        controllerObject.SetActive(false);
        handler = &controllerObject.AddComponent<Reader::ReaderHandler>();
        handler->reader = &reader;
        handler->readerUI = readerUI;
        handler->dialogueWindow = &dialog;
        handler->analytics = &analytics;
        handler->clock = &clock;
        // The two point at each other: the handler shows the menu, and the menu's save button
        // reaches the server through the handler, which is why its request turns up in `sender`.
        handler->testMenu = menu;
        menu->readerHandler = handler;
        handler->Init(*user, sender, loader, reporter);
        controllerObject.SetActive(true);
    }

    // Asks the server for the chapter's info but reads the pages of CHAPTER, so the page ids are
    // known here. SetNovel has to come before ShowNovel; the wait then ends with the first page on
    // show.
    void Open() {
        std::optional<Server::ChapterInfo> info;
        Server::NovelRequest::RequestNovelChapter(*requests, "harbor-light",
                                                  [&info](bool success, const Server::ChapterInfo& value) {
                                                      // On failure `info` stays empty, so the wait below
                                                      // fails instead of going on with a made-up chapter.
                                                      if (success) {
                                                          info = value;
                                                      }
                                                  });
        ASSERT_TRUE(Until([&info] { return info.has_value(); })) << Errors();
        Server::NovelInfo novel;
        novel.id = 1;
        novel.key = "harbor-light";
        novel.chapter = 1;
        handler->SetNovel(CHAPTER, novel, *info);
        handler->ShowNovel([] {}, clock.Now());
        ASSERT_TRUE(Until([this] { return view->showing; })) << Errors();
    }
    // Finishes the open page and waits for the next one. It needs a page to follow: with the three
    // rows of CHAPTER that allows two turns after Open.
    void Turn() {
        view->Read();
        ASSERT_TRUE(Until([this] { return view->showing; })) << Errors();
    }

    FakeClock clock;
    CallLog calls;
    Reader::UI::ReaderUI* readerUI = nullptr;
    RecordingView* view = nullptr;
    Reader::ReaderHandler* handler = nullptr;
    NovelTestMenu* menu = nullptr;
    // Wraps the real channel, so requests are recorded and still answered by the server. Members
    // are initialised before the constructor's body runs, so `requests` must already be set by the
    // base fixture.
    RecordingSender sender{*requests};
    RecordingErrorReporter reporter;
    RecordingNovelLoader loader;
    RecordingDialog dialog;
    RecordingAnalytics analytics;
    FakeClipboard clipboard;
};

TEST_F(TestMenuTest, ShowsAndRecordsEveryPageOfTheChapterForATester) {
    Open();
    ASSERT_TRUE(menu->sceneObject().activeSelf()) << "the controller shows it to testers";
    EXPECT_EQ(menu->novel, "harbor-light");
    EXPECT_EQ(menu->chapter, 1);
    EXPECT_EQ(menu->pageText->text(), "4") << "the page open when it was shown";
    Turn();
    EXPECT_EQ(menu->pageText->text(), "7");
    Turn();
    EXPECT_EQ(menu->pageText->text(), "9");
    // Page 4 is in the record although no turn led to it: the page open when the menu appears
    // counts too.
    EXPECT_EQ(storage.GetPathsJSON("harbor-light"), (Json{{"1", {4, 7, 9}}}));
    EXPECT_TRUE(std::filesystem::exists(data.path() / "tests" / "harbor-light-data.json"));
}

TEST_F(TestMenuTest, ThePathButtonCopiesTheRecordAndSaysSo) {
    // Chapter 10 is recorded before chapter 1 is read, yet the copied text lists it last: the
    // lines go by chapter, not by the time of recording.
    storage.AddChapterPage("harbor-light", 10, 2);
    Open();
    Turn();
    frames.Tick(2);
    Tap(menu->pathBtn->sceneObject());
    EXPECT_EQ(clipboard.text, "1: 4, 7\n10: 2");
    EXPECT_EQ(menu->toast->message(), "Path copied");
}

TEST_F(TestMenuTest, TheSaveButtonSavesTheProgressNow) {
    Open();
    Turn();
    // Reading may send saves of its own, so only the growth after the tap counts.
    const size_t before = sender.Of("save").size();
    Tap(menu->saveBtn->sceneObject());
    ASSERT_TRUE(Until([this] { return !requests->hasActiveRequest(); })) << Errors();
    Settle();
    // Fatal, because `back()` below needs at least one save in the list.
    ASSERT_GT(sender.Of("save").size(), before);
    const auto saves = sender.Of("save");
    // One turn after Open leaves the second row open, and the save carries its id, 7.
    EXPECT_EQ(saves.back().parameters.at("page"), 7);
}

TEST_F(TestMenuTest, DisabledItRecordsNothingMore) {
    Open();
    menu->Disable();
    EXPECT_FALSE(menu->sceneObject().activeSelf());
    // Reading goes on without the menu: the turn still succeeds, but page 7 is not added to the 4
    // recorded by Open.
    Turn();
    EXPECT_EQ(storage.GetPathsJSON("harbor-light"), (Json{{"1", {4}}}));
}

}  // namespace
}  // namespace folio::Tests::UI

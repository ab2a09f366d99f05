// The novel window: what it shows for a record, starting with and without a key, the missing
// key message, the restart panel and its resets, and records pushed while it is open.

#include <gtest/gtest.h>

#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/label.h"
#include "menu/novel_list.h"
#include "menu/novel_window.h"
#include "tests/menu/menu_fixture.h"
#include "ui/dialogue_window.h"

namespace folio::testing {
namespace {

using Menu::UI::NovelWindow;

// Wires the real novel window to the menu fixture's list, user, requests and fake pictures, and
// records each start in a list instead of loading a chapter. The window and the dialogue are built
// by member initializers, which run before the constructor body, so both exist when the body
// connects them. A test that needs the resources panel, the saves window or the path clearing sets
// it itself.
class NovelWindowTest : public MenuTest {
protected:
    NovelWindowTest() {
        window.novelList = &novels;
        window.user = &user;
        window.requests = &requests;
        window.pictures = pictures.Factory();
        // One dialogue serves as both the question and the message window, so a test finds either
        // text in dialog.
        window.confirmWindow = &dialog;
        window.messageWindow = &dialog;
        window.prepareLoad = [this](const Server::NovelInfo& info) {
            // Written as key and chapter, so a start of novel n at chapter 2 reads "n 2".
            started.push_back(info.key.value_or("") + " " + std::to_string(info.chapter));
        };
    }
    // Opens the window for `novel` (added to the catalog) and lets its show end.
    void Open(const Server::NovelInfo& novel) {
        // Init replaces the whole catalog with this novel and has to come before Show, which is
        // given just the key.
        novels.Init({novel}, std::nullopt);
        window.Show(novel.key.value_or(""));
        Settle();
    }
    // Reads the button's own flag, so a hidden parent does not make a button count as hidden.
    static bool Shown(const Engine::Button* button) { return button->sceneObject().activeSelf(); }
    // Counts the requests the server has received so far under this name. The closing "&" keeps a
    // name from matching a longer one that begins with it, so the parameter must be followed by
    // another in the target.
    int SentCount(const std::string& name) {
        int count = 0;
        for (const auto& target : server.targets()) {
            count += target.find("request=" + name + "&") != std::string::npos ? 1 : 0;
        }
        return count;
    }

    NovelWindow& window = Menu::UI::BuildNovelWindow(canvasObject, skin);
    UI::DialogueWindow& dialog = UI::BuildDialogueWindow(canvasObject, skin);
    std::vector<std::string> started;
};

TEST_F(NovelWindowTest, ShowsTheRecordAsItStands) {
    struct Case {
        const char* name;
        Server::NovelInfo novel;
        bool complete;
        bool keyRequired;
        const char* chapter;
        const char* description;
        const char* button;
        bool restart;
    };
    // Three states of one novel. At chapter 1 there is nothing to reset and the button says Start;
    // from chapter 2 it says Continue and the restart button appears; a complete novel loses the
    // continue button and the description but can still be restarted.
    Server::NovelInfo fresh = Novel("n", "g", 1, 3);
    Server::NovelInfo started2 = Novel("n", "g", 2, 3);
    started2.keyRequired = true;
    Server::NovelInfo done = Novel("n", "g", 3, 3);
    done.isNovelComplete = true;
    const Case cases[] = {
        {"new", fresh, false, false, "Chapter 1", "About chapter 1 of n", "Start", false},
        {"started, needs a key", started2, false, true, "Chapter 2", "About chapter 2 of n", "Continue", true},
        {"complete", done, true, false, "Completed", "", nullptr, true},
    };
    for (const Case& c : cases) {
        Open(c.novel);
        EXPECT_EQ(window.title->text(), "Name of n") << c.name;
        EXPECT_EQ(window.chapterText->text(), c.chapter) << c.name;
        EXPECT_EQ(window.description->text(), c.description) << c.name;
        EXPECT_EQ(Shown(window.continueBtn), !c.complete) << c.name;
        // A null label marks the complete novel. Its continue button is hidden, so the text and
        // key icon on it are not checked.
        if (c.button != nullptr) {
            EXPECT_EQ(window.continueText->text(), c.button) << c.name;
            EXPECT_EQ(window.continueKey->activeSelf(), c.keyRequired) << c.name;
        }
        EXPECT_EQ(Shown(window.restartVarsBtn), c.restart) << c.name;
        EXPECT_FALSE(Shown(window.savesBtn)) << c.name;
        // The cases share one window, so it is hidden before the next one opens it.
        window.Hide(true);
    }
}

TEST_F(NovelWindowTest, ShowsTheLoadingPictureWhenItArrives) {
    Open(Novel("n", "g"));
    ASSERT_EQ(pictures.loads.size(), 1u);
    EXPECT_EQ(pictures.loads[0].url, "http://pictures/n-loading.png");
    // The aspect flag is off until a sprite arrives and is switched on with it.
    EXPECT_FALSE(window.coverImage->preserveAspect);
    pictures.Deliver("http://pictures/n-loading.png", TestSprite(720, 1280));
    EXPECT_NE(window.coverImage->sprite, nullptr);
    EXPECT_TRUE(window.coverImage->preserveAspect);
    // Closed: the picture goes; one that arrives for the window after that is dropped.
    window.CloseWindow();
    Settle();
    EXPECT_EQ(window.coverImage->sprite, nullptr);
    // Closing clears the image and also gives up the window's hold on the picture.
    EXPECT_EQ(pictures.Held("http://pictures/n-loading.png"), 0);
    // Shown and hidden with no delivery in between, so the picture is still on its way when the
    // window goes.
    window.Show("n");
    window.Hide(true);
    Frames(1);
    pictures.Deliver("http://pictures/n-loading.png", TestSprite(720, 1280));
    EXPECT_EQ(window.coverImage->sprite, nullptr);
}

TEST_F(NovelWindowTest, AChapterWithoutAKeyStartsAtOnce) {
    window.resourcesPanel = &panel;
    // With zero keys the start can succeed just because this chapter asks for none.
    SetKeys(0);
    Open(Novel("n", "g", 2, 3));
    Tap(window.continueBtn->sceneObject());
    EXPECT_EQ(started, (std::vector<std::string>{"n 2"}));
    // The window asks the panel for its keys view when it opens and pops that view when it closes.
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"keys", "pop"}));
    EXPECT_FALSE(window.isActive());
}

// The order matters here: the tap starts the flight, and the key is taken, the chapter started and
// the window closed when the key lands.
TEST_F(NovelWindowTest, AChapterWithAKeyFliesOneKeyTakesItAndStarts) {
    window.resourcesPanel = &panel;
    SetKeys(3);
    Server::NovelInfo novel = Novel("n", "g", 2, 3);
    novel.keyRequired = true;
    Open(novel);
    Tap(window.continueBtn->sceneObject());
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"keys", "fly keys out 0.250000"}));
    // The window takes no input during the flight, so a second tap cannot spend another key.
    EXPECT_FALSE(window.isInteractable());
    EXPECT_TRUE(started.empty());
    // Still three keys while one is in the air; the count falls to two at the landing below.
    EXPECT_EQ(user.keys().count(), 3);
    panel.Land();
    EXPECT_EQ(user.keys().count(), 2);
    EXPECT_EQ(started, (std::vector<std::string>{"n 2"}));
    EXPECT_FALSE(window.isActive());
}

// With resourcesPanel left unset, the window shows its own flying key and runs the flight over
// frames, so the test waits for the start instead of calling Land.
TEST_F(NovelWindowTest, WithoutThePanelTheWindowFliesTheKeyItself) {
    SetKeys(1);
    Server::NovelInfo novel = Novel("n", "g", 2, 3);
    novel.keyRequired = true;
    Open(novel);
    Tap(window.continueBtn->sceneObject());
    EXPECT_TRUE(window.flyingKey->activeSelf());
    ASSERT_TRUE(frames.TickUntil([&] { return !started.empty(); }));
    EXPECT_FALSE(window.flyingKey->activeSelf());
    // The one key is spent here too, so both routes cost the same.
    EXPECT_EQ(user.keys().count(), 0);
}

TEST_F(NovelWindowTest, WithoutAKeyTheMessageSaysWhenTheNextOneComes) {
    // No keys, and 754 seconds until the next: 12 * 60 + 34, which the message shows as 12:34.
    SetKeys(0, 754);
    Server::NovelInfo novel = Novel("n", "g", 2, 3);
    novel.keyRequired = true;
    Open(novel);
    Tap(window.continueBtn->sceneObject());
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(dialog.isActive());
    EXPECT_EQ(dialog.text->text(), "You have no keys left. The next key comes in 12:34.");
    // The message comes on top of the novel window and does not replace it.
    EXPECT_TRUE(window.isActive());
    // 3665 seconds are 1 hour, 1 minute and 5 seconds. Once hours are shown, the minutes are
    // padded to two digits.
    EXPECT_EQ(NovelWindow::NoKeyMessage(3600 + 65), "You have no keys left. The next key comes in 1:01:05.");
    // With zero seconds to wait, the sentence about the next key is left out.
    EXPECT_EQ(NovelWindow::NoKeyMessage(0), "You have no keys left.");
}

TEST_F(NovelWindowTest, RestartPanelOpensAndClosesWithItsToggle) {
    Open(Novel("n", "g", 2, 3));
    // The panel opens and closes through two values that move together, the group's alpha and the
    // pivot's y, both 0 when closed and 1 when open. Settle lets the animation end before they are
    // read.
    auto* group = window.restartObj->GetComponent<Engine::CanvasGroup>();
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
    Tap(window.restartVarsBtn->sceneObject());
    Settle();
    EXPECT_TRUE(window.restartOpen());
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(window.restartObj->rectTransform().pivot().y, 1.0f);
    Tap(window.restartVarsBtn->sceneObject());
    Settle();
    EXPECT_FALSE(window.restartOpen());
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
    EXPECT_FLOAT_EQ(window.restartObj->rectTransform().pivot().y, 0.0f);
    // Open at a hide: closed at the next opening.
    Tap(window.restartVarsBtn->sceneObject());
    // Hidden with the panel still open; the next Show must not bring that state back, even for the
    // same novel.
    window.Hide(true);
    window.Show("n");
    Settle();
    EXPECT_FALSE(window.restartOpen());
}

TEST_F(NovelWindowTest, ResetsAskFirstAndSendOnlyOnYes) {
    struct Case {
        const char* name;
        bool full;
        bool yes;
        const char* question;
        const char* action;
    };
    // Both resets are tried with each answer. A declined case has no action because the loop moves
    // on before reading it.
    const Case cases[] = {
        {"novel, declined", true, false, "Are you sure you want to reset the novel?", nullptr},
        {"chapter, declined", false, false, "Are you sure you want to reset the chapter?", nullptr},
        {"novel", true, true, "Are you sure you want to reset the novel?", "action=full"},
        {"chapter", false, true, "Are you sure you want to reset the chapter?", "action=chapter"},
    };
    for (const Case& c : cases) {
        Open(Novel("n", "g", 2, 3));
        // The server keeps the targets of earlier cases, so a reset shows as a difference from
        // this count.
        const int before = SentCount("reset");
        Tap(window.restartVarsBtn->sceneObject());
        Settle();
        Tap((c.full ? window.restartFullBtn : window.restartChapterBtn)->sceneObject());
        Settle();
        ASSERT_TRUE(dialog.isActive()) << c.name;
        EXPECT_EQ(dialog.text->text(), c.question) << c.name;
        Tap((c.yes ? dialog.yesBtn : dialog.noBtn)->sceneObject());
        Settle();
        if (!c.yes) {
            EXPECT_EQ(SentCount("reset"), before) << c.name;
            // After a No the window can be used again at once, with no request to wait for.
            EXPECT_TRUE(window.isInteractable()) << c.name;
            window.Hide(true);
            continue;
        }
        EXPECT_FALSE(window.restartOpen()) << c.name;
        // The window becomes usable again when the reset is over, so the request has been sent by
        // the time it is counted.
        ASSERT_TRUE(frames.TickUntil([&] { return window.isInteractable(); })) << c.name;
        EXPECT_EQ(SentCount("reset"), before + 1) << c.name;
        const auto targets = server.targets();
        // The reset has to be the newest request, and its action parameter tells a full reset from
        // a chapter reset.
        EXPECT_NE(targets.back().find(c.action), std::string::npos) << c.name << ": " << targets.back();
        window.Hide(true);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(NovelWindowTest, PushedRecordsOfItsNovelRefreshItAndOthersAreIgnored) {
    Open(Novel("n", "g", 1, 4));
    // Open left a catalog with n alone. A second novel is needed for a push that the list takes
    // but the window must ignore.
    novels.Init({Novel("n", "g", 1, 4), Novel("other", "g", 1, 4)}, std::nullopt);
    window.Show("n");
    Push(NovelJson("other", "g", 3));
    EXPECT_EQ(window.chapterText->text(), "Chapter 1");
    Push(NovelJson("n", "g", 2));
    EXPECT_EQ(window.chapterText->text(), "Chapter 2");
    // Moving from chapter 1 to 2 does more than change the text: Start becomes Continue, and the
    // restart button appears.
    EXPECT_EQ(window.continueText->text(), "Continue");
    EXPECT_TRUE(Shown(window.restartVarsBtn));
    // Closed, it follows nothing.
    window.Hide(true);
    Push(NovelJson("n", "g", 3));
    // The list may take the record for chapter 3, but the hidden window keeps its last text.
    EXPECT_EQ(window.chapterText->text(), "Chapter 2");
}

TEST_F(NovelWindowTest, TestersGetTheSavesButtonAndTheirPathsClearedWithAReset) {
    std::vector<std::string> calls;
    // Both hooks write to one list, so their order is checked along with their arguments.
    window.savesWindow = [&](const std::string& key) { calls.push_back("saves " + key); };
    window.clearChapterPath = [&](const std::string& key, int32_t chapter) {
        calls.push_back("clear " + key + " " + std::to_string(chapter));
    };
    Open(Novel("n", "g", 2, 3));
    // The saves hook is set already, yet the button stays hidden until the user is a tester as
    // well.
    EXPECT_FALSE(Shown(window.savesBtn));
    window.Hide(true);
    user.SetIsTester(true);
    Open(Novel("n", "g", 2, 3));
    ASSERT_TRUE(Shown(window.savesBtn));
    Tap(window.savesBtn->sceneObject());
    // Called directly, without opening the restart panel; the question still comes first.
    window.OnRestartChapter();
    Settle();
    Tap(dialog.yesBtn->sceneObject());
    // The clearing gets the key and the chapter being reset, and it is recorded before the test
    // waits for the window to be usable again.
    EXPECT_EQ(calls, (std::vector<std::string>{"saves n", "clear n 2"}));
    // Lets the reset finish inside the test.
    ASSERT_TRUE(frames.TickUntil([&] { return window.isInteractable(); }));
}

}  // namespace
}  // namespace folio::testing

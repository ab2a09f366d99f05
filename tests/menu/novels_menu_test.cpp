// The novels menu: banner, groups and covers from the catalog, their pictures, the start-action
// queue, the menu music, and hiding at the shutter's next close.

#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/scroll_rect.h"
#include "menu/build_novels_menu.h"
#include "menu/last_novel.h"
#include "menu/novel_cover.h"
#include "menu/novel_window.h"
#include "menu/novels_group.h"
#include "menu/novels_menu.h"
#include "tests/menu/menu_fixture.h"
#include "ui/build.h"
#include "ui/shutter.h"
#include "user/common_info.h"

namespace folio::testing {
namespace {

using ActionType = Loading::INovelsMenu::ActionType;
using Menu::UI::NovelsMenu;

// Builds the whole menu on the menu fixture's canvas, with fake pictures, sounds, panel and waits,
// and keeps logs of started novels and shown windows. The menu pointer is null until Build runs,
// so a test can first prepare a shutter or the music link. The usual order is Build, Catalog,
// Show, then some frames before positions are read or objects tapped.
class NovelsMenuTest : public MenuTest {
protected:
    // The shutter is optional: without one, the menu is hidden just when a test calls Hide.
    NovelsMenu& Build(UI::Shutter* shutter = nullptr) {
        Menu::UI::NovelsMenuOptions options;
        options.skin = &skin;
        options.novelList = &novels;
        options.pictures = pictures.Factory();
        options.sounds = sounds.Factory();
        options.requests = &requests;
        options.user = &user;
        options.shutter = shutter;
        options.resourcesPanel = &panel;
        options.waits = &waits;
        menu = &Menu::UI::BuildNovelsMenu(canvasObject, options);
        // Replaces the novel window's start with a log entry, so no chapter is loaded.
        menu->novelWindow->prepareLoad = [this](const Server::NovelInfo& info) {
            started.push_back(info.key.value_or(""));
        };
        return *menu;
    }
    // The catalog: a and c in "Mystery", b (read) in "Romance"; c complete.
    void Catalog(std::optional<std::string> start) {
        // The figures give three different fills: a at 1 of 5 is empty, b at 2 of 4 is a quarter
        // and c is complete. Since b is read, it is listed in "Romance" and again in the read
        // group, which makes three groups and four covers.
        Server::NovelInfo b = Novel("b", "Romance", 2, 4);
        b.isReaded = true;
        Server::NovelInfo c = Novel("c", "Mystery", 3, 3);
        c.isNovelComplete = true;
        novels.Init({Novel("a", "Mystery", 1, 5), b, c}, std::move(start));
    }
    // A window a start action opens; it records that it was shown.
    Menu::UI::StartWindow StartWindow(const std::string& name) {
        // Returns a pair: the function that shows the window, and the window itself, whose hiding
        // lets the next action run. The window is also stored by name so that a test can hide it.
        UI::Build::WindowParts parts = UI::Build::Window(canvasObject, name, skin, {400, 300});
        auto& window = parts.root->AddComponent<UI::WindowBase>();
        // Gives the window its animated part, so that a hide takes time and the tests can look at
        // the menu while it is under way.
        window.windowAO = parts.animated;
        windows[name] = &window;
        return {[this, name, &window] {
                    shownWindows.push_back(name);
                    window.BaseShow();
                },
                &window};
    }
    std::vector<std::string> Headings() const {
        std::vector<std::string> headings;
        for (auto* group : menu->groups()) {
            headings.push_back(group->headText->text());
        }
        return headings;
    }
    bool NovelWindowShows(const std::string& key) const {
        // Checks that the window holds a record before reading the key, so a window that has shown
        // nothing yet gives false.
        return menu->novelWindow->isActive() && menu->novelWindow->info() && menu->novelWindow->info()->key == key;
    }

    NovelsMenu* menu = nullptr;
    std::vector<std::string> started;
    std::vector<std::string> shownWindows;
    std::map<std::string, UI::WindowBase*> windows;
};

TEST_F(NovelsMenuTest, ShowBuildsTheBannerAndOneGroupPerCatalogGroupWithItsCovers) {
    Build();
    Catalog("b");
    menu->Show({}, {});
    Frames(2);
    EXPECT_TRUE(menu->sceneObject().activeInHierarchy());
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"all"}));
    EXPECT_EQ(Headings(), (std::vector<std::string>{"Group Mystery", "Group Romance", "Group readed"}));
    std::vector<std::vector<std::string>> keys;
    for (auto* group : menu->groups()) {
        keys.emplace_back();
        for (auto* cover : group->covers()) {
            keys.back().push_back(cover->key);
        }
    }
    // The keys follow the groups: b appears twice because it is read, and a and c stay in catalog
    // order inside "Mystery".
    EXPECT_EQ(keys, (std::vector<std::vector<std::string>>{{"a", "c"}, {"b"}, {"b"}}));
    const auto& mystery = menu->groups()[0]->covers();
    EXPECT_EQ(mystery[0]->headText->text(), "Name of a");
    EXPECT_FLOAT_EQ(mystery[0]->progress->fillAmount(), 0.0f);
    // Novel c is at 3 of 3, which alone would give (3 - 1) / 3; the complete flag makes it full.
    EXPECT_FLOAT_EQ(mystery[1]->progress->fillAmount(), 1.0f);
    // Chapter 2 of 4 gives (2 - 1) / 4 = 0.25.
    EXPECT_FLOAT_EQ(menu->groups()[1]->covers()[0]->progress->fillAmount(), 0.25f);

    const Menu::UI::LastNovel& banner = *menu->last;
    EXPECT_TRUE(banner.sceneObject().activeInHierarchy());
    EXPECT_EQ(banner.title->text(), "Name of b");
    EXPECT_EQ(banner.text->text(), "About chapter 2 of b");
    EXPECT_EQ(banner.continueText->text(), "Continue");
    // The footer stays below every group, the banner above them.
    Engine::SceneObject& content = *menu->groupsAnchor;
    // Groups are put between the banner, which is the first child, and the footer, which is the
    // last.
    EXPECT_EQ(&content.GetChild(content.childCount() - 1), menu->footer);
    EXPECT_EQ(&content.GetChild(0), &banner.sceneObject());
    // Laid out one below the other, without overlap.
    float previousBottom = CentreOf(banner.sceneObject()).y + 1e6f;
    // Corner 0 is the bottom left and corner 1 the top left, with y growing upward. Each group's
    // top must lie below the bottom of the one before it; the huge starting value lets the first
    // group pass.
    for (auto* group : menu->groups()) {
        Engine::Vec3 c[4];
        group->sceneObject().rectTransform().GetWorldCorners(c);
        EXPECT_LT(c[1].y, previousBottom) << group->headText->text();
        previousBottom = c[0].y;
    }
    EXPECT_EQ(pictures.Held("http://pictures/b-header.png"), 1);
    // Two holds, one for each of b's covers, while its header picture is held once by the banner.
    EXPECT_EQ(pictures.Held("http://pictures/b-cover.png"), 2);

    // Shown again (the next menu load): rebuilt, not added to.
    menu->Show({}, {});
    Frames(1);
    EXPECT_EQ(menu->groups().size(), 3u);
    // The banner, three groups and the footer make five children. Groups left over from the first
    // Show would raise this.
    EXPECT_EQ(menu->groupsAnchor->childCount(), 5u);
    // Still two and not four: the covers that were replaced let go of their pictures.
    EXPECT_EQ(pictures.Held("http://pictures/b-cover.png"), 2);
}

TEST_F(NovelsMenuTest, BannerStaysHiddenWithoutAStartNovelItHolds) {
    Build();
    // No start novel, an empty key, and a key the catalog does not have: the banner must treat
    // them alike.
    const std::optional<std::string> starts[] = {std::nullopt, "", "missing"};
    for (const auto& start : starts) {
        // The same menu is shown again for each start, and the groups must be built whether or not
        // there is a banner.
        Catalog(start);
        menu->Show({}, {});
        Frames(1);
        EXPECT_FALSE(menu->last->sceneObject().activeSelf()) << start.value_or("none");
        EXPECT_FALSE(menu->last->info.has_value());
        EXPECT_EQ(menu->groups().size(), 3u);
    }
}

TEST_F(NovelsMenuTest, TappingACoverOrTheBannerOpensTheNovelWindow) {
    Build();
    Catalog("a");
    menu->Show({}, {});
    Frames(2);
    // Group 1 is "Romance", and its one cover is b, a different novel from the banner's a, so the
    // two taps can be told apart.
    Tap(menu->groups()[1]->covers()[0]->sceneObject());
    EXPECT_TRUE(NovelWindowShows("b"));
    menu->novelWindow->Hide(true);
    Frames(1);
    Tap(menu->last->btn->sceneObject());
    EXPECT_TRUE(NovelWindowShows("a"));
    // A key the catalog lacks opens nothing.
    menu->novelWindow->Hide(true);
    menu->OnNovelSelect("missing");
    // The unknown key must leave the window closed and not show the novel it held before.
    EXPECT_FALSE(menu->novelWindow->isActive());
}

TEST_F(NovelsMenuTest, ACoverScrolledUnderTheTopBarCannotBePressed) {
    Build();
    std::vector<Server::NovelInfo> catalog;
    // Five groups of one novel each, so that the page is taller than the view and has something to
    // scroll.
    for (const char* group : {"g1", "g2", "g3", "g4", "g5"}) {
        catalog.push_back(Novel(std::string("novel-") + group, group));
    }
    novels.Init(catalog, "novel-g1");
    menu->Show({}, {});
    Frames(2);
    // Scrolled down until a cover lies under the middle of the top bar.
    const float barMiddle = 1280 - Menu::UI::MENU_TOP_BAR / 2;
    Menu::UI::NovelCover* hidden = nullptr;
    // A normalized y of 1 is the top of the page and 0 the bottom. The loop goes down in steps of
    // a hundredth, with a frame each for the layout to follow, and stops at the first cover found.
    for (float y = 1; y >= 0 && hidden == nullptr; y -= 0.01f) {
        menu->scroll->SetNormalizedPosition({0, y});
        Frames(1);
        for (auto* group : menu->groups()) {
            for (auto* cover : group->covers()) {
                Engine::Vec3 c[4];
                cover->sceneObject().rectTransform().GetWorldCorners(c);
                // The cover must reach at least 20 units past the bar's middle on both sides, so
                // the press below lands well inside its rectangle.
                if (c[0].y < barMiddle - 20 && c[1].y > barMiddle + 20) {
                    hidden = cover;
                }
            }
        }
    }
    ASSERT_NE(hidden, nullptr) << "the scroll leaves a cover under the top bar";
    // The cover's own x at the bar's height: a point that is inside the cover's rectangle but
    // covered by the bar.
    const Engine::Vec2 at{CentreOf(hidden->sceneObject()).x, barMiddle};
    pointers.PointerDown(1, at);
    pointers.PointerUp(1, at);
    Frames(1);
    EXPECT_FALSE(menu->novelWindow->isActive());
    // In sight, the same cover opens its novel.
    menu->scroll->SetNormalizedPosition({0, 1});
    Frames(2);
    // The counterpart of the press above: it shows that the bar stopped that press, and not a
    // cover that never reacts.
    Tap(hidden->sceneObject());
    EXPECT_TRUE(NovelWindowShows(hidden->key));
}

TEST_F(NovelsMenuTest, ACoverScrolledSidewaysOutOfItsRowCannotBePressedAtTheEdge) {
    Build();
    std::vector<Server::NovelInfo> catalog;
    for (int i = 0; i < 8; ++i) {
        // Eight novels in one group make a row wider than the screen.
        catalog.push_back(Novel("n" + std::to_string(i), "row"));
    }
    novels.Init(catalog, std::nullopt);
    menu->Show({}, {});
    Frames(2);
    Menu::UI::NovelsGroup& group = *menu->groups()[0];
    // The anchor holds the covers, and the row's scroll rect sits on its parent.
    auto* row = group.anchor->parent()->GetComponent<Engine::ScrollRect>();
    ASSERT_NE(row, nullptr);
    // Scrolled until a cover lies across the left margin.
    Menu::UI::NovelCover* hidden = nullptr;
    for (float x = 0; x <= 1 && hidden == nullptr; x += 0.01f) {
        row->SetNormalizedPosition({x, 0});
        Frames(1);
        for (auto* cover : group.covers()) {
            Engine::Vec3 c[4];
            cover->sceneObject().rectTransform().GetWorldCorners(c);
            // Corner 0 gives the left edge and corner 2 the right. A cover from below 4 to beyond
            // 20 contains x = 12, the point pressed next, which lies in the margin outside the
            // row's view.
            if (c[0].x < 4 && c[2].x > 20) {
                hidden = cover;
            }
        }
    }
    ASSERT_NE(hidden, nullptr);
    const Engine::Vec2 at{12, CentreOf(hidden->sceneObject()).y};
    pointers.PointerDown(1, at);
    pointers.PointerUp(1, at);
    Frames(1);
    EXPECT_FALSE(menu->novelWindow->isActive());
    // Its part in sight opens it.
    Engine::Vec3 c[4];
    hidden->sceneObject().rectTransform().GetWorldCorners(c);
    // Halfway between x = 30 and the cover's right edge: with that edge at 90 the press lands at
    // 60. The assert below makes sure the edge is past 30, without which the point would fall
    // outside the cover.
    const Engine::Vec2 inSight{(c[2].x + 30) / 2, at.y};
    ASSERT_GT(c[2].x, 30.0f);
    pointers.PointerDown(1, inSight);
    pointers.PointerUp(1, inSight);
    Frames(1);
    EXPECT_TRUE(NovelWindowShows(hidden->key));
}

TEST_F(NovelsMenuTest, ADragScrollsARowSidewaysAndTheMenuUpAndDown) {
    Build();
    std::vector<Server::NovelInfo> catalog;
    for (int i = 0; i < 8; ++i) {
        // Six novels share the group "wide" and the last two get a group each, g6 and g7, so there
        // is a row to scroll sideways and a page to scroll up and down.
        catalog.push_back(Novel("n" + std::to_string(i), i < 6 ? "wide" : "g" + std::to_string(i)));
    }
    novels.Init(catalog, "n0");
    menu->Show({}, {});
    Frames(2);
    Menu::UI::NovelsGroup& wide = *menu->groups()[0];
    auto* row = wide.anchor->parent()->GetComponent<Engine::ScrollRect>();
    ASSERT_NE(row, nullptr);
    // Moves the pointer in ten equal steps, a frame apart, so the scroll rects see a drag and not
    // a jump.
    auto drag = [&](Engine::Vec2 from, Engine::Vec2 by) {
        pointers.PointerDown(1, from);
        for (int i = 1; i <= 10; ++i) {
            pointers.PointerMove(1, {from.x + by.x * static_cast<float>(i) / 10, from.y + by.y * static_cast<float>(i) / 10});
            Frames(1);
        }
        pointers.PointerUp(1, {from.x + by.x, from.y + by.y});
        Frames(1);
        // Stops both scrolls after the release, so leftover speed does not shift the positions
        // measured next.
        row->StopMovement();
        menu->scroll->StopMovement();
    };
    const Engine::Vec2 start = CentreOf(wide.covers()[1]->sceneObject());
    // The first cover serves as the marker for both directions: its x for the row, its y for the
    // page.
    const float rowBefore = CentreOf(wide.covers()[0]->sceneObject()).x;
    const float menuBefore = CentreOf(wide.covers()[0]->sceneObject()).y;
    drag(start, {-300, 0});
    // The drag is 300 units, and more than 200 of them must show; the slack leaves room for
    // movement used up before the scroll takes hold.
    EXPECT_LT(CentreOf(wide.covers()[0]->sceneObject()).x, rowBefore - 200) << "the row went left";
    EXPECT_NEAR(CentreOf(wide.covers()[0]->sceneObject()).y, menuBefore, 20) << "the page barely moved";
    EXPECT_FALSE(menu->novelWindow->isActive()) << "a drag is not a tap";
    // Starts on the banner, which is in no row, and drags upward, so the cover's y must grow.
    drag(CentreOf(menu->last->sceneObject()), {0, 300});
    EXPECT_GT(CentreOf(wide.covers()[0]->sceneObject()).y, menuBefore + 200) << "the page went up";
}

TEST_F(NovelsMenuTest, PicturesShowWhenTheyArriveAndLateOnesAreDropped) {
    Build();
    Catalog("a");
    menu->Show({}, {});
    Frames(1);
    auto* cover = menu->groups()[0]->covers()[0];
    // One receiver, because a is not read and so has a single cover.
    EXPECT_EQ(pictures.Deliver("http://pictures/a-cover.png", TestSprite()), 1);
    EXPECT_NE(cover->image->sprite, nullptr);
    EXPECT_TRUE(cover->image->preserveAspect);
    EXPECT_EQ(pictures.Deliver("http://pictures/a-header.png", TestSprite(960, 400)), 1);
    EXPECT_NE(menu->last->image->sprite, nullptr);

    // Hidden: every picture is let go, and arrivals for the covers and banner that went do nothing.
    menu->Hide();
    Frames(1);
    // Novel c's picture was asked for and never delivered, and hiding must still give it up.
    EXPECT_EQ(pictures.Held("http://pictures/c-cover.png"), 0);
    EXPECT_EQ(pictures.Held("http://pictures/a-header.png"), 0);
    EXPECT_EQ(menu->last->image->sprite, nullptr);
    // Deliver reports one load although nothing is held any more: the fake still calls back to the
    // cover that went, and the menu has to stay unchanged.
    EXPECT_EQ(pictures.Deliver("http://pictures/c-cover.png", TestSprite()), 1);
    EXPECT_FALSE(menu->sceneObject().activeSelf());
    EXPECT_TRUE(menu->groups().empty());
    // Show put the panel's full view up and Hide pops it, so the calls stay in balance.
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"all", "pop"}));
}

TEST_F(NovelsMenuTest, PushedRecordsRefreshTheCoversAndTheBanner) {
    Build();
    novels.Init({Novel("a", "Mystery", 1, 4)}, "a");
    menu->Show({}, {});
    Frames(1);
    EXPECT_EQ(menu->last->continueText->text(), "Start");
    // Moves a from chapter 1 to 3 with no new Show. Its cover goes to (3 - 1) / 4 = 0.5, and the
    // banner, which shows the same novel, changes its button and its text.
    Push(NovelJson("a", "Mystery", 3));
    EXPECT_FLOAT_EQ(menu->groups()[0]->covers()[0]->progress->fillAmount(), 0.5f);
    EXPECT_EQ(menu->last->continueText->text(), "Continue");
    EXPECT_EQ(menu->last->text->text(), "Now at 3");
}

TEST_F(NovelsMenuTest, StartActionsRunInTypeOrderEachAfterThePreviousWindowHid) {
    Build();
    Catalog(std::nullopt);
    menu->dailyRewardWindow = StartWindow("daily");
    menu->promotionWindow = StartWindow("promotion");
    menu->settingsWindow = StartWindow("settings");
    // Listed out of order on purpose. They must run as daily reward, promotion, settings and then
    // novel, whatever order they were written in.
    NovelsMenu::StartActions actions{{ActionType::Settings, {ActionType::Settings, std::nullopt}},
                                     {ActionType::Novel, {ActionType::Novel, "b"}},
                                     {ActionType::Promotion, {ActionType::Promotion, std::nullopt}},
                                     {ActionType::DailyReward, {ActionType::DailyReward, std::nullopt}}};
    menu->Show(actions, {});
    Settle();
    const char* order[] = {"daily", "promotion", "settings"};
    for (size_t i = 0; i < 3; ++i) {
        // An assert, since back() on the next line needs an entry. The size also shows that just
        // one more window has opened in this round.
        ASSERT_EQ(shownWindows.size(), i + 1);
        EXPECT_EQ(shownWindows.back(), order[i]);
        EXPECT_FALSE(menu->novelWindow->isActive());
        windows[order[i]]->Hide();
        // The next one waits for the hide to end.
        EXPECT_EQ(shownWindows.size(), i + 1);
        // The hide ends here, and that opens the next window in the queue.
        Settle();
    }
    // The novel comes last, after three windows have been shown and hidden.
    EXPECT_TRUE(NovelWindowShows("b"));
    EXPECT_EQ(shownWindows.size(), 3u);
}

TEST_F(NovelsMenuTest, AbsentWindowsAndUnknownNovelsAreSkipped) {
    Build();
    Catalog(std::nullopt);
    // No reward or settings windows on this screen: the novel window opens at once.
    menu->Show({{ActionType::DailyReward, {ActionType::DailyReward, std::nullopt}},
                {ActionType::Settings, {ActionType::Settings, std::nullopt}},
                {ActionType::Novel, {ActionType::Novel, "c"}}},
               {});
    // Checked without ticking a frame: actions whose window is absent are passed over within Show
    // itself.
    EXPECT_TRUE(NovelWindowShows("c"));
    menu->novelWindow->Hide(true);

    menu->promotionWindow = StartWindow("promotion");
    // The promotion window does open here, so the unknown novel is reached later, from that
    // window's hide and not from Show.
    menu->Show({{ActionType::Promotion, {ActionType::Promotion, std::nullopt}},
                {ActionType::Novel, {ActionType::Novel, "missing"}}},
               {});
    Settle();
    windows["promotion"]->Hide();
    Settle();
    // A novel the catalog lacks ends the queue with nothing opened.
    EXPECT_FALSE(menu->novelWindow->isActive());
    EXPECT_EQ(shownWindows, (std::vector<std::string>{"promotion"}));
}

TEST_F(NovelsMenuTest, AWindowHiddenAfterTheMenuWentDoesNotRunTheNextAction) {
    Build();
    Catalog(std::nullopt);
    menu->dailyRewardWindow = StartWindow("daily");
    menu->Show({{ActionType::DailyReward, {ActionType::DailyReward, std::nullopt}},
                {ActionType::Novel, {ActionType::Novel, "a"}}},
               {});
    Settle();
    // The menu goes while the daily window is still open with a novel action behind it. When that
    // window hides, the rest of the queue must not run, or a novel window would open on a screen
    // that has gone.
    menu->Hide();
    windows["daily"]->Hide();
    Settle();
    EXPECT_FALSE(menu->novelWindow->isActive());
}

TEST_F(NovelsMenuTest, TheMenuAndItsNovelWindowPostWhatTheyWaitFor) {
    Build();
    Catalog("b");
    menu->Show({}, {});
    Frames(1);
    const UI::PlayerWait* top = waits.Top();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->kind, UI::PlayerWait::SCREEN);
    EXPECT_EQ(top->screen, "menu");
    // The first cover of each novel, in catalog order.
    const auto& mystery = menu->groups()[0]->covers();
    // Catalog order is a, b, c, while the screen shows a and c together in the first group. Novel
    // b has two covers, and just the one in its own group is named.
    const std::vector<const Engine::RectTransform*> covers{&mystery[0]->sceneObject().rectTransform(),
                                                           &menu->groups()[1]->covers()[0]->sceneObject().rectTransform(),
                                                           &mystery[1]->sceneObject().rectTransform()};
    EXPECT_EQ(top->controls, covers);

    // Pressing what the wait names opens that novel's window, which stands in front once usable.
    Tap(menu->CoverOf("b")->sceneObject());
    // The window posts its wait once it can be used, so its opening has to end before the top is
    // read.
    Settle();
    top = waits.Top();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->screen, "novel");
    EXPECT_EQ(top->novel, "b");
    EXPECT_EQ(top->chapter, 2);
    // Novel b can be continued, so the wait names two controls, with the continue button first.
    ASSERT_EQ(top->controls.size(), 2u);
    EXPECT_EQ(top->controls[0], &menu->novelWindow->continueBtn->sceneObject().rectTransform());
    Tap(menu->novelWindow->closeBtn->sceneObject());
    Settle();
    // Closing the novel window takes its wait away, and the menu's own, still posted beneath, is
    // on top again.
    ASSERT_NE(waits.Top(), nullptr);
    EXPECT_EQ(waits.Top()->screen, "menu");

    // A completed novel has no start: closing is what goes on.
    Tap(menu->CoverOf("c")->sceneObject());
    Settle();
    // Novel c is complete, so the close button is the one control named.
    ASSERT_EQ(waits.Top()->controls.size(), 1u);
    EXPECT_EQ(waits.Top()->controls[0], &menu->novelWindow->closeBtn->sceneObject().rectTransform());
    menu->Hide();
    // Hiding the menu withdraws its own wait and that of the open novel window together.
    EXPECT_TRUE(waits.empty());
}

// Adds the common info, whose menu_audio field carries the link to the menu music. The tests load
// it before Build and Show, so the link is known when the menu looks for music.
class MenuMusicTest : public NovelsMenuTest {
protected:
    void LoadCommonInfo(const std::string& audio) {
        // The link is put into the JSON as it stands, so it must not contain characters that need
        // escaping there.
        Script("common_info", {{200, R"({"success":true,"result":{"common_info":{"menu_audio":")" + audio + R"("}}})"}});
        std::optional<bool> loaded;
        commonInfo.Load([&](bool ok) { loaded = ok; });
        ASSERT_TRUE(frames.TickUntil([&] { return loaded.has_value(); }));
    }
    // An empty clip is enough, since the tests compare the pointer and do not listen to anything.
    std::shared_ptr<Engine::AudioClip> clip = std::make_shared<Engine::AudioClip>();
    User::CommonInfo commonInfo{requests};
};

TEST_F(MenuMusicTest, MusicPlaysWhenItArrivesWhileTheMenuIsShown) {
    LoadCommonInfo("http://sounds/menu.ogg");
    Build();
    Catalog(std::nullopt);
    menu->Show({}, {});
    // The sound is asked for during Show, with no frame needed.
    EXPECT_EQ(sounds.Held("http://sounds/menu.ogg"), 1);
    EXPECT_EQ(sounds.Deliver("http://sounds/menu.ogg", clip), 1);
    EXPECT_EQ(menu->bgSource->clip, clip);
    EXPECT_TRUE(menu->bgSource->loop);
    menu->Hide();
    // Hiding takes the clip off the source and also gives up the hold on the sound.
    EXPECT_EQ(menu->bgSource->clip, nullptr);
    EXPECT_EQ(sounds.Held("http://sounds/menu.ogg"), 0);
}

TEST_F(MenuMusicTest, MusicArrivingAfterTheMenuHidIsDropped) {
    LoadCommonInfo("http://sounds/menu.ogg");
    Build();
    Catalog(std::nullopt);
    menu->Show({}, {});
    menu->Hide();
    // The fake delivers to the load that was let go, and the source must neither take the clip nor
    // start playing.
    EXPECT_EQ(sounds.Deliver("http://sounds/menu.ogg", clip), 1);
    EXPECT_EQ(menu->bgSource->clip, nullptr);
    EXPECT_FALSE(menu->bgSource->isPlaying());
}

TEST_F(MenuMusicTest, BlankMusicLinkPlaysNothing) {
    // A link of two spaces must count as no link: no sound is even asked for.
    LoadCommonInfo("  ");
    Build();
    Catalog(std::nullopt);
    menu->Show({}, {});
    EXPECT_TRUE(sounds.loads.empty());
    EXPECT_EQ(menu->audioClip(), nullptr);
}

TEST_F(NovelsMenuTest, TheShuttersNextCloseHidesTheMenuAndItsNovelWindow) {
    UI::Shutter& shutter = UI::BuildShutter(canvasObject, skin, nullptr);
    // The shutter is built first because the menu gets it through its options.
    Build(&shutter);
    Catalog("a");
    // Opens the novel window through a start action, so that the close has both the menu and a
    // window on it to hide.
    menu->Show({{ActionType::Novel, {ActionType::Novel, "a"}}}, {});
    Settle();
    EXPECT_TRUE(NovelWindowShows("a"));
    shutter.Close("", false);
    ASSERT_TRUE(frames.TickUntil([&] { return shutter.isClosed(); }));
    Frames(1);
    EXPECT_FALSE(menu->isShown());
    EXPECT_FALSE(menu->sceneObject().activeSelf());
    EXPECT_FALSE(menu->novelWindow->isActive());
    EXPECT_TRUE(menu->groups().empty());
    // The next close finds no menu to hide: shown again, it stays until the close after that.
    shutter.Open();
    Settle();
    menu->Show({}, {});
    EXPECT_TRUE(menu->isShown());
}

}  // namespace
}  // namespace folio::testing

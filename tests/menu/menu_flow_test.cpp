// The novels menu and its catalog in the start scene's real flow: the loaders, a real request
// channel to folio-server over the sample content, the shutter. The player opens a novel from
// the menu, reads (the chapter controller is a double) and comes back to that novel's window.

#include <gtest/gtest.h>

#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/pointer_input.h"
#include "menu/build_novels_menu.h"
#include "menu/last_novel.h"
#include "menu/novel_cover.h"
#include "menu/novel_list.h"
#include "menu/novel_window.h"
#include "menu/novels_group.h"
#include "server/novel_saves_request.h"
#include "tests/loading/flow_fixture.h"
#include "ui/player_waits.h"

namespace folio::testing {
namespace {

class MenuFlowTest : public FlowTest {
protected:
    // The catalog goes before the channel it listens on, the screens before the waits registry.
    ~MenuFlowTest() override {
        pointers.reset();
        novels.reset();
        run.reset();
    }
    // A run of the application with the real menu and catalog in place of the doubles.
    void Rerun() {
        pointers.reset();
        menu = nullptr;
        novels.reset();
        Restart();
        UI::Shutter& shutter = run->shutter();
        novels = std::make_unique<Menu::UI::NovelList>(run->requests, run->requests, &shutter);
        Menu::UI::NovelsMenuOptions options;
        options.skin = &run->skin;
        options.novelList = novels.get();
        options.requests = &run->requests;
        options.user = &run->user;
        options.shutter = &shutter;
        options.novelLoader = run->novelLoader;
        options.analytics = &run->analytics;
        options.waits = &waits;
        menu = &Menu::UI::BuildNovelsMenu(run->canvasObject, options);
        // Behind the shutter.
        menu->sceneObject().SetAsFirstSibling();
        run->menuLoader->services.novelsMenu = menu;
        run->menuLoader->services.novelList = novels.get();
        pointers = std::make_unique<Engine::PointerInput>(run->world, frames.loop);
        pointers->SetCanvas(run->canvasObject.GetComponent<Engine::Canvas>());
    }
    void Start() {
        run->preloader.Begin();
        ASSERT_TRUE(Until([this] { return MenuUsable(); })) << Errors() << State();
    }
    // Shown with the shutter gone, so a tap reaches it.
    bool MenuUsable() const { return menu->isShown() && !run->shutter_->sceneObject().activeInHierarchy(); }
    // A person's tap on the control, then a frame.
    void Tap(const Engine::RectTransform& control) {
        Engine::Vec3 c[4];
        control.GetWorldCorners(c);
        const Engine::Vec2 at{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
        pointers->PointerDown(1, at);
        pointers->PointerUp(1, at);
        Frame();
    }
    bool WindowShows(const std::string& key) const {
        const UI::PlayerWait* top = waits.Top();
        return top != nullptr && top->screen == "novel" && top->novel == key;
    }

    UI::PlayerWaits waits;
    std::unique_ptr<Menu::UI::NovelList> novels;
    Menu::UI::NovelsMenu* menu = nullptr;
    std::unique_ptr<Engine::PointerInput> pointers;
};

TEST_F(MenuFlowTest, TheMenuOpensANovelAndComingBackFromItsChapterReopensItsWindow) {
    StartServer();
    Rerun();
    // The first run makes the account (and reads the featured novel); the second shows the menu.
    run->preloader.Begin();
    ASSERT_TRUE(Until([this] { return ReaderShown() || MenuUsable(); })) << Errors() << State();
    Rerun();
    Start();
    EXPECT_TRUE(run->errorWindow.shown.empty());

    ASSERT_EQ(menu->groups().size(), 2u);
    EXPECT_EQ(novels->novelOrder(), (std::vector<std::string>{"harbor-light", "night-train"}));
    const UI::PlayerWait* top = waits.Top();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->screen, "menu");
    ASSERT_EQ(top->controls.size(), 2u);

    // What the menu waits for, pressed as a person would: the second novel's cover, then start.
    Tap(*top->controls[1]);
    ASSERT_TRUE(Until([this] { return WindowShows("night-train"); })) << State();
    const size_t before = Names().size();
    Tap(*waits.Top()->controls[0]);
    ASSERT_TRUE(Until([this] { return ReaderShown(); })) << Errors() << State();
    EXPECT_FALSE(menu->isShown()) << "the shutter's close hid the menu";
    EXPECT_TRUE(menu->groups().empty());
    const auto names = Names();
    EXPECT_EQ(std::vector<std::string>(names.begin() + static_cast<long>(before), names.end()),
              (std::vector<std::string>{"chapter"}));

    // Leaving the reader for the menu: the same novel's window is open again.
    run->controller->loader->LoadMenu(std::string("night-train"));
    ASSERT_TRUE(Until([this] { return MenuUsable() && WindowShows("night-train"); })) << Errors() << State();
    EXPECT_EQ(menu->novelWindow->info()->key, "night-train");
    // Closed, the menu waits again.
    Tap(*waits.Top()->controls.back());
    ASSERT_TRUE(Until([this] { return waits.Top() != nullptr && waits.Top()->screen == "menu"; }));
}

TEST_F(MenuFlowTest, AChapterThatNeedsAKeyTakesOneOnTheWayIn) {
    StartServer();
    Rerun();
    // A new account reads the featured novel's first chapter to its end.
    run->preloader.Begin();
    ASSERT_TRUE(Until([this] { return ReaderShown(); })) << Errors() << State();
    const std::string key = run->novelLoader->info().key.value_or("");
    std::optional<bool> completed;
    Server::NovelSavesRequest::RequestComplete(run->requests, key, 60, Json::object(),
                                               run->controller->chapter.saveVersion,
                                               [&](bool ok, const auto&) { completed = ok; });
    ASSERT_TRUE(Until([&] { return completed.has_value(); })) << Errors();
    ASSERT_TRUE(*completed);

    Rerun();
    Start();
    const Server::NovelInfo* novel = novels->FindNovel(key);
    ASSERT_NE(novel, nullptr);
    ASSERT_EQ(novel->chapter, 2);
    ASSERT_TRUE(novel->keyRequired) << "the sample's second chapters need a key";
    const int32_t keys = run->user.keys().count();
    ASSERT_GE(keys, 1);

    Tap(menu->CoverOf(key)->sceneObject().rectTransform());
    ASSERT_TRUE(Until([&] { return WindowShows(key); })) << State();
    EXPECT_TRUE(menu->novelWindow->continueKey->activeSelf());
    const size_t before = Names().size();
    Tap(*waits.Top()->controls[0]);
    ASSERT_TRUE(Until([this] { return ReaderShown(); })) << Errors() << State();
    EXPECT_EQ(run->user.keys().count(), keys - 1);
    const auto names = Names();
    EXPECT_EQ(std::vector<std::string>(names.begin() + static_cast<long>(before), names.end()),
              (std::vector<std::string>{"userinfo", "chapter"}));
    EXPECT_EQ(run->controller->calls[1], "set " + key + " 2");
}

}  // namespace
}  // namespace folio::testing

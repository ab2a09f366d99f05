/*
 * Drives start-up, the menu and the reader through whole runs against a test server, and judges
 * them by the order of requests, the progress bar, the shutter and the calls recorded by fakes.
 * `Restart` begins a new run with fresh loaders and counters, while `store`, `cookies` and the
 * account on the server carry over, so a test's first start-up sees a new account and later ones
 * an old one. Loads advance frame by frame, so tests start one and then wait with `Until` for the
 * state they need.
 */
#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>

#include "tests/loading/flow_fixture.h"

namespace folio::testing {
namespace {

// The order counts: tests compare it with the full request list, and the failure test takes its
// first entries as the requests expected before the stop.
const std::vector<std::string> START_NAMES = {"loadimg", "auth", "promo_info", "ads_info",
                                              "userinfo", "novels", "local", "common_info"};

// `names` is taken by value, so appending leaves the shared `START_NAMES` unchanged.
std::vector<std::string> With(std::vector<std::string> names, const std::vector<std::string>& more) {
    names.insert(names.end(), more.begin(), more.end());
    return names;
}

// A copy of the sample content whose featured novel is `key`.
std::filesystem::path ContentFeaturing(const std::filesystem::path& sample, const std::filesystem::path& into,
                                       const std::string& key) {
    // Without an overwrite option the copy fails on files that already exist, so `into` must be a
    // new directory for each call.
    std::filesystem::copy(sample, into, std::filesystem::copy_options::recursive);
    std::ifstream in(into / "settings.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Matched as exact text, spacing included, so reformatting the sample's settings breaks the
    // replacement.
    const std::string from = "\"direct_novel\": \"harbor-light\"";
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos);
    text.replace(at, from.size(), "\"direct_novel\": \"" + key + "\"");
    // The temporary stream is closed at the end of this statement, so the file is fully written
    // before the server reads it.
    std::ofstream(into / "settings.json", std::ios::trunc) << text;
    return into;
}

class SceneFlowTest : public FlowTest {
protected:
    // A run on a device whose account exists already, left at the shown menu.
    void ExistingAccountAtTheMenu() {
        // The first start-up creates the account and opens the featured novel; only the second,
        // after `Restart`, stops at the menu.
        StartServer();
        StartUp();
        Restart();
        StartUp();
        ASSERT_TRUE(MenuShown());
    }
    // The reference points into the current run's novel list, so fetch it again after a `Restart`.
    const Server::NovelInfo& Novel(const std::string& key) const {
        const Server::NovelInfo* novel = run->novelList.FindNovel(key);
        EXPECT_NE(novel, nullptr) << key;
        return *novel;
    }
    size_t Count(const std::string& name) const {
        const auto names = Names();
        return static_cast<size_t>(std::count(names.begin(), names.end(), name));
    }
};

TEST_F(SceneFlowTest, ANewAccountReadsTheFeaturedNovelAndTheNextRunShowsTheMenu) {
    StartServer();
    StartUp();
    ASSERT_TRUE(ReaderShown());
    // None of the menu's own requests may appear here: a new account goes from the start-up
    // requests straight to the chapter.
    EXPECT_EQ(Names(), With(START_NAMES, {"chapter"}));
    EXPECT_TRUE(run->menu.shown.empty()) << "the menu waits until the reader is left";
    EXPECT_FALSE(run->menuLoader->showDirectNovel);
    EXPECT_EQ(run->controller->calls, (std::vector<std::string>{"init", "set harbor-light 1", "show"}));
    EXPECT_EQ(run->controller->loader, run->novelLoader);
    EXPECT_FALSE(run->controller->table.empty()) << "the chapter table was downloaded";
    EXPECT_FALSE(run->catalog.downloadLabels.empty()) << "the chapter's packs were asked for";
    EXPECT_EQ(run->errorHandler.info()["novel"].dump(),
              "{\"novel_id\":" + std::to_string(Novel("harbor-light").id) + ",\"key\":\"harbor-light\",\"chapter\":1}");
    EXPECT_FALSE(run->shutter_->isClosed());
    EXPECT_FLOAT_EQ(run->bar(), 1.0f);

    // The asset version was missing: stored, and the packs, catalogs and cookies cleared once.
    EXPECT_EQ(store.GetInt(Loading::Preloader::ASSET_VERSION_KEY, 0), 1);
    EXPECT_EQ(run->catalog.catalogClears, 1);
    EXPECT_EQ(cookies.cookieClears, 1);

    Restart();
    StartUp();
    ASSERT_TRUE(MenuShown()) << "an old account is not sent to the featured novel";
    // `promo_info` is expected twice, once during start-up and once more for the menu.
    EXPECT_EQ(Names(), With(START_NAMES, {"promo_info", "schpromo_info", "dailyrewards_info", "footer_list"}));
    EXPECT_EQ(run->catalog.catalogClears, 0);
    EXPECT_EQ(cookies.cookieClears, 1) << "the stored version matches: nothing cleared again";
    EXPECT_FALSE(run->shutter_->isClosed());
    EXPECT_EQ(run->gameplayBuilds, 0);
}

TEST_F(SceneFlowTest, AnotherStoredAssetVersionClearsTheCachesOnce) {
    StartServer();
    struct Case {
        int32_t stored;
        int clears;
    };
    // Any stored value other than the current 1 clears the caches, a higher one (2) as well as a
    // lower one (0).
    for (const Case& test : {Case{2, 1}, Case{1, 0}, Case{0, 1}}) {
        SCOPED_TRACE(test.stored);
        store.SetInt(Loading::Preloader::ASSET_VERSION_KEY, test.stored);
        Restart();
        // `cookies` outlives the runs, so its counter is compared by difference, while the
        // catalog's counter starts at zero with each run.
        const int cookiesBefore = cookies.cookieClears;
        StartUp();
        EXPECT_EQ(store.GetInt(Loading::Preloader::ASSET_VERSION_KEY, 0), 1);
        EXPECT_EQ(run->catalog.catalogClears, test.clears);
        EXPECT_EQ(cookies.cookieClears - cookiesBefore, test.clears);
    }
}

TEST_F(SceneFlowTest, AFeaturedNovelMissingFromTheCatalogLeavesTheMenuToLoad) {
    StartServer(ContentFeaturing(contentDir, dir.path() / "content", "no-such-novel"));
    StartUp();
    ASSERT_TRUE(MenuShown());
    EXPECT_EQ(Names(), With(START_NAMES, {"promo_info", "schpromo_info", "dailyrewards_info", "footer_list"}));
    EXPECT_FALSE(run->menuLoader->showDirectNovel) << "tried once, found or not";
    EXPECT_EQ(run->gameplayBuilds, 0);
}

TEST_F(SceneFlowTest, TheBarGoesOnFromWhereStartUpHandedOver) {
    StartServer();
    StartUp();
    Restart();
    // Calls `Begin` directly instead of `StartUp`, so that the test can stop at the moment of the
    // handover.
    run->preloader.Begin();
    ASSERT_TRUE(Until([this] { return run->preloader.progressIndex() == 8; })) << Errors();
    EXPECT_EQ(run->preloader.progressCount(), 19);
    EXPECT_EQ(run->menuLoader->progress.progressIndex, 8);
    EXPECT_EQ(run->menuLoader->progress.progressCount, 16);
    // The total shrinks from 19 to 16 at the handover, so the bar moves up, from 8/19 (about 0.42)
    // to 8/16 = 0.5, and not back.
    EXPECT_FLOAT_EQ(run->bar(), 8.0f / 16.0f);
    std::vector<float> bars;
    ASSERT_TRUE(Until([&] {
        // The condition runs on every check, so it also serves to sample the bar until the menu
        // appears.
        bars.push_back(run->bar());
        return MenuShown();
    })) << Errors();
    EXPECT_TRUE(std::is_sorted(bars.begin(), bars.end())) << "the bar never goes back";
    EXPECT_GE(bars.front(), 0.5f);
    // The menu can be shown before the bar has run out, so the end of the progress is awaited
    // separately.
    ASSERT_TRUE(Until([this] { return !run->menuLoader->progress.isRunning(); }));
    EXPECT_FLOAT_EQ(run->bar(), 1.0f);
    // The last of the 16 positions is 15, which alone would give 15/16; the bar reads 1.0 because
    // the progress has ended.
    EXPECT_EQ(run->menuLoader->progress.progressIndex, 15);
}

TEST_F(SceneFlowTest, TheInterstitialShowsOnlyAboveTheThreshold) {
    ExistingAccountAtTheMenu();
    const int32_t threshold = User::CommonInfo::showAdsChapter();
    ASSERT_GT(threshold, 0) << "the sample sets a threshold";
    struct Case {
        int32_t read;
        bool shown;
    };
    // Reaching the threshold isn't enough. With a threshold of 3, three chapters read show no ad
    // and four do. The cases must stay in rising order, because the second builds on the chapters
    // recorded by the first.
    for (const Case& test : {Case{threshold, false}, Case{threshold + 1, true}}) {
        SCOPED_TRACE(test.read);
        // The second case reports the chapters of the first again. The exact count asserted below
        // holds only because a repeated chapter isn't counted twice.
        for (int32_t chapter = 1; chapter <= test.read; ++chapter) {
            run->analytics.ChapterReaded("night-train", chapter);
        }
        ASSERT_EQ(run->analytics.GetReadedChaptersCount(), test.read);
        run->mediation.calls.clear();
        run->novelLoader->PrepareLoad(Novel("night-train"));
        ASSERT_TRUE(Until([this] { return ReaderShown(); })) << Errors();
        EXPECT_EQ(run->mediation.Called("load interstitial") || run->mediation.Called("show interstitial Chapter_start"),
                  test.shown);
    }
}

TEST_F(SceneFlowTest, ASecondTapDuringANovelLoadIsIgnored) {
    ExistingAccountAtTheMenu();
    const size_t chaptersBefore = Count("chapter");
    run->novelLoader->PrepareLoad(Novel("night-train"));
    run->novelLoader->PrepareLoad(Novel("harbor-light"));
    ASSERT_TRUE(Until([this] { return ReaderShown(); })) << Errors();
    // One more frame gives a wrongly accepted second load the chance to show itself before the
    // counts are checked.
    Frame();
    EXPECT_EQ(run->gameplayBuilds, 1);
    EXPECT_EQ(Count("chapter"), chaptersBefore + 1);
    EXPECT_EQ(run->controller->calls[1], "set night-train 1");
}

TEST_F(SceneFlowTest, ComingBackFromTheReaderReopensTheNovelWindowWithTheActionsInOrder) {
    ExistingAccountAtTheMenu();
    run->novelLoader->PrepareLoad(Novel("night-train"));
    ASSERT_TRUE(Until([this] { return ReaderShown(); })) << Errors();
    ASSERT_NE(run->scenes.GetScene("Gameplay"), nullptr);

    const size_t shown = run->menu.shown.size();
    // Added in the reverse of the expected order, so the check further down proves that the
    // actions are sorted by type, not by insertion.
    run->menuLoader->AddStartAction(ActionType::Promotion);
    run->menuLoader->AddStartAction(ActionType::Settings);
    run->controller->loader->LoadMenu(std::string("night-train"));
    EXPECT_FALSE(run->waitForResponse->dontDisturb());
    ASSERT_TRUE(Until([&] { return run->menu.shown.size() > shown; })) << Errors();
    // Unlike the load after start-up, this one has no positions before it, so the total is the
    // menu's own count with no offset.
    EXPECT_EQ(run->menuLoader->progress.progressCount, Loading::MenuLoader::PROGRESS_POSITIONS)
        << "a menu load from the reader fills the whole bar";
    EXPECT_EQ(run->scenes.GetScene("Gameplay"), nullptr) << "the reader scene went";
    EXPECT_TRUE(run->menuLoader->startActions().empty());
    const auto& actions = run->menu.shown.back();
    ASSERT_TRUE(actions.contains(ActionType::Novel));
    EXPECT_EQ(actions.at(ActionType::Novel).value, "night-train");
    std::vector<ActionType> order;
    for (const auto& [type, action] : actions) {
        EXPECT_EQ(action.type, type);
        order.push_back(type);
    }
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << "novel, settings, daily reward, promotion";
    EXPECT_TRUE(actions.contains(ActionType::Settings));
    EXPECT_TRUE(actions.contains(ActionType::Promotion));

    // A sign-in or a language change reloads the menu once, with the settings window reopened.
    run->menuLoader->AddStartAction(ActionType::Settings);
    run->user.onUserChanged.Invoke();
    // Both events fire before a frame runs, so they must fold into a single reload.
    run->user.onUserChanged.Invoke();
    ASSERT_TRUE(Until([&] { return run->menu.shown.size() > shown + 1; })) << Errors();
    // Extra frames, so that a second reload would have time to appear and raise the count.
    for (int i = 0; i < 30; ++i) {
        Frame();
    }
    EXPECT_EQ(run->menu.shown.size(), shown + 2) << "one subscription, one reload";
    EXPECT_TRUE(run->menu.shown.back().contains(ActionType::Settings));
    // The novel window belonged to the return from the reader; a reload must not carry it over.
    EXPECT_FALSE(run->menu.shown.back().contains(ActionType::Novel));
}

TEST_F(SceneFlowTest, AChapterTableThatCannotBeDownloadedStopsTheLoadBehindTheShutter) {
    ExistingAccountAtTheMenu();
    // Atomic because the handler runs on the HTTP server's thread while the test reads the counter
    // on its own.
    std::atomic<int> refused{0};
    // Only the chapter table is refused; everything else still reaches the server, so the load
    // fails at exactly this step.
    proxy->Handle([this, &refused](const httplib::Request& request, httplib::Response& response) {
        if (request.target.find(".csv") != std::string::npos) {
            ++refused;
            response.status = 404;
            return;
        }
        forward(request, response);
    });
    run->novelLoader->PrepareLoad(Novel("night-train"));
    ASSERT_TRUE(Until([this] { return !run->errorWindow.shown.empty(); })) << Errors() << State();
    EXPECT_GT(refused.load(), 0);
    // `rfind` with position 0 tests for a prefix, so the text after the first line isn't checked.
    EXPECT_EQ(run->errorWindow.shown[0].rfind("FatalClient: Failed chapter file load\n", 0), 0u)
        << run->errorWindow.shown[0];
    EXPECT_TRUE(run->shutter_->isClosed());
    EXPECT_EQ(run->gameplayBuilds, 0);
    EXPECT_FALSE(run->novelLoader->isLoading()) << "a later load may start";
    // Puts plain forwarding back, since the refusing handler holds a reference to the local
    // counter.
    proxy->Handle(forward);
}

TEST_F(SceneFlowTest, AMenuLoadBehindAClosedShutterMayOpenTheFeaturedNovel) {
    ExistingAccountAtTheMenu();
    run->shutter_->Close("", false);
    ASSERT_TRUE(Until([this] { return run->shutter_->isClosed(); }));
    // The 3 counts as positions already filled, so the total becomes 3 plus the menu's own. The
    // `true` lets the featured novel open even for an existing account.
    run->menuLoader->LoadMenu(3, true);
    EXPECT_EQ(run->menuLoader->progress.progressCount, 3 + Loading::MenuLoader::PROGRESS_POSITIONS);
    ASSERT_TRUE(Until([this] { return ReaderShown(); })) << Errors() << State();
    EXPECT_EQ(run->controller->calls[1], "set harbor-light 1");
    // The menu load began at 3 and had reached 7 when the novel load took over, so the new total
    // is 7 plus the novel's own positions.
    EXPECT_EQ(run->novelLoader->progress.progressCount, 7 + Loading::NovelLoader::PROGRESS_POSITIONS)
        << "the novel load goes on from the slot the menu load reached";
    EXPECT_FALSE(run->menuLoader->showDirectNovel);
}

TEST_F(SceneFlowTest, StartUpFailuresStopTheChainBehindTheShutter) {
    struct Case {
        const char* name;
        bool analyticsDown;
        bool adsDown;
        std::string window;
        size_t namesBeforeStop;  // of the start-up's requests
    };
    // The last number is how many entries of `START_NAMES` go out before the stop: only `loadimg`
    // for analytics, and everything up to `ads_info` for advertising.
    const std::vector<Case> cases = {
        {"analytics", true, false, "Analytics service not initialized", 1},
        {"advertising", false, true, "Ads not initialized", 4},
    };
    StartServer();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Restart();
        // Set for every case, so the failure of one case doesn't leak into the next. The analytics
        // status belongs to the run and so must be set after `Restart`.
        adsFail = test.adsDown;
        if (test.analyticsDown) {
            run->analyticsBackend.status = "unavailable";
        }
        run->preloader.Begin();
        ASSERT_TRUE(Until([this] { return !run->errorWindow.shown.empty(); })) << Errors();
        for (int i = 0; i < 30; ++i) {
            Frame();
        }
        EXPECT_TRUE(run->shutter_->isClosed());
        EXPECT_FALSE(MenuShown());
        ASSERT_EQ(run->errorWindow.shown.size(), 1u);
        EXPECT_EQ(run->errorWindow.shown[0].rfind("FatalClient: " + test.window + "\n", 0), 0u)
            << run->errorWindow.shown[0];
        const auto names = Names();
        const std::vector<std::string> started(START_NAMES.begin(), START_NAMES.begin() + test.namesBeforeStop);
        // Guards the slice below, which would otherwise run past the end of a shorter list. Only
        // the beginning is compared; that the chain stopped is shown by the missing `userinfo`,
        // the fifth start-up request.
        ASSERT_GE(names.size(), started.size());
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + test.namesBeforeStop), started);
        EXPECT_EQ(std::count(names.begin(), names.end(), "userinfo"), 0) << "the chain stopped";
    }
}

}  // namespace
}  // namespace folio::testing

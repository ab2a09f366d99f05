// The chapter controller on a real request channel against an in-process game server over the
// sample content, with the real reader and coordinator, a recording view and a fake clock.
#include "story/controller/reader_handler.h"

#include <chrono>

#include <gtest/gtest.h>

#include "engine/application_events.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "server/novel_saves_request.h"
#include "tests/reader_ui/recording_parts.h"
#include "tests/story/controller/controller_doubles.h"
#include "tests/story/table_builder.h"
#include "tests/support/fake_clock.h"
#include "tests/user/user_fixture.h"

namespace folio::testing {
namespace {

using namespace std::chrono_literals;
using Reader::UseVariantResult;

// Page 2 offers a free answer, one priced under "tip" (1 gem in the sample's prices) and one
// under "gold_lamp".
const std::string CHAPTER = Table({
    Row({{ID, "1"}, {TYPE, "T"}, {THEN, "gold = 1"}, {BG_IMG, "harbor"}, {TEXT, "One"}}),
    Row({{ID, "2"}, {TYPE, "DL"}, {TEXT, "Two"}}),
    Row({{TYPE, "V"}, {THEN, "free = 1"}, {TEXT, "Free"}}),
    Row({{TYPE, "V"}, {THEN, "tipped = 1"}, {PRICE, "tip"}, {TEXT, "Tip"}}),
    Row({{TYPE, "V"}, {THEN, "lamp = 1"}, {PRICE, "gold_lamp"}, {TEXT, "Lamp"}}),
    Row({{ID, "3"}, {TYPE, "T"}, {TEXT, "Three"}}),
});

// Signs a user in, then builds a small scene by hand: a ReaderUI whose only behaviour is the
// recording view, and the handler under test wired to the doubles. Tests usually call Open, then
// Turn or Use, and check what the sender, loader, dialog and reporter recorded. Time moves only
// when a test advances the clock.
class ReaderHandlerTest : public UserTest {
protected:
    ReaderHandlerTest() {
        // EXPECT and not ASSERT, because ASSERT macros contain a return with a value and do not
        // compile in a constructor.
        EXPECT_TRUE(InitAndWait().success) << Errors();
        Engine::Scene& scene = world.CreateScene("Gameplay");
        Engine::SceneObject& uiObject = scene.CreateObject("ReaderUI");
        ui = &uiObject.AddComponent<Reader::UI::ReaderUI>();
        ui->reader = &reader;
        view = &uiObject.CreateChild("MainView").AddComponent<RecordingView>(log, "main");
        ui->behaviours = {view};
        Engine::SceneObject& controllerObject = scene.CreateObject("ReaderHandler");
        // The object stays inactive until every field is set and Init has run, so activation meets
        // a fully wired handler.
        controllerObject.SetActive(false);
        handler = &controllerObject.AddComponent<Reader::ReaderHandler>();
        handler->reader = &reader;
        handler->readerUI = ui;
        handler->dialogueWindow = &dialog;
        handler->analytics = &analytics;
        handler->application = &application;
        handler->clock = &clock;
        handler->Init(*user, sender, loader, reporter);
        controllerObject.SetActive(true);
    }

    // Asks the server for the chapter (which opens it there) and starts it on `csv`.
    Server::ChapterInfo FetchChapter() {
        std::optional<Server::ChapterInfo> info;
        Server::NovelRequest::RequestNovelChapter(
            *requests, "harbor-light",
            [&info](bool success, const Server::ChapterInfo& value) {
                // A refused request leaves info empty, so it shows up below as a wait that fails,
                // together with the collected errors.
                if (success) {
                    info = value;
                }
            });
        EXPECT_TRUE(Until([&info] { return info.has_value(); })) << Errors();
        // After a failed wait this gives a default chapter, so an empty optional is never
        // dereferenced.
        return info.value_or(Server::ChapterInfo{});
    }

    // The info is a separate argument so that a test can change prices or bought keys between
    // fetching the chapter and starting it.
    void Open(const std::string& csv, Server::ChapterInfo info) {
        novel.id = 1;
        novel.key = "harbor-light";
        novel.chapter = 1;
        handler->SetNovel(csv, novel, info);
        handler->ShowNovel([this] { ++loadedCalls; }, clock.Now());
        // The first page appears asynchronously. A failed ASSERT leaves only this helper, and the
        // calling test goes on.
        ASSERT_TRUE(Until([this] { return view->showing; })) << Errors();
    }
    void Open(const std::string& csv = CHAPTER) { Open(csv, FetchChapter()); }

    // Reads the page on screen and waits for the next one.
    void Turn() {
        view->Read();
        // Past the last page there is no current page and no view to show, so the second half of
        // the condition ends the wait there.
        ASSERT_TRUE(Until([this] { return view->showing || reader.currentPage() == nullptr; }));
    }
    // Needed between two expected saves: while one is unanswered the handler skips the next, and
    // the count would come out short.
    void SettleRequests() {
        ASSERT_TRUE(Until([this] { return !requests->hasActiveRequest(); })) << Errors();
        Settle();
    }
    // Reloads the user first, so the returned count comes from the server's answer and not from an
    // earlier local change.
    int32_t ServerGems() {
        bool done = false;
        user->LoadUserInfo([&done](bool) { done = true; });
        EXPECT_TRUE(Until([&done] { return done; })) << Errors();
        return user->gems().count();
    }
    // The index counts the answers of the page from 0: on page 2 of CHAPTER, 0 is free, 1 is "tip"
    // and 2 is "gold_lamp". The result arrives through a callback, so the helper waits for it.
    UseVariantResult Use(int32_t index) {
        std::optional<UseVariantResult> result;
        ui->AcceptVariant(index, [&result](UseVariantResult r) { result = r; });
        EXPECT_TRUE(Until([&result] { return result.has_value(); })) << Errors();
        return result.value_or(UseVariantResult::None);
    }
    Json SentData(const RecordingSender::Sent& sent) {
        // The "data" parameter is JSON text inside the JSON parameters, hence the second parse.
        return Json::parse(sent.parameters.at("data").get<std::string>());
    }
    // Saves the chapter from a second device signed in to the same account (its own channel),
    // moving the server's save version on.
    void SaveFromElsewhere(int64_t version) {
        Server::ServerRequests other(*curl, Server::ServerRequests::DefaultSettings(server->serverUri()));
        const Json& identity = requests->user();
        other.SetUser(identity["platform"].get<std::string>(), identity["uid"].get<std::string>(),
                      identity["token"].get<std::string>(), identity["lang"].get<std::string>());
        std::optional<int64_t> saved;
        Server::NovelSavesRequest::RequestSave(other, "harbor-light", 1, 0, 0, Json::object(),
                                               version,
                                               [&saved](bool, const std::optional<int64_t>& v) {
                                                   // An answer without a version becomes -1, so the
                                                   // wait below still ends and the version check
                                                   // reports the failure.
                                                   saved = v.value_or(-1);
                                               });
        ASSERT_TRUE(Until([&saved] { return saved.has_value(); })) << Errors();
        // A higher version proves that the server has moved on and that a handler opened with the
        // old one is now out of date.
        ASSERT_GT(*saved, version);
        // The second channel is a local object, so its requests are drained before it is
        // destroyed.
        frames.TickUntil([&other] { return !other.hasActiveRequest(); });
    }

    FakeClock clock;
    Engine::ApplicationEvents application;
    CallLog log;
    Reader::Reader reader;
    Engine::World world{frames.loop};
    // These three point at components created in the constructor within the world's scene; the
    // fixture does not own them.
    Reader::UI::ReaderUI* ui = nullptr;
    RecordingView* view = nullptr;
    Reader::ReaderHandler* handler = nullptr;
    RecordingSender sender{*requests};
    RecordingErrorReporter reporter;
    RecordingNovelLoader loader;
    RecordingDialog dialog;
    RecordingAnalytics analytics;
    Server::NovelInfo novel;
    int loadedCalls = 0;
};

TEST_F(ReaderHandlerTest, StartsTheChapterAndSavesOnlyAfterTheInterval) {
    Open();
    EXPECT_EQ(loadedCalls, 1);
    EXPECT_TRUE(handler->isLoaded());
    EXPECT_EQ(reporter.info["novel"]["key"], "harbor-light");
    EXPECT_EQ(reporter.info["novel"]["page"], 1);

    // One second short of the interval: turning to page 2 at 179 s must send nothing.
    clock.Advance(179s);
    Turn();
    EXPECT_TRUE(sender.Of("save").empty());
    EXPECT_EQ(reporter.info["novel"]["page"], 2);

    // Brings the total to 180 s. The check happens on a page turn, so the save goes out with the
    // next Turn and already names page 3.
    clock.Advance(1s);
    Turn();
    const auto saves = sender.Of("save");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].parameters["page"], 3);
    EXPECT_EQ(saves[0].parameters["time"], 180);
    // Saves carry every parameter, the page parameters included.
    EXPECT_EQ(SentData(saves[0])["bg:img"], "harbor");
    // The saving flag drops and the new version arrives only with the server's answer.
    SettleRequests();
    EXPECT_FALSE(handler->isSaving());
    EXPECT_GT(handler->saveVersion(), 1);
}

TEST_F(ReaderHandlerTest, TimeAwayFromTheApplicationIsNotReadingTime) {
    Open();
    // Away and back through focus, then through the background.
    clock.Advance(10s);
    application.RaiseFocus(false);
    // Each save must be answered before the next event, or that event's save would be skipped and
    // its reading time missing from the list.
    SettleRequests();
    clock.Advance(60s);
    application.RaiseFocus(true);
    SettleRequests();
    clock.Advance(5s);
    application.RaisePause(true);
    SettleRequests();
    clock.Advance(300s);
    application.RaisePause(false);
    SettleRequests();
    clock.Advance(2s);
    application.RaiseQuit();
    SettleRequests();
    std::vector<int32_t> readTimes;
    for (const auto& save : sender.Of("save")) {
        readTimes.push_back(save.parameters["time"].get<int32_t>());
    }
    // One entry per event: 10 s read at focus loss, still 10 after 60 s away, 15 at the pause
    // after 5 more, still 15 after 300 s away, and 17 at quit after the last 2.
    EXPECT_EQ(readTimes, (std::vector<int32_t>{10, 10, 15, 15, 17}));
}

TEST_F(ReaderHandlerTest, ASecondSaveWhileOneWaitsIsSkipped) {
    Open();
    clock.Advance(10s);
    application.RaiseFocus(false);
    clock.Advance(60s);
    application.RaiseFocus(true);  // the first save has not been answered yet
    // Both focus events ask for a save, but only the first is sent.
    EXPECT_EQ(sender.Of("save").size(), 1u);
    SettleRequests();
    clock.Advance(3s);
    handler->SaveProgress();
    const auto saves = sender.Of("save");
    ASSERT_EQ(saves.size(), 2u);
    // 10 s before leaving plus 3 s after returning. The 60 s away stay out of the sum even though
    // the save on return was skipped.
    EXPECT_EQ(saves[1].parameters["time"], 13);
}

TEST_F(ReaderHandlerTest, VariantsPaidBoughtAndUnaffordable) {
    Open();
    Turn();  // page 2, with the priced answers
    const int32_t before = ServerGems();
    // The paid answer below costs 1 gem, so the account must start with at least one.
    ASSERT_GE(before, 1);
    EXPECT_TRUE(handler->hasPayVariants());

    EXPECT_EQ(Use(0), UseVariantResult::Success);
    EXPECT_EQ(reader.GetParam<int32_t>("free", 0), 1);

    // The result is a set of flags: Paid is added to Success only when gems were spent. The later
    // use of the same answer returns Success alone.
    EXPECT_EQ(Use(1), UseVariantResult::Success | UseVariantResult::Paid);
    EXPECT_EQ(reader.GetParam<int32_t>("tipped", 0), 1);
    EXPECT_TRUE(handler->savedVariants().contains("tip"));
    EXPECT_EQ(ServerGems(), before - 1);

    // Bought once, free for the rest of the novel.
    EXPECT_EQ(Use(1), UseVariantResult::Success);
    EXPECT_EQ(ServerGems(), before - 1);
    // Counts over the whole test, so neither the free answer nor the repeated one sent a purchase.
    EXPECT_EQ(sender.Of("buy_variant").size(), 1u);
}

TEST_F(ReaderHandlerTest, NotEnoughGemsSpendsAndSendsNothing) {
    Server::ChapterInfo info = FetchChapter();
    // Changed before Open, because the handler receives its prices with the chapter info. The
    // price 7 is set against the 5 gems given below.
    info.prices["gold_lamp"] = 7;
    Open(CHAPTER, info);
    Turn();
    // Sets the count on the client. It is read back directly further down, since ServerGems would
    // reload it from the server.
    user->gems().Update(5, {});
    EXPECT_EQ(Use(2), UseVariantResult::NotPaid);
    EXPECT_EQ(user->gems().count(), 5);
    // The answer's own action, "lamp = 1", must not run when payment fails.
    EXPECT_EQ(reader.GetParam<int32_t>("lamp", 0), 0);
    EXPECT_TRUE(sender.Of("buy_variant").empty());
}

TEST_F(ReaderHandlerTest, ABoughtKeyIsFreeFromTheStart) {
    Server::ChapterInfo info = FetchChapter();
    // The same "tip" answer costs a gem in the test above; a key listed here makes it free without
    // any purchase in this session.
    info.savedVariants = {"tip"};
    Open(CHAPTER, info);
    Turn();
    const int32_t gems = user->gems().count();
    EXPECT_EQ(Use(1), UseVariantResult::Success);
    EXPECT_EQ(user->gems().count(), gems);
    EXPECT_TRUE(sender.Of("buy_variant").empty());
}

TEST_F(ReaderHandlerTest, CompletionLeavesOutThePageKeysAndGoesToTheMenu) {
    Open();
    int ended = 0;
    // Subscribed before the pages are turned, so that a repeated end event would show as a count
    // above 1.
    handler->onPagesEnd.Add([&ended] { ++ended; });
    clock.Advance(5s);
    Turn();
    clock.Advance(7s);
    Turn();
    Turn();  // past the last page
    // Checked without waiting for requests: the end event comes with the last turn, while the menu
    // follows only later.
    EXPECT_EQ(ended, 1);
    ASSERT_TRUE(Until([this] { return !loader.menus.empty(); })) << Errors();
    const auto completes = sender.Of("complete");
    ASSERT_EQ(completes.size(), 1u);
    const Json data = SentData(completes[0]);
    EXPECT_EQ(data["gold"], 1);
    // Ordinary parameters such as gold stay in the completion data, but the page's temporary keys
    // are removed. Periodic saves differ, as they still carry "bg:img".
    for (std::string_view key : Reader::Page::tmpParameters) {
        EXPECT_FALSE(data.contains(std::string(key))) << key;
    }
    // 5 s on page 1 plus 7 s on page 2; no time passes on page 3.
    EXPECT_EQ(completes[0].parameters["time"], 12);
    EXPECT_EQ(analytics.read, (std::vector<std::string>{"harbor-light/1"}));
    EXPECT_EQ(loader.menus, (std::vector<std::string>{"harbor-light"}));
    EXPECT_TRUE(dialog.shown.empty());
}

TEST_F(ReaderHandlerTest, CompletionWaitsForTheSaveInFlight) {
    Open();
    Turn();
    Turn();
    // The clock has not moved, so the two turns sent no save of their own and this is the only one
    // in flight.
    handler->SaveProgress();
    ASSERT_TRUE(handler->isSaving());
    Turn();  // the end, while the save has not been answered
    EXPECT_TRUE(sender.Of("complete").empty());
    ASSERT_TRUE(Until([this] { return !loader.menus.empty(); })) << Errors();
    const auto completes = sender.Of("complete");
    ASSERT_EQ(completes.size(), 1u);
    // The version travels as a string. It has to match the one the handler holds after the save
    // was answered, which is why completion waits for that answer.
    EXPECT_EQ(completes[0].parameters["save_version"], std::to_string(handler->saveVersion()));
    EXPECT_TRUE(dialog.shown.empty());
}

TEST_F(ReaderHandlerTest, AnOutOfDateSaveReturnsToTheMenuAfterTheDialog) {
    const Server::ChapterInfo info = FetchChapter();
    Open(CHAPTER, info);
    // Order matters: the handler opened with info's version, and only then does the other save
    // make that version old.
    SaveFromElsewhere(info.saveVersion);
    handler->SaveProgress();
    ASSERT_TRUE(Until([this] { return !dialog.shown.empty(); })) << Errors();
    EXPECT_EQ(dialog.shown[0],
              "The save is out of date, you will be returned to the menu [Ok]");
    // The menu must wait for the dialog to be closed, so nothing is loaded until close() runs.
    EXPECT_TRUE(loader.menus.empty());
    dialog.close();
    EXPECT_EQ(loader.menus, (std::vector<std::string>{"harbor-light"}));
    // Leaving the chapter also removes its entry from the error reporter.
    EXPECT_FALSE(reporter.info.contains("novel"));
}

TEST_F(ReaderHandlerTest, ALateRefusalAfterLeavingShowsNoDialog) {
    const Server::ChapterInfo info = FetchChapter();
    Open(CHAPTER, info);
    SaveFromElsewhere(info.saveVersion);
    int exits = 0;
    handler->onReadExit.Add([&exits] { ++exits; });
    handler->SaveAndExit();
    // The exit event and the menu come at once, before the server has answered the save sent on
    // the way out.
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(loader.menus.size(), 1u);
    ASSERT_EQ(sender.Of("save").size(), 1u);
    // The refusal arrives here, after the chapter has been left.
    SettleRequests();
    EXPECT_FALSE(handler->isSaving());
    EXPECT_TRUE(dialog.shown.empty());
    // Still one: the late refusal must not load the menu a second time.
    EXPECT_EQ(loader.menus.size(), 1u);
}

TEST_F(ReaderHandlerTest, ATableErrorInAPreparationEndsTheChapterAsAReadError) {
    // Page 1 has to open normally for Open to succeed, so the failure is set for the page after
    // it.
    view->failOnPage = 2;
    Open();
    // Uses Read and not Turn, because Turn waits for the next page to show or the pages to end,
    // and here the outcome to wait for is the error message.
    view->Read();
    ASSERT_TRUE(Until([this] { return !reporter.shown.empty(); })) << Errors();
    EXPECT_EQ(reporter.shown, (std::vector<std::string>{"FatalClient: Read novel error"}));
    EXPECT_TRUE(handler->hasReadError());
    // Well past the 180 s interval, so only the read error can be what holds the save back.
    clock.Advance(600s);
    handler->SaveProgress();
    EXPECT_TRUE(sender.Of("save").empty());
}

}  // namespace
}  // namespace folio::testing

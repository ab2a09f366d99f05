#pragma once
// The reader scene as the application builds it, with its overlay, on a real request channel
// against an in-process game server over the sample content: the real chapter controller,
// coordinator, main view and text and field windows, pointer input on a 720 x 1280 screen (one
// pixel per unit), the settings on the fixture's store, a recording gems and keys panel whose
// icons land only when the test says so, and a small dialogue window that offers its answers.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/gameplay_scene/gameplay_scene.h"
#include "engine/animator.h"
#include "engine/button.h"
#include "engine/application_events.h"
#include "engine/canvas.h"
#include "engine/pointer_input.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "reader_ui/main_view.h"
#include "reader_ui/overlay/auto_advance.h"
#include "reader_ui/overlay/end_of_chapter_window.h"
#include "reader_ui/overlay/history_window.h"
#include "reader_ui/overlay/menu_ui.h"
#include "reader_ui/overlay/overlay_ui.h"
#include "reader_ui/overlay/reading_history.h"
#include "reader_ui/page_windows.h"
#include "reader_ui/reader_ui.h"
#include "reader_ui/text_window.h"
#include "story/controller/reader_handler.h"
#include "tests/story/controller/controller_doubles.h"
#include "tests/story/table_builder.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_text_layout.h"
#include "tests/user/user_fixture.h"
#include "ui/player_waits.h"
#include "ui/resource_counters.h"
#include "user/settings.h"

namespace folio::testing {

// One counter: its frozen flag and the icons flying to or from it, landed by the test.
class RecordingCounter final : public UI::IResourceCounter {
public:
    bool preview() const override { return frozen; }
    void SetPreview(bool enabled) override { frozen = enabled; }
    void CreateFlyParticle(const Engine::RectTransform&, bool resToTarget, float flyTime,
                           std::function<void()> onFlyEnd) override {
        flights.push_back({resToTarget, flyTime, std::move(onFlyEnd)});
    }
    // Lands the oldest icon in flight.
    void Land() {
        ASSERT_FALSE(flights.empty());
        auto landed = std::move(flights.front().onFlyEnd);
        flights.pop_front();
        if (landed) {
            landed();
        }
    }
    struct Flight {
        bool resToTarget = false;
        float flyTime = 0;
        std::function<void()> onFlyEnd;
    };
    bool frozen = false;
    std::deque<Flight> flights;
};

// The panel's visibility stack as a list of the states pushed and not yet popped.
class RecordingPanel final : public UI::IResourcesPanel {
public:
    void SetStateAll(bool showed) override { stack.push_back(showed ? "all" : "none"); }
    void GemsOnly() override { stack.push_back("gems"); }
    void KeysOnly() override { stack.push_back("keys"); }
    void PopStateAll() override {
        if (stack.empty()) {
            ++unbalancedPops;
        } else {
            stack.pop_back();
        }
    }
    UI::IResourceCounter& gemsIcon() override { return gems; }
    UI::IResourceCounter& keysIcon() override { return keys; }
    std::vector<std::string> stack;
    int unbalancedPops = 0;
    RecordingCounter gems;
    RecordingCounter keys;
};

// Shows the text with its answers; the test picks one through `Choose`.
class AnswersWindow final : public Reader::UI::DialogueWindow {
public:
    Engine::Routine Init(std::string) override { co_return; }
    void Show(std::string value, std::string title, std::optional<Reader::UI::VariantChoices> choices,
              const Reader::UI::SavedVariants&, Reader::UI::AcceptVariantCallback accept,
              std::function<void()> next) override {
        text = std::move(value);
        speaker = std::move(title);
        variants = std::move(choices);
        onAccept = std::move(accept);
        onNext = std::move(next);
        BaseShow();
    }
    void Choose(int32_t key) {
        onAccept(key, [this](Reader::UseVariantResult) {
            if (onNext) {
                onNext();
            }
        });
    }
    std::string text;
    std::string speaker;
    std::optional<Reader::UI::VariantChoices> variants;
    Reader::UI::AcceptVariantCallback onAccept;
    std::function<void()> onNext;
};

class OverlayTest : public UserTest {
protected:
    static constexpr float FRAME = 1.0f / 60.0f;
    static constexpr float SCREEN_WIDTH = 720;
    static constexpr float SCREEN_HEIGHT = 1280;

    OverlayTest() {
        EXPECT_TRUE(InitAndWait().success) << Errors();
        world.SetTextLayout(&layout);
        App::GameplayOptions options;
        options.input = &input;
        options.resources = &panel;
        options.waits = &waits;
        parts = &App::BuildGameplay(scene, options);
        parts->canvas->SetScreen({SCREEN_WIDTH, SCREEN_HEIGHT});
        input.SetCanvas(parts->canvas);
        overlay = parts->overlayUI;
        menu = parts->readerMenu;
        endWindow = parts->endWindow;
        Engine::SceneObject& answersObject = parts->views->CreateChild("Answers");
        answersObject.SetActive(false);
        answers = &answersObject.AddComponent<AnswersWindow>();
        parts->mainView->dialogueLeftWindow = answers;

        handler = parts->handler;
        handler->analytics = &analytics;
        handler->application = &application;
        handler->clock = &clock;
        handler->Init(*user, sender, loader, reporter);
        parts->readerUI->sceneObject().SetActive(true);
        handler->sceneObject().SetActive(true);
    }

    // Asks the server for the chapter (which opens it there).
    Server::ChapterInfo FetchChapter(const std::string& novelKey = "harbor-light") {
        std::optional<Server::ChapterInfo> info;
        Server::NovelRequest::RequestNovelChapter(*requests, novelKey,
                                                  [&info](bool success, const Server::ChapterInfo& value) {
                                                      if (success) {
                                                          info = value;
                                                      }
                                                  });
        EXPECT_TRUE(Until([&info] { return info.has_value(); })) << Errors();
        return info.value_or(Server::ChapterInfo{});
    }
    // Opens `csv` as the novel's current chapter and waits for its first page to show.
    void Open(const std::string& csv, int32_t chapter = 1, const std::string& novelKey = "harbor-light",
              const std::string& name = "The Harbor Light") {
        Server::ChapterInfo info = FetchChapter(novelKey);
        Server::NovelInfo novel;
        novel.id = 1;
        novel.key = novelKey;
        novel.name = name;
        novel.chapter = chapter;
        handler->SetNovel(csv, novel, info);
        handler->ShowNovel([] {}, clock.Now());
        ASSERT_TRUE(Until([this] { return parts->readerUI->waiting().has_value() || answers->isActive(); }))
            << Errors();
    }

    void Tick(float seconds) {
        const int count = static_cast<int>(seconds / FRAME + 0.5f);
        for (int i = 0; i < count; ++i) {
            frames.loop.Tick(FRAME);
        }
    }
    bool TickUntil(const std::function<bool()>& done, float limitSeconds = 60) {
        for (float t = 0; t < limitSeconds; t += FRAME) {
            if (done()) {
                return true;
            }
            frames.loop.Tick(FRAME);
        }
        return done();
    }

    // A tap through the pointer input at (x, y) pixels from the bottom-left corner.
    void Tap(float x, float y) {
        input.PointerDown(1, {x, y});
        input.PointerUp(1, {x, y});
        frames.loop.Tick(FRAME);
    }
    void TapControl(const Engine::RectTransform& control) {
        Engine::Vec3 corners[4];
        control.GetWorldCorners(corners);
        Tap((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2);
    }
    // The page on screen: its id, or -1.
    int32_t Page() const {
        const Reader::Page* page = parts->reader->currentPage();
        return page != nullptr ? page->id : -1;
    }
    bool TooltipOn() const { return overlay->animator->GetBool(Reader::UI::OverlayUI::SHOW_TOOLTIP); }
    const UI::PlayerWait* EndWait() const { return waits.Find(endWindow); }

    // The doubles outlive the scene, which still talks to them as it goes.
    FakeTextLayout layout;
    RecordingPanel panel;
    UI::PlayerWaits waits;
    User::Settings settings{store, nullptr, nullptr};
    FakeClock clock;
    Engine::ApplicationEvents application;
    RecordingSender sender{*requests};
    RecordingErrorReporter reporter;
    RecordingNovelLoader loader;
    RecordingAnalytics analytics;
    Engine::World world{frames.loop};
    Engine::PointerInput input{world, frames.loop};
    Engine::Scene& scene = world.CreateScene(App::GAMEPLAY_SCENE);
    App::GameplayScene* parts = nullptr;
    Reader::UI::OverlayUI* overlay = nullptr;
    Reader::UI::MenuUI* menu = nullptr;
    Reader::UI::EndOfChapterWindow* endWindow = nullptr;
    AnswersWindow* answers = nullptr;
    Reader::ReaderHandler* handler = nullptr;
};

}  // namespace folio::testing

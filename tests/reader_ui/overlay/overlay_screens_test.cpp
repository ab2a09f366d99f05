// The overlay as the software renderer draws it on the real skin over a sample background:
// the idle hint, the open reader menu, the history and the end-of-chapter window, written as
// PNGs under the build folder to look at.
#include <SDL.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/gameplay_scene/gameplay_scene.h"
#include "app/skin_symbols/skin_symbols.h"
#include "engine/animator.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/scroll_rect.h"
#include "engine/toggle.h"
#include "platform/sdl/texture.h"
#include "reader_ui/overlay/end_of_chapter_window.h"
#include "reader_ui/overlay/history_window.h"
#include "reader_ui/overlay/menu_ui.h"
#include "reader_ui/overlay/overlay_ui.h"
#include "reader_ui/overlay/reading_history.h"
#include "reader_ui/text_window.h"
#include "server/server_requests.h"
#include "tester/novel_test_menu.h"
#include "tester/tester_storage.h"
#include "tests/platform/sdl/sdl_fixture.h"
#include "tests/platform/storage/temp_dir.h"
#include "tests/support/fake_http_client.h"
#include "tests/support/file_text.h"
#include "ui/build.h"
#include "ui/skin.h"
#include "ui/theme.h"
#include "user/local.h"

namespace folio::testing {
namespace {

// Without the variable the path falls back to the working directory, so such a run has to start at
// the source root or the background picture is not found.
std::filesystem::path SourceDir() {
    const char* source = std::getenv("FOLIO_SOURCE_DIR");
    return source != nullptr ? source : ".";
}

// Builds the whole gameplay scene once per test and steps it by hand. Tests reach the overlay, the
// windows and the menu through parts, advance time with Run, then check both the layout boxes and
// the pixels that Save returns.
class OverlayScreens : public SdlFixture {
protected:
    // The order matters: the base fixture supplies the host, the skin needs the texture loader,
    // and the texts must be loaded before BuildGameplay because they are read while the scene is
    // built.
    void SetUp() override {
        SdlFixture::SetUp();
        textures = std::make_unique<Platform::TextureLoader>(host->textureLoader());
        skin = UI::Skin::Load(UI::Skin::BuiltInDirectory(), *textures);
        App::UseSkinSymbols(skin, host->text());
        local = std::make_unique<Lang::Local>(requests, Lang::LoadTextTables(Lang::BuiltInTextsDirectory()),
                                              "en");

        App::GameplayOptions options;
        options.skin = &skin;
        options.input = &pointers;
        options.testerStorage = &testers;
        parts = &App::BuildGameplay(world.CreateScene(App::GAMEPLAY_SCENE), options);
        // The canvas exists only once the scene is built, so the pointer input is tied to it here
        // and not earlier.
        pointers.SetCanvas(parts->canvas);
        host->SyncCanvases();
        // A sample background under the pages.
        const std::string bytes = ReadFileText(SourceDir() / "content/sample/assets/harbor-light/backgrounds/harbor_festive.png");
        std::string error;
        Engine::Image& back = UI::Build::Paint(UI::Build::Stretch(*parts->background, "Picture"), {1, 1, 1, 1});
        // The span only borrows the file's bytes, which live until SetUp returns, so decoding has
        // to happen here.
        back.sprite = textures->DecodePicture(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                                              "harbor_festive.png", &error);
        // A fatal failure in SetUp keeps the test body from running, so a missing or broken
        // picture is reported here with the decoder's message.
        ASSERT_NE(back.sprite, nullptr) << error;
        // Shorter idle times, so the hint and the menu come in a few frames.
        parts->overlayUI->tooltipTime = 0.5f;
        parts->overlayUI->menuTime = 1.0f;
        dir = std::filesystem::path(FOLIO_OVERLAY_SCREENSHOT_DIR);
        std::filesystem::create_directories(dir);
    }
    // Advances the loop in fixed steps of 1/60 s until their sum reaches the given time, so 0.5 s
    // takes about 30 ticks whatever the speed of the machine. It may overshoot by up to one frame.
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) {
            loop.Tick(1.0f / 60);
        }
    }
    Platform::Pixels Save(const std::string& name) {
        return SaveFrame(dir / name);
    }
    // A label's text fits its box on one line or wrapped; one that shrinks to fit does so
    // before reaching its smallest size.
    static void ExpectFits(const Engine::Label& label) {
        // A label resting at the smallest size may still overflow, so the size used has to stay
        // strictly above it.
        if (label.autoSize()) {
            EXPECT_GT(label.fontSizeUsed(), UI::Theme::FONT_MIN) << label.text();
            return;
        }
        const Engine::Vec2 size = label.rectTransform().size();
        // One unit of slack absorbs rounding in the text measurement: a box 40 high accepts text
        // up to 41.
        EXPECT_LE(label.preferredHeight(), size.y + 1) << label.text();
        // Wrapped text breaks at the box's width, so only its height can show that it is too long.
        if (!label.wrapping()) {
            EXPECT_LE(label.preferredWidth(), size.x + 1) << label.text();
        }
    }
    // The five seconds are far beyond the shortened menu time of 1 s. A test that needs the idle
    // count to begin at zero has to drop it afterwards.
    void ShowPage() {
        parts->textWindow->Show("The fog rolled in over the harbor, thick as wool, and the old lighthouse waited.",
                                "Mara", [] {});
        Run(5);
    }

    std::unique_ptr<Platform::TextureLoader> textures;
    UI::Skin skin;
    FakeHttpClient http;
    // Members are built in declaration order, so the HTTP client has to stay above the requests
    // made from it.
    Server::ServerRequests requests{http, Server::ServerRequests::DefaultSettings("http://127.0.0.1:9/novels")};
    std::unique_ptr<Lang::Local> local;
    // Declared before the storage that is given its path, so the directory is there first and goes
    // last.
    TempDir testerData{"folio-overlay-screens-"};
    Tests::TesterStorage testers{testerData.path()};
    // Points at the scene built in SetUp; the Russian test builds a second one and keeps its own
    // reference to that.
    App::GameplayScene* parts = nullptr;
    std::filesystem::path dir;
};

TEST_F(OverlayScreens, TheHintBesideTheMenuGlyphThenTheOpenMenu) {
    ShowPage();
    parts->overlayUI->DropTimer();
    // 0.8 s lies between the hint's 0.5 s and the menu's 1 s, so the picture has the hint without
    // the menu.
    Run(0.8f);
    ASSERT_FALSE(parts->readerMenu->isShown());
    const Platform::Pixels hint = Save("overlay_hint.png");
    const ScreenBox screen{0, 0, SCREEN_W, SCREEN_H};
    const ScreenBox area = BoxOf(*parts->overlayUI->menuArea);
    // Boxes count y from the top of the screen down, while taps and InMenuArea count it upwards.
    // The area is the 160 by 120 corner at the top left.
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.top, 0);
    EXPECT_EQ(area.right, 160);
    EXPECT_EQ(area.bottom, 120);
    EXPECT_GT(DistinctColours(hint, area), 4u) << "the glyph shows";
    const Engine::RectTransform& bubble = parts->overlayUI->animator->rectTransform();
    EXPECT_TRUE(BoxInside(BoxOf(bubble), screen));
    // The probed point is taken relative to the bubble's corner, so it follows the bubble when
    // that moves, but a change of the layout inside may put text under it.
    EXPECT_EQ(Rgb::Of(hint.At(BoxOf(bubble).left + 180, BoxOf(bubble).top + 30)).Brightness() > 600, true)
        << "the bubble is drawn, light";

    // Testers also see their bar under the menu area: the menu's panel stays clear of it.
    parts->testMenu->Show(std::string("harbor-light"), 1);
    Run(0.6f);
    // The count stood near 0.8 s, so another 0.6 s passes the menu time of 1 s and leaves about
    // 0.4 s for the panel to slide in.
    ASSERT_TRUE(parts->readerMenu->isShown());
    const Platform::Pixels open = Save("overlay_menu.png");
    const ScreenBox panel = BoxOf(parts->readerMenu->leftAO->rectTransform());
    EXPECT_EQ(panel.left, 0) << "slid in from the left edge";
    EXPECT_TRUE(BoxInside(panel, screen));
    for (const Engine::Button* button : {parts->readerMenu->homeBtn, parts->readerMenu->historyBtn}) {
        EXPECT_TRUE(BoxInside(BoxOf(button->rectTransform()), panel));
    }
    // With y growing downwards, this means that the panel starts below the testers' bar.
    EXPECT_GE(panel.top, BoxOf(parts->testMenu->rectTransform()).bottom);
    EXPECT_TRUE(BoxInside(BoxOf(parts->readerMenu->autoToggle->rectTransform()), panel));
    EXPECT_GT(DistinctColours(open, panel), 8u);
}

TEST_F(OverlayScreens, TheLongerRussianTextsFitTheHintAndTheMenu) {
    // Assigning alone would build the new object while the old one still lives; the reset makes
    // sure the two never exist together.
    local.reset();
    local = std::make_unique<Lang::Local>(requests, Lang::LoadTextTables(Lang::BuiltInTextsDirectory()), "ru");
    // Texts are read when the scene is built: build it again in Russian.
    App::GameplayOptions options;
    options.skin = &skin;
    App::GameplayScene& russian = App::BuildGameplay(world.CreateScene("Russian"), options);
    // The English scene stays in the world, so it is switched off before any frame runs and only
    // the Russian overlay is active.
    parts->sceneObject().SetActive(false);
    pointers.SetCanvas(russian.canvas);
    host->SyncCanvases();
    russian.overlayUI->tooltipTime = 0.2f;
    russian.overlayUI->menuTime = 0.6f;
    // Both times, 0.2 s and 0.6 s, have passed by then, so one picture holds the hint and the
    // opened menu.
    Run(1.2f);
    Save("overlay_menu_ru.png");
    // Relies on the label being the bubble's first child; the check below stops the test if that
    // changes.
    const Engine::Label* hint = russian.overlayUI->animator->sceneObject().GetChild(0).GetComponent<Engine::Label>();
    ASSERT_NE(hint, nullptr);
    // Shows that the second scene really took the Russian table, since a shorter English text
    // could pass the fit check as well.
    EXPECT_EQ(hint->text(), "Нажмите сюда, чтобы открыть меню");
    ExpectFits(*hint);
    for (const Engine::Button* button : {russian.readerMenu->homeBtn, russian.readerMenu->historyBtn}) {
        const Engine::Label* label = button->sceneObject().GetChild(0).GetComponent<Engine::Label>();
        ASSERT_NE(label, nullptr);
        ExpectFits(*label);
    }
}

TEST_F(OverlayScreens, TheHistoryListsThePagesReadAtTheNewest) {
    ShowPage();
    Reader::UI::ReadingHistory& history = *parts->history;
    history.Add({1, "", "The fog rolled in over the harbor, thick as wool, and the old lighthouse waited in the dark.", "", ""});
    history.Add({2, "Harbor master", "And who might you be?", "", "Mara"});
    history.Add({3, "Sailor", "The lamp is out again. Will you climb the tower with me or stay by the fire?",
                 "I will climb with you.", ""});
    // Six more entries, with a name on the even ones and none on the odd ones, make the list long
    // enough to need scrolling.
    for (int i = 4; i <= 9; ++i) {
        history.Add({i, i % 2 == 0 ? "Mara" : "", "A steady light cut through the fog, plain and honest, page " +
                                                     std::to_string(i) + ".",
                     "", ""});
    }
    parts->historyWindow->Open();
    Run(0.5f);
    const Platform::Pixels shot = Save("overlay_history.png");
    const ScreenBox view = BoxOf(parts->historyWindow->scroll->rectTransform());
    EXPECT_GT(DistinctColours(shot, view), 6u);
    // Three entries plus the six from the loop. The page from ShowPage goes straight to the text
    // window and adds no block.
    EXPECT_EQ(parts->historyWindow->blockCount(), 9u);
    // The newest block sits fully inside the view, at its bottom.
    Engine::SceneObject& content = *parts->historyWindow->content;
    // Blocks follow reading order, so the last child is the newest. A list opened at its start
    // would leave it outside the view.
    const ScreenBox newest = BoxOf(content.GetChild(content.childCount() - 1).rectTransform());
    EXPECT_TRUE(BoxInside(newest, view));
}

TEST_F(OverlayScreens, TheEndWindowWithTheGiftThenTheNextChapter) {
    ShowPage();
    parts->textWindow->Hide(false);
    // No reader runs the pages here, so the test itself hides the page and tells the overlay that
    // they ended before the window shows.
    parts->overlayUI->OnPagesEnd();
    Server::NovelInfo next;
    next.key = "harbor-light";
    next.name = "The Harbor Light";
    next.chapter = 2;
    next.isStarted = true;
    next.keyRequired = true;
    next.chapterInfo = "A storm, a drifting boat and a fog bell.";
    Reader::UI::EndOfChapterWindow& window = *parts->endWindow;
    // The window goes through two stages: the gift first, then, after Continue, the next chapter
    // described by this data. Chapter 2 and the required key set above are what the later checks
    // look for.
    window.Show(std::string("The Harbor Light"), 1, 5, next, [] {});
    // As at the end of a chapter: the reader menu stands beside the window.
    parts->readerMenu->Show([] {});
    Run(0.5f);
    EXPECT_GE(BoxOf(window.titleText->rectTransform()).top, BoxOf(parts->readerMenu->leftAO->rectTransform()).bottom)
        << "the menu's panel leaves the window's texts free";
    const Platform::Pixels gift = Save("end_gift.png");
    const ScreenBox screen{0, 0, SCREEN_W, SCREEN_H};
    for (const Engine::Label* label : {window.titleText, window.chapterText, window.infoText, window.continueText}) {
        ExpectFits(*label);
    }
    EXPECT_EQ(window.continueText->text(), "Get gift");
    EXPECT_TRUE(BoxInside(BoxOf(window.continueBtn->rectTransform()), screen));
    EXPECT_GT(DistinctColours(gift, BoxOf(window.infoText->rectTransform())), 4u) << "the gift line and its gem";

    window.Continue();
    Run(1);
    const Platform::Pixels shown = Save("end_next.png");
    EXPECT_EQ(window.chapterText->text(), "Chapter 2");
    EXPECT_EQ(window.continueText->text(), "Continue");
    // The box of an inactive object can still be measured, so the icon has to be active for the
    // checks below to mean anything.
    ASSERT_TRUE(window.continueKey->activeSelf());
    EXPECT_TRUE(BoxInside(BoxOf(window.continueKey->rectTransform()), BoxOf(window.continueBtn->rectTransform())));
    // The same four labels now hold the next chapter's texts, so their fit is measured again.
    for (const Engine::Label* label : {window.titleText, window.chapterText, window.infoText, window.continueText}) {
        ExpectFits(*label);
    }
    EXPECT_GT(DistinctColours(shown, BoxOf(window.continueKey->rectTransform())), 4u) << "the key icon";
}

}  // namespace
}  // namespace folio::testing

// The settings screens, the tester's saves window and the reader overlay as the software
// renderer draws them on the real skin and font, written as PNGs under the build folder.

#include <SDL.h>

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "engine/button.h"
#include "engine/label.h"
#include "menu/build_settings_window.h"
#include "menu/help_window.h"
#include "menu/language_select_window.h"
#include "menu/rate_us_window.h"
#include "platform/sdl/texture.h"
#include "platform/sdl/ttf_text_layout.h"
#include "server/server_requests.h"
#include "tester/novel_saves_list_window.h"
#include "tester/novel_test_menu.h"
#include "tests/platform/device/fake_services.h"
#include "tests/platform/sdl/sdl_fixture.h"
#include "tests/platform/storage/memory_key_value_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_http_client.h"
#include "ui/build.h"
#include "ui/dialogue_window.h"
#include "ui/skin.h"
#include "ui/theme.h"
#include "ui/toast.h"
#include "user/languages_asset.h"
#include "user/local.h"
#include "user/settings.h"
#include "user/user_storage.h"

namespace folio::testing {
namespace {

// Draws windows built on the real skin and text tables, saves a picture of each screen and
// measures the labels. The requests run over a fake HTTP client and the user is never signed in,
// so what the screens show is set by hand in each test.
class SettingsScreens : public SdlFixture {
protected:
    // The base goes first because the texture loader comes from its host, and the skin then needs
    // that loader. The back object is the first child of the canvas, so windows built later are
    // drawn over it.
    void SetUp() override {
        SdlFixture::SetUp();
        textures = std::make_unique<Platform::TextureLoader>(host->textureLoader());
        skin = UI::Skin::Load(UI::Skin::BuiltInDirectory(), *textures);
        local = std::make_unique<Lang::Local>(requests, Lang::LoadTextTables(Lang::BuiltInTextsDirectory()), "en");
        canvas = &MakeCanvas(world.CreateScene("Menu"));
        // The menu's dark screen behind the windows.
        Engine::SceneObject& back = UI::Build::Stretch(*canvas, "Screen");
        UI::Build::Paint(back, UI::Theme::SCREEN);
        dir = std::filesystem::path(FOLIO_MENU_SCREENSHOT_DIR);
        // Makes missing parent folders too and does nothing when the folder exists, so repeated
        // runs write over their own pictures.
        std::filesystem::create_directories(dir);
    }
    Platform::Pixels Save(const std::string& name) {
        return SaveFrame(dir / name);
    }
    // Every label under `root` fits its box on one line unless it wraps, and its box lies in
    // `frame`.
    static void ExpectLabelsFit(const Engine::SceneObject& root, ScreenBox frame, const std::string& screen) {
        std::vector<Engine::Label*> labels;
        root.GetComponentsInChildren(labels, false);
        for (const Engine::Label* label : labels) {
            // A label without text draws nothing, so its box may be of any size or place.
            if (label->text().empty()) {
                continue;
            }
            EXPECT_TRUE(BoxInside(BoxOf(label->rectTransform()), frame)) << screen << ": " << label->text();
            // Measured at the size it is drawn at (labels that fit by shrinking have shrunk).
            const Engine::Vec2 box = label->rectTransform().rect().size;
            const Engine::Padding margins = label->margins();
            if (!label->wrapping()) {
                // The margins count against the box, and one unit is allowed for rounding. In a
                // box 200 wide with margins of 10 on both sides, a text of 181 still passes.
                // Wrapping labels skip this check, since they can overflow only in height, which
                // is tested next.
                EXPECT_LE(label->textInfo().width + margins.left + margins.right, box.x + 1)
                    << screen << ": \"" << label->text() << "\" is cut";
            }
            EXPECT_LE(label->textInfo().height + margins.top + margins.bottom, box.y + 1)
                << screen << ": \"" << label->text() << "\" is too tall";
        }
    }
    // Connects only the user and the settings; the other services keep their defaults, so tests on
    // these parts should stay with showing and hiding.
    Menu::UI::SettingsWindowParts BuildSettings() {
        Menu::UI::SettingsWindowParts parts = Menu::UI::BuildSettingsWindow(
            *canvas, skin, languages, Menu::UI::LanguageIconFiles(Lang::BuiltInTextsDirectory(), *textures));
        parts.window->user = &user;
        parts.window->services.settings = &settings;
        parts.helpWindow->user = &user;
        return parts;
    }

    std::unique_ptr<Platform::TextureLoader> textures;
    UI::Skin skin;
    FakeHttpClient http;
    Server::ServerRequests requests{http, Server::ServerRequests::DefaultSettings("http://127.0.0.1:9/novels")};
    MemoryKeyValueStore store;
    FakeDeviceInfo device;
    FakeClock clock;
    // Keeps references to the objects declared above it, which therefore have to stay above it.
    User::UserStorage user{{requests, store, device, nullptr, nullptr, nullptr, nullptr, &clock}};
    User::Settings settings{store, nullptr, nullptr};
    Lang::LanguagesAsset languages{Lang::LanguagesAsset::Load(Lang::BuiltInTextsDirectory() / "languages.json")};
    std::unique_ptr<Lang::Local> local;
    Engine::SceneObject* canvas = nullptr;
    std::filesystem::path dir;
};

TEST_F(SettingsScreens, SettingsInEnglishAndRussian) {
    Menu::UI::SettingsWindowParts parts = BuildSettings();
    // Sets the id directly, in place of a sign-in, so that the window has a number to show.
    user.SetId(4711);
    store.SetInt("NotifyEnabled", 0);
    for (const char* lang : {"en", "ru"}) {
        // The language is changed before Show, and 30 frames then let the opening animation
        // finish, so the picture shows the window at rest.
        local->Rebase(std::string(lang));
        parts.window->Show();
        Run(30);
        Save(std::string("settings-") + lang + ".png");
        const Engine::SceneObject& panel = *parts.window->sceneObject().FindChild("Panel");
        ExpectLabelsFit(panel, BoxOf(panel.rectTransform()), std::string("settings ") + lang);
        EXPECT_EQ(parts.window->langBtn->key, lang) << "a new account shows the interface's language";
        parts.window->Hide(true);
    }
    // Russian is last in the loop, so the label still holds its Russian text after the window is
    // hidden.
    EXPECT_EQ(parts.window->authGoogleText->text(), "Войти");
}

TEST_F(SettingsScreens, LanguageChooserAndHelp) {
    Menu::UI::SettingsWindowParts parts = BuildSettings();
    user.SetId(4711);
    parts.window->Show();
    Run(30);
    parts.languageSelect->Show(nullptr);
    Run(30);
    Save("language-chooser.png");
    const Engine::SceneObject& chooser = *parts.languageSelect->sceneObject().FindChild("Panel");
    ExpectLabelsFit(chooser, BoxOf(chooser.rectTransform()), "chooser");
    // The chooser is closed at once, so it does not cover the help window in the next picture.
    parts.languageSelect->Hide(true);
    parts.helpWindow->Show();
    Run(30);
    Save("help.png");
    const Engine::SceneObject& help = *parts.helpWindow->sceneObject().FindChild("Panel");
    ExpectLabelsFit(help, BoxOf(help.rectTransform()), "help");
    // The text may be shrunk to fit its box, but it must not be drawn larger than the body size.
    EXPECT_LE(parts.helpWindow->text->fontSizeUsed(), UI::Theme::FONT_BODY);
}

TEST_F(SettingsScreens, RateUsBothPanels) {
    Menu::UI::RateUsWindow& rateUs = Menu::UI::BuildRateUsWindow(*canvas, skin);
    // The store is connected before ShowIfNeeded, which decides by itself whether to open. The
    // assertion below keeps the test from saving an empty screen.
    rateUs.services.store = &store;
    rateUs.ShowIfNeeded();
    Run(30);
    ASSERT_TRUE(rateUs.isActive());
    Save("rate-us.png");
    // Called directly instead of through a tap; it moves the window on to its second panel. The
    // longer run lets that change finish, and the labels are measured only afterwards.
    rateUs.OnYes();
    Run(60);
    Save("rate-us-store.png");
    const Engine::SceneObject& panel = *rateUs.sceneObject().FindChild("Panel");
    ExpectLabelsFit(panel, BoxOf(panel.rectTransform()), "rate us");
}

TEST_F(SettingsScreens, SavesWindowAndReaderOverlay) {
    Tests::UI::NovelSavesListWindow& saves = Tests::UI::BuildNovelSavesListWindow(*canvas, skin);
    UI::DialogueWindow& dialog = UI::BuildDialogueWindow(*canvas, skin);
    saves.saveInfoWindow = &dialog;
    saves.Show("harbor-light");
    // The season is always 1; only the name, chapter and page differ between the rows.
    auto save = [](const char* name, int32_t chapter, int32_t page) {
        Tests::UI::NovelSavesListWindow::SaveInfo info;
        info.key = name;
        info.season = 1;
        info.chapter = chapter;
        info.page = page;
        return info;
    };
    // The list is handed over as if it had just arrived, so no request has to be answered. Two
    // names are dates and one is plain words, which tries labels of different lengths.
    saves.OnList({save("12/24/26, 9:15:02 AM", 1, 4), save("12/24/26, 9:40:57 AM", 2, 11),
                  save("Before the lighthouse", 3, 2)});
    Run(30);
    Save("test-saves.png");
    const Engine::SceneObject& panel = *saves.sceneObject().FindChild("Panel");
    ExpectLabelsFit(panel, BoxOf(panel.rectTransform()), "saves");

    // Hidden at once, so the saves window is not in the overlay's picture.
    saves.Hide(true);
    Tests::UI::NovelTestMenu& overlay = Tests::UI::BuildNovelTestMenu(*canvas, skin);
    UI::Toast& toast = UI::BuildToast(*canvas, skin);
    overlay.Show("harbor-light", 1);
    // Written straight into the label, because no reader is running here to supply a page.
    overlay.pageText->SetText("27");
    toast.Show(Lang::Local::Tr("Path copied"));
    Run(30);
    Save("test-overlay.png");
    // The overlay and the toast are measured against their own boxes, where the windows above use
    // their inner panel.
    ExpectLabelsFit(overlay.sceneObject(), BoxOf(overlay.rectTransform()), "overlay");
    ExpectLabelsFit(toast.sceneObject(), BoxOf(toast.rectTransform()), "toast");
}

}  // namespace
}  // namespace folio::testing

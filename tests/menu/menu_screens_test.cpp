// The novels menu and the novel window as the software renderer draws them on the real skin,
// with the sample catalog's novels and pictures, written as PNGs under the build folder.

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <gtest/gtest.h>

#include "app/skin_symbols/skin_symbols.h"
#include "core/json.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/label.h"
#include "menu/build_novels_menu.h"
#include "menu/ads_windows.h"
#include "menu/info_list.h"
#include "menu/resource_icon.h"
#include "menu/resources_panel.h"
#include "loading/pool.h"
#include "menu/last_novel.h"
#include "menu/novel_cover.h"
#include "menu/novel_list.h"
#include "menu/novel_window.h"
#include "menu/novels_group.h"
#include "platform/sdl/texture.h"
#include "platform/sdl/ttf_text_layout.h"
#include "server/common_request.h"
#include "server/server_requests.h"
#include "engine/scroll_rect.h"
#include "tests/platform/device/fake_services.h"
#include "tests/platform/sdl/sdl_fixture.h"
#include "tests/platform/storage/memory_key_value_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_http_client.h"
#include "tests/support/file_text.h"
#include "tests/support/source_tree.h"
#include "ui/dialogue_window.h"
#include "ui/skin.h"
#include "user/local.h"
#include "user/user_storage.h"

namespace folio::testing {
namespace {

// A picture read from the sample content by its path, at once.
class SamplePicture final : public UI::IUrlPicture {
public:
    // Keeps a reference to the loader, so the fixture's textures must outlive the pictures.
    SamplePicture(const Platform::TextureLoader& textures, std::filesystem::path path)
        : textures_(textures), path_(std::move(path)) {}
    // Calls onLoad before it returns, so no frames have to pass for a picture to arrive.
    void Load(std::function<void(std::shared_ptr<const Engine::Sprite>)> onLoad) override {
        const std::string bytes = ReadFileText(path_);
        std::string error;
        // The span only views bytes, which therefore has to stay in scope until decoding returns.
        onLoad(textures_.DecodePicture(
            std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), path_.string(), &error));
    }
    // Nothing is left to cancel, since Load has already delivered.
    void Unload() override {}

private:
    const Platform::TextureLoader& textures_;
    std::filesystem::path path_;
};

// Builds the menu's surroundings from real skin, fonts, texts and sample content, with fakes for
// the network, device, storage and clock. SetUp prepares options and the catalog; each test then
// builds the screens it needs on canvas, runs frames, saves a picture and checks boxes and colours
// in it. Boxes are in screen pixels with y growing downwards, so a lower item has the larger top.
class MenuScreens : public SdlFixture {
protected:
    void SetUp() override {
        // Goes first, because the lines below use the base fixture's host.
        SdlFixture::SetUp();
        textures = std::make_unique<Platform::TextureLoader>(host->textureLoader());
        skin = UI::Skin::Load(UI::Skin::BuiltInDirectory(), *textures);
        // Works on the skin loaded above, so it has to follow that line and come before any screen
        // is built.
        App::UseSkinSymbols(skin, host->text());
        // The built-in texts with the sample server's over them, as after a menu load.
        Json english = Json::parse(ReadFileText(Lang::BuiltInTextsDirectory() / "en.json"));
        const Json sample = Json::parse(ReadFileText(SourceDir() / "content/sample/texts/en.json"));
        for (const auto& [key, value] : sample.items()) {
            // Replaces a text that both files have and adds a new one; texts found only in the
            // built-in file stay.
            english[key] = value;
        }
        // Local takes each language as JSON text, so the merged object is written out again.
        local = std::make_unique<Lang::Local>(requests, std::vector<Lang::Local::LocalPair>{{"en", english.dump()}}, "en");

        canvas = &MakeCanvas(world.CreateScene("Menu"));
        options.skin = &skin;
        options.novelList = &novels;
        options.user = &user;
        options.pictures = [this](const std::string& url) -> std::unique_ptr<UI::IUrlPicture> {
            // The picture fields of the sample novels are paths relative to content/sample, so
            // joining them gives the file.
            return std::make_unique<SamplePicture>(*textures, SourceDir() / "content/sample" / url);
        };
        novels.Init(SampleCatalog(), "harbor-light");
        dir = std::filesystem::path(FOLIO_MENU_SCREENSHOT_DIR);
        std::filesystem::create_directories(dir);
    }
    // The screens go before the user storage and catalog they hold.
    void TearDown() override {
        // Destroy and the flush go together: the flush removes the objects now, while the members
        // they point to still exist. The base fixture is taken down after that.
        canvas->Destroy();
        world.FlushDestroyed();
        SdlFixture::TearDown();
    }

    // The sample's novels, the player in chapter 2 of the first one.
    static std::vector<Server::NovelInfo> SampleCatalog() {
        std::vector<Server::NovelInfo> catalog;
        const Json index = Json::parse(ReadFileText(SourceDir() / "content/sample/catalog.json"));
        for (const auto& folder : index["novels"]) {
            const Json novel =
                Json::parse(ReadFileText(SourceDir() / "content/sample" / folder.get<std::string>() / "novel.json"));
            Server::NovelInfo info;
            info.id = novel["id"].get<int32_t>();
            info.key = novel["key"].get<std::string>();
            info.name = novel["name"].get<std::string>();
            info.group = novel["group"].get<std::string>();
            info.coverImage = novel["cover"].get<std::string>();
            info.headerImage = novel["header"].get<std::string>();
            info.loadingImage = novel["loading"].get<std::string>();
            info.chaptersCount = static_cast<int32_t>(novel["chapters"].size());
            // The catalog is empty only while the first novel is read, so that one gets chapter 2
            // and the others chapter 1. The fields below depend on this value, so it must be set
            // before them.
            info.chapter = catalog.empty() ? 2 : 1;
            info.isStarted = info.chapter > 1;
            // Chapters count from 1 and the array from 0: chapter 2 reads chapters[1], so the
            // first sample novel needs at least two chapters. A chapter without the field needs no
            // key.
            info.keyRequired = novel["chapters"][info.chapter - 1].value("key_required", false);
            info.chapterInfo = novel["chapters"][info.chapter - 1].value("info", "");
            catalog.push_back(info);
        }
        return catalog;
    }
    Platform::Pixels Save(const std::string& name) {
        return SaveFrame(dir / name);
    }

    std::unique_ptr<Platform::TextureLoader> textures;
    UI::Skin skin;
    FakeHttpClient http;
    // Declared after http and before user and novels, which refer to it. Members are destroyed in
    // reverse order, so those two go first.
    Server::ServerRequests requests{http, Server::ServerRequests::DefaultSettings("http://127.0.0.1:9/novels")};
    MemoryKeyValueStore store;
    FakeDeviceInfo device;
    FakeClock clock;
    User::UserStorage user{{requests, store, device, nullptr, nullptr, nullptr, nullptr, &clock}};
    std::unique_ptr<Lang::Local> local;
    Menu::UI::NovelList novels{requests, requests, nullptr};
    // Holds plain pointers to the skin, catalog and user storage above, and its picture factory
    // uses textures through this fixture.
    Menu::UI::NovelsMenuOptions options;
    Engine::SceneObject* canvas = nullptr;
    std::filesystem::path dir;
};

TEST_F(MenuScreens, MenuShowsTheBannerAndEveryGroupOnScreen) {
    user.gems().Update(120, {});
    // Two keys held, with the next one 600 seconds away.
    user.keys().Update(2, 600, 1700, 2, {});
    Menu::UI::NovelsMenu& menu = Menu::UI::BuildNovelsMenu(*canvas, options);
    // The gems and keys panel along the top, in front of the menu, as the scene puts it.
    auto& pool = canvas->CreateChild("Pool").AddComponent<Loading::Pool>();
    Menu::UI::ResourcesPanelParts resources =
        Menu::UI::BuildResourcesPanel(*canvas, skin, user.gems(), user.keys(), pool);
    // Set by hand before Show, as the options carry no panel.
    menu.resPanel = resources.panel;
    menu.Show({}, {});
    Run(30);
    const Platform::Pixels p = Save("menu.png");
    const ScreenBox screen{0, 0, SCREEN_W, SCREEN_H};
    const ScreenBox banner = BoxOf(menu.last->sceneObject().rectTransform());
    // The panel's icons stand in the top bar, above the banner.
    EXPECT_LE(BoxOf(resources.panel->keysIconView->sceneObject().rectTransform()).bottom, banner.top);
    EXPECT_TRUE(BoxInside(banner, screen));
    // A flat fill has very few colours, so more than 20 means that a real picture was drawn in the
    // box.
    EXPECT_GT(DistinctColours(p, BoxOf(menu.last->image->rectTransform())), 20u) << "the header picture shows";
    EXPECT_EQ(menu.last->title->text(), "The Harbor Light");
    EXPECT_EQ(menu.last->continueText->text(), "Continue");
    ASSERT_EQ(menu.groups().size(), 2u);
    // Carries the lower edge of the item above through the loop. With a banner ending at 400, a
    // first group starting at 410 passes and one at 390 overlaps and fails; the next group is then
    // measured against the first one's bottom.
    int previousBottom = banner.bottom;
    for (auto* group : menu.groups()) {
        const ScreenBox box = BoxOf(group->sceneObject().rectTransform());
        EXPECT_TRUE(BoxInside(box, screen)) << group->headText->text() << " " << box.left << "," << box.top << "," << box.right << "," << box.bottom;
        EXPECT_GE(box.top, previousBottom) << group->headText->text();
        previousBottom = box.bottom;
        for (auto* cover : group->covers()) {
            EXPECT_GT(DistinctColours(p, BoxOf(cover->image->rectTransform())), 20u) << cover->key;
        }
    }
    EXPECT_EQ(menu.groups()[0]->headText->text(), "Mystery");
    EXPECT_EQ(menu.groups()[1]->headText->text(), "Adventure");
}

TEST_F(MenuScreens, TheFooterListComesBelowTheGroupsAtTheEndOfTheScroll) {
    Menu::UI::NovelsMenu& menu = Menu::UI::BuildNovelsMenu(*canvas, options);
    // The opener is null because this test taps no link.
    Menu::UI::InfoList& info = Menu::UI::BuildInfoList(*menu.footer, skin, options.pictures, nullptr);
    // Has to be set before Show, which is handed the footer records for it.
    menu.infoList = &info;
    const Server::FooterList footer =
        Server::CommonRequest::ConvertFooterNode(Json::parse(ReadFileText(SourceDir() / "content/sample/footer.json")));
    ASSERT_EQ(footer.size(), 4u);
    menu.Show({}, footer);
    Run(3);
    // Position 0 is the end of the scroll, where the footer stands. Frames run before it so the
    // content has been laid out, and after it so the move is in the saved picture.
    menu.scroll->SetNormalizedPosition({0, 0});
    Run(3);
    const Platform::Pixels p = Save("menu-footer.png");
    const ScreenBox list = BoxOf(info.sceneObject().rectTransform());
    const ScreenBox last = BoxOf(menu.groups().back()->sceneObject().rectTransform());
    EXPECT_GE(list.top, last.bottom);
    EXPECT_LE(list.bottom, SCREEN_H);
    EXPECT_GT(list.bottom - list.top, 200);
    EXPECT_GT(DistinctColours(p, list), 10u) << "the footer's pictures and texts are drawn";
}

TEST_F(MenuScreens, NovelWindowShowsItsPictureTextsAndButtons) {
    Menu::UI::NovelsMenu& menu = Menu::UI::BuildNovelsMenu(*canvas, options);
    menu.Show({}, {});
    Run(2);
    menu.OnNovelSelect("harbor-light");
    Run(40);
    Menu::UI::NovelWindow& window = *menu.novelWindow;
    Platform::Pixels p = Save("novel.png");
    EXPECT_GT(DistinctColours(p, BoxOf(window.coverImage->rectTransform())), 20u);
    EXPECT_EQ(window.chapterText->text(), "Chapter 2");
    EXPECT_EQ(window.continueText->text(), "Continue");
    // The sample player is in chapter 2 of this novel, and that chapter's key_required value
    // decides whether the key icon shows.
    EXPECT_TRUE(window.continueKey->activeSelf());
    const ScreenBox button = BoxOf(window.continueBtn->sceneObject().rectTransform());
    // The key advertisement's row lies between the description and the buttons.
    const ScreenBox ads = BoxOf(window.adsKeySlot->rectTransform());
    EXPECT_GE(ads.top, BoxOf(window.description->rectTransform()).bottom);
    EXPECT_LE(ads.bottom, button.top);
    // Takes a point 12 pixels inside the left edge at half height: a button from 100 to 300 across
    // and 50 to 90 down is read at (112, 70). The pressed colour is read at the same point, so the
    // two can be compared.
    const Rgb normal = Rgb::Of(p.At(button.left + 12, (button.top + button.bottom) / 2));

    // Held down, the button looks pressed.
    Engine::Vec3 corners[4];
    window.continueBtn->sceneObject().rectTransform().GetWorldCorners(corners);
    // Corners 0 and 2 are opposite, so their average is the button's centre.
    const Engine::Vec2 at{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    pointers.PointerDown(1, at);
    p = Save("novel-pressed.png");
    const Rgb pressed = Rgb::Of(p.At(button.left + 12, (button.top + button.bottom) / 2));
    EXPECT_GT(normal.DistanceTo(pressed), 10);
    // Ends the hold without the PointerUp that would complete a tap, so the window stays open for
    // the restart checks.
    pointers.PointerCancel(1);

    window.OnRestartVars();
    Run(30);
    p = Save("novel-restart.png");
    const ScreenBox reset = BoxOf(window.restartFullBtn->sceneObject().rectTransform());
    // More than three colours means that something is drawn on the button besides a plain face.
    EXPECT_GT(DistinctColours(p, reset), 3u);
    // The open panel stays clear of the button row.
    const ScreenBox panel = BoxOf(window.restartObj->rectTransform());
    EXPECT_LE(panel.bottom, BoxOf(window.restartVarsBtn->sceneObject().rectTransform()).top);
    EXPECT_LE(panel.bottom, button.top);
}

TEST_F(MenuScreens, WithoutAKeyTheMessageDialogStandsOverTheWindow) {
    // No keys, and 754 seconds to the next one: 12 times 60 plus 34, which the dialog must show as
    // 12:34.
    user.keys().Update(0, 754, 1700, 2, {});
    Menu::UI::NovelsMenu& menu = Menu::UI::BuildNovelsMenu(*canvas, options);
    menu.Show({}, {});
    Run(2);
    // The key advertisement in its row (without the ads service it keeps its first look).
    Menu::UI::AdsEndedWindow& ended = Menu::UI::BuildAdsEndedWindow(*canvas, skin, nullptr);
    Menu::UI::NovelWindow& window = *menu.novelWindow;
    // Takes the slot's own width and is built before the novel is selected, so the window opens
    // with the button in place.
    Menu::UI::AdsKeyButton& adsKey =
        Menu::UI::BuildAdsKeyButton(*window.adsKeySlot, skin, 0, 0, window.adsKeySlot->rectTransform().sizeDelta().x,
                                    {}, user.keys(), window, ended);
    menu.OnNovelSelect("harbor-light");
    Run(40);
    Save("novel-ads-key.png");
    EXPECT_TRUE(BoxInside(BoxOf(adsKey.sceneObject().rectTransform()), BoxOf(window.adsKeySlot->rectTransform())));
    // Harbor-light is at a chapter that needs a key and none is held, so continuing brings up the
    // message.
    menu.novelWindow->OnContinue();
    Run(40);
    const Platform::Pixels p = Save("novel-no-key.png");
    const UI::DialogueWindow& dialog = *menu.novelWindow->messageWindow;
    ASSERT_TRUE(dialog.isActive());
    // Nothing in the test moves the fake clock, so the wait is unchanged after all the frames run
    // above.
    EXPECT_EQ(dialog.text->text(), "You have no keys left. The next key comes in 12:34.");
    const ScreenBox text = BoxOf(dialog.text->rectTransform());
    // Background and one flat colour make two, so a third shows that letters were drawn.
    EXPECT_GT(DistinctColours(p, text), 2u) << "the message is drawn";
    EXPECT_TRUE(BoxInside(BoxOf(dialog.yesBtn->sceneObject().rectTransform()), ScreenBox{0, 0, SCREEN_W, SCREEN_H}));
}

}  // namespace
}  // namespace folio::testing

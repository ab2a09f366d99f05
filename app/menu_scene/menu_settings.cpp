// The start scene's smaller screens: the settings window (the gear in the top bar opens it, and
// the menu reopens it after a reload it caused) with the language chooser and help, the rate-us
// prompt, the share button, the footer's information list, the testers' saves window, and the
// toast their notices show on.
#include <memory>

#include "app/app_services/app_services.h"
#include "app/menu_scene/menu_scene.h"
#include "core/log.h"
#include "engine/button.h"
#include "engine/layout_element.h"
#include "engine/main_thread_queue.h"
#include "engine/scene_object.h"
#include "loading/downloads_reset.h"
#include "loading/menu_loader.h"
#include "menu/build_settings_window.h"
#include "menu/help_window.h"
#include "menu/info_list.h"
#include "menu/language_select_window.h"
#include "menu/net_media.h"
#include "menu/novel_list.h"
#include "menu/novel_window.h"
#include "menu/novels_menu.h"
#include "menu/rate_us_window.h"
#include "menu/resources_panel.h"
#include "menu/share_button.h"
#include "menu/user_id_text.h"
#include "platform/sdl/sdl_host.h"
#include "platform/services/sharing/clipboard_share_sheet.h"
#include "platform/services/sharing/desktop_review_service.h"
#include "tester/novel_saves_list_window.h"
#include "ui/build.h"
#include "ui/dialogue_window.h"
#include "ui/toast.h"
#include "user/languages_asset.h"

namespace folio::App {
namespace {

namespace Theme = UI::Theme;

// What the screens hold for the scene's life: the languages list, the two device services and
// the toast their notices show on.
class SettingsScreensHost : public Engine::Component {
public:
    // The share callback captures `this` and looks up `toast` on each notice, because the toast is
    // built long after this constructor runs. A notice that arrives while `toast` is still null is
    // dropped.
    SettingsScreensHost(Lang::LanguagesAsset languagesAsset, Platform::IClipboard& clipboard)
        : Component(Engine::Tick::None),
          languages(std::move(languagesAsset)),
          share(clipboard,
                [this](std::string_view notice) {
                    if (toast != nullptr) {
                        toast->Show(Lang::Local::Tr(notice));
                    }
                }),
          review([](std::function<void()> f) { Engine::MainThreadQueue::Enqueue(std::move(f)); }) {}
    Lang::LanguagesAsset languages;
    UI::Toast* toast = nullptr;
    Platform::ClipboardShareSheet share;
    Platform::DesktopReviewService review;
};

// A missing or malformed list must not stop the menu from being built: a standard exception from
// the load is logged and an asset made from an empty initializer is returned instead.
Lang::LanguagesAsset LoadLanguages(const std::filesystem::path& textsFolder) {
    try {
        return Lang::LanguagesAsset::Load(textsFolder / "languages.json");
    } catch (const std::exception& e) {
        Log::Error(std::string("The languages list cannot be read: ") + e.what());
        return Lang::LanguagesAsset({});
    }
}

// A round icon button in a top corner of the menu (left or right of the resource panel).
constexpr float USER_ID_ROW = 56;

// The same corner point is passed for all three anchor arguments, so only the sign of the x offset
// differs between sides. With `right` true the point is (1, 1) and the offset (-SPACING, -12),
// which moves the button inwards from the right edge and down from the top; with false it is (0,
// 1) and (+SPACING, -12).
Engine::Button& CornerButton(Engine::SceneObject& parent, const UI::Skin& skin, const char* name, bool right,
                             std::string_view sprite) {
    constexpr float SIZE = 72;
    constexpr float TOP = 12;
    Engine::SceneObject& object =
        UI::Build::Anchor(parent, name, {right ? 1.0f : 0.0f, 1}, {right ? 1.0f : 0.0f, 1}, {right ? 1.0f : 0.0f, 1},
                          {right ? -Theme::SPACING : Theme::SPACING, -TOP}, {SIZE, SIZE});
    return *UI::Build::IconButton(object, skin, sprite).button;
}

}  // namespace

// Runs after the flow and the screens, since it copies `menuLoader`, `resourcesPanel` and
// `waitForResponse` out of `menu` as they stand now; a pointer set later would not reach these
// windows.
void BuildMenuSettings(MenuScene& menu) {
    AppServices& services = *menu.services;
    const UI::Skin& skin = services.skin;
    Engine::SceneObject& windows = *menu.windows;
    // The host sits under the windows layer because the windows and buttons below keep references
    // and pointers to its languages, share sheet and review service, so it has to live as long as
    // they do.
    auto& host = windows.CreateChild("SettingsScreens")
                     .AddComponent<SettingsScreensHost>(LoadLanguages(services.config.resources.texts),
                                                        services.host.clipboard());
    Platform::IUrlOpener* urls = &services.host.urlOpener();

    const Menu::UI::SettingsWindowParts settings = Menu::UI::BuildSettingsWindow(
        windows, skin, host.languages, Menu::UI::LanguageIconFiles(services.config.resources.texts, services.textureLoader));
    Menu::UI::SettingsWindow& window = *settings.window;
    window.user = &services.user;
    window.loader = menu.menuLoader;
    window.resources = menu.resourcesPanel;
    window.services.settings = &services.settings;
    window.services.urls = urls;
    // The lambda holds the services by reference and clears nothing now; the asset catalog and the
    // HTTP service are handed over only when the window invokes it.
    window.services.clearDownloads = [&services] { Loading::ClearDownloads(services.assetCatalog, services.http); };
    // Read once at build time: an account provider installed later would not change this flag.
    window.services.signInAvailable = services.accountProvider != nullptr;
    window.services.waits = &services.waits;
    settings.helpWindow->user = &services.user;
    settings.helpWindow->waits = &services.waits;
    settings.languageSelect->waits = &services.waits;

    Menu::UI::RateUsWindow& rateUs = Menu::UI::BuildRateUsWindow(windows, skin);
    // The values are matched to the fields by position, so this list has to follow the order in
    // which the services struct declares them.
    rateUs.services = {services.store.get(), &services.analytics, &host.review, urls, &services.waits};
    rateUs.waitForResponse = menu.waitForResponse;

    auto& saves = Tests::UI::BuildNovelSavesListWindow(windows, skin);
    saves.requests = &services.requests;
    saves.storage = &services.testerStorage;
    saves.waits = &services.waits;
    // The saves window gets a dialogue window of its own, made here rather than shared with
    // another screen.
    saves.saveInfoWindow = &UI::BuildDialogueWindow(windows, skin);

    // Over every window of the menu.
    host.toast = &UI::BuildToast(windows, skin);
    // The settings window takes a copy of the pointer, so this assignment has to follow the
    // toast's creation; the share callback needs no such step because it reads the host's field
    // when it fires.
    window.services.toast = host.toast;

    Menu::UI::NovelsMenu* novels = menu.novelsMenu;
    // Without a novels menu the windows above still exist, but nothing below is hooked up: no
    // corner buttons, no footer content and no saves callbacks.
    if (novels == nullptr) {
        return;
    }
    // Capturing the reference binds the lambda to the window object, not to a local of this
    // function, so it stays valid after the return for as long as the window exists. The pointer
    // beside it identifies the same window.
    novels->settingsWindow = {[&window] { window.Show(); }, &window};
    // The menu may call this freely, as the decision whether to appear is left to the rate-us
    // window.
    novels->rateUsWindow = [&rateUs] { rateUs.ShowIfNeeded(); };
    // The information list and the id row both need the footer as parent, so without one they are
    // skipped together and `footerEnd` is left untouched.
    if (novels->footer != nullptr) {
        novels->infoList = &Menu::UI::BuildInfoList(*novels->footer, skin, Menu::UI::NetPictures(services.pictures), urls);
        // Under the list, the signed-in user's id, small.
        Engine::SceneObject& idRow = novels->footer->CreateChild("UserIDRow");
        idRow.AddComponent<Engine::LayoutElement>().preferredHeight = USER_ID_ROW;
        Menu::UI::BuildUserIDText(idRow, services.user);
        novels->footerEnd = &idRow;
    }
    Engine::SceneObject& view = novels->sceneObject();
    // A click while the window is already active is ignored, so `Show` is not run a second time on
    // an open window.
    CornerButton(view, skin, "Settings", true, UI::SkinSprites::SETTINGS).onClick.Add([&window] {
        if (!window.isActive()) {
            window.Show();
        }
    });
    Engine::SceneObject& shareObject = CornerButton(view, skin, "Share", false, UI::SkinSprites::SHARE).sceneObject();
    auto& share = shareObject.AddComponent<Menu::UI::ShareButton>();
    // The button and the share sheet are assigned before `Init`, so that both are in place when it
    // runs.
    share.btn = shareObject.GetComponent<Engine::Button>();
    share.shareSheet = &host.share;
    share.Init();
    if (Menu::UI::NovelWindow* novelWindow = novels->novelWindow) {
        // The list pointer is copied now, and a null one makes each lookup return null, the same
        // answer as for a key the list does not know. The saves window therefore has to accept
        // null for a novel.
        saves.novelList = [list = novels->novelList](const std::string& key) -> const Server::NovelInfo* {
            return list != nullptr ? list->FindNovel(key) : nullptr;
        };
        novelWindow->savesWindow = [&saves](const std::string& key) { saves.Show(key); };
        // Both clearing callbacks go to the tester storage that the saves window was given above,
        // so the two windows work on the same data. This one takes a whole novel by its key; the
        // next narrows it to one chapter.
        novelWindow->clearNovelPaths = [&services](const std::string& key) { services.testerStorage.ClearNovelPaths(key); };
        novelWindow->clearChapterPath = [&services](const std::string& key, int32_t chapter) {
            services.testerStorage.ClearChapterPath(key, chapter);
        };
    }
}

}  // namespace folio::App

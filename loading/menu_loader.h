#pragma once
// Loads what the novels menu needs behind the closed shutter (user record, catalog, interface
// texts, common settings, promo codes, promotions, daily rewards, the footer list) and shows the
// menu with the start actions gathered meanwhile. A new account whose common settings name a
// featured novel in the catalog goes straight into that novel instead, once per run.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/event.h"
#include "engine/component.h"
#include "loading/flow_seams.h"
#include "loading/load_progress_display.h"

namespace folio::Common {
class Analytics;
}
namespace folio::Engine {
class SceneManager;
}
namespace folio::Lang {
class Local;
}
namespace folio::Server {
class IRequestSender;
}
namespace folio::UI {
class Shutter;
}
namespace folio::User {
class CommonInfo;
class DailyRewards;
class Promotions;
class UserStorage;
}  // namespace folio::User

namespace folio::Loading {

class NovelLoader;

class MenuLoader : public Engine::Component {
public:
    // Bar slots of a menu load.
    static constexpr int32_t PROGRESS_POSITIONS = 8;
    static constexpr const char* MENU_SCENE = "Menu";

    struct Services {
        Server::IRequestSender* requests = nullptr;
        UI::Shutter* shutter = nullptr;
        INovelsMenu* novelsMenu = nullptr;
        User::UserStorage* userStorage = nullptr;
        Lang::Local* local = nullptr;
        INovelList* novelList = nullptr;
        NovelLoader* novelLoader = nullptr;
        User::CommonInfo* commonInfo = nullptr;
        User::DailyRewards* dailyRewards = nullptr;
        User::Promotions* promotions = nullptr;
        Engine::SceneManager* scenes = nullptr;
        Common::Analytics* analytics = nullptr;
    };

    MenuLoader() = default;
    ~MenuLoader() override;

    // Set by the scene set-up before the first load.
    Services services;

    // When set, the next menu load may open the featured novel instead of the menu.
    bool showDirectNovel = false;
    LoadProgressDisplay progress;

    // Back to the menu behind the shutter, `bgUrl` (may be empty) behind it while loading.
    void LoadMenu(const std::string& bgUrl);
    // Goes on behind a shutter that is already closed, from bar slot `progressAt`.
    void LoadMenu(int32_t progressAt, bool directNovel);
    void AddStartAction(INovelsMenu::ActionType type, std::optional<std::string> value = std::nullopt);
    // The user storage's user-changed handler: the whole menu loads again.
    void ReloadMenu();
    void StartLoad();

    const std::vector<INovelsMenu::StartAction>& startActions() const { return startActions_; }

private:
    void OnShutterClosed();
    void OnUserInfo(bool success);
    void OnNovels(bool success);
    void OnLanguage(bool success);
    void OnCommonInfo(bool success);
    void OnPromoInfo(bool success);
    void OnPromotions(bool success);
    void OnDailyRewards(bool success);
    void OnFooterList(bool success, const Server::FooterList& footer);
    void Advance() { ++progress.progressIndex; }
    // Wraps a step's continuation so it never reaches a destroyed loader.
    std::function<void(bool)> Next(void (MenuLoader::*step)(bool));

    std::vector<INovelsMenu::StartAction> startActions_;
    EventHandle closedHandle_ = 0;
    EventHandle userChangedHandle_ = 0;
    // Answers of a load that a newer load replaced are dropped.
    uint64_t generation_ = 0;
};

}  // namespace folio::Loading

#pragma once
// The novels menu, the application's home screen: the banner of the novel to go on with, the
// catalog's groups of covers and the footer list, in one vertical scroll. Shown by the menu
// loader at the end of every menu load, it runs the start actions one after another (daily
// reward, promotion and settings windows, each once the one before has hidden, then a novel's
// window), plays the menu music, and hides itself at the shutter's next close.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/event.h"
#include "engine/component.h"
#include "loading/flow_seams.h"
#include "menu/menu_seams.h"

namespace folio::Common {
class Analytics;
}
namespace folio::Engine {
class AudioSource;
class SceneObject;
class ScrollRect;
}  // namespace folio::Engine
namespace folio::UI {
class IResourcesPanel;
class PlayerWaits;
class Shutter;
}  // namespace folio::UI
namespace folio::User {
class UserStorage;
}

namespace folio::Menu::UI {

class LastNovel;
class NovelCover;
class NovelList;
class NovelWindow;
class NovelsGroup;

class NovelsMenu : public Engine::Component, public Loading::INovelsMenu {
public:
    NovelsMenu() : Component(Engine::Tick::None) {}
    ~NovelsMenu() override;

    // Set by the builder or the scene set-up; all but `novelList` may be null.
    NovelList* novelList = nullptr;
    IInfoList* infoList = nullptr;
    folio::UI::Shutter* shutter = nullptr;
    User::UserStorage* user = nullptr;
    folio::UI::IResourcesPanel* resPanel = nullptr;
    LastNovel* last = nullptr;
    Engine::SceneObject* groupsAnchor = nullptr;
    // Where the footer list goes; kept below the groups.
    Engine::SceneObject* footer = nullptr;
    // The footer's last row (the signed-in user's id), kept below the footer list.
    Engine::SceneObject* footerEnd = nullptr;
    // The vertical scroll of banner, groups and footer.
    Engine::ScrollRect* scroll = nullptr;
    // Makes one group view under the anchor.
    std::function<NovelsGroup&(Engine::SceneObject& anchor)> groupTemplate;
    NovelWindow* novelWindow = nullptr;
    StartWindow settingsWindow;
    StartWindow dailyRewardWindow;
    StartWindow promotionWindow;
    // The rate-us window's ShowIfNeeded.
    std::function<void()> rateUsWindow;
    Engine::AudioSource* bgSource = nullptr;
    UrlSoundFactory sounds;
    Common::Analytics* analytics = nullptr;
    // The screen itself: active while the menu is shown.
    Engine::SceneObject* menuView = nullptr;
    // While shown the menu waits on it as the screen "menu"; its controls are the first cover of
    // each novel in catalog order (NovelList::novelOrder), so controls[0] opens the catalog's
    // first novel.
    folio::UI::PlayerWaits* waits = nullptr;
    static constexpr const char* SCREEN_NAME = "menu";

    void Show(const StartActions& actions, const Server::FooterList& infoList) override;
    // On the shutter's next close after a Show.
    void Hide();
    void ReloadNovels();
    void OnNovelSelect(const std::string& key);
    void PlayBgAudio(std::shared_ptr<const Engine::AudioClip> clip);

    bool isShown() const { return shown_; }
    const std::vector<NovelsGroup*>& groups() const { return groups_; }
    const IUrlSound* audioClip() const { return audioClip_.get(); }
    // The first cover of novel `key` (in group order), or null.
    NovelCover* CoverOf(const std::string& key) const;

protected:
    void OnDestroy() override;

private:
    struct QueueEntry {
        std::function<void()> show;
        std::function<void()> after;
    };
    void Next();
    void QueueWindow(const StartWindow& window);
    void DestroyGroups();
    void StopWaitingForShutter();
    void PostWait();

    std::vector<NovelsGroup*> groups_;
    std::deque<QueueEntry> queue_;
    std::unique_ptr<IUrlSound> audioClip_;
    EventHandle hideHandle_ = 0;
    std::weak_ptr<const void> shutterAlive_;
    bool shown_ = false;
    bool panelPushed_ = false;
    // Changes with every Show and Hide: late arrivals and window hides of an earlier showing are
    // dropped.
    uint64_t generation_ = 0;
};

}  // namespace folio::Menu::UI

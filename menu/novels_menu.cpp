/*
 * Runs the home screen from Show to Hide. Show rebuilds the groups, subscribes to the shutter's
 * close, posts the screen's wait and then works through a queue of start actions, where hiding one
 * window brings up the next. Hide takes this down again and drops what is left of the queue.
 * Callbacks that may arrive late check a liveness token before touching the menu; window hides and
 * music also compare the generation they were made in, so one from an earlier showing is ignored.
 */
#include "menu/novels_menu.h"

#include "core/text.h"
#include "engine/audio.h"
#include "engine/scene_object.h"
#include "menu/last_novel.h"
#include "menu/novel_list.h"
#include "menu/novel_window.h"
#include "menu/novels_group.h"
#include "services/analytics.h"
#include "ui/player_waits.h"
#include "ui/resource_counters.h"
#include "ui/shutter.h"
#include "ui/window_base.h"
#include "user/common_info.h"
#include "user/local.h"

namespace folio::Menu::UI {

NovelsMenu::~NovelsMenu() { StopWaitingForShutter(); }

void NovelsMenu::OnDestroy() {
    if (waits != nullptr) {
        waits->Withdraw(this);
    }
}

// The token tells whether the shutter still exists; once it is gone the raw pointer must not be
// used, and only the handle is reset. Handle 0 means no subscription, so a repeated call does
// nothing.
void NovelsMenu::StopWaitingForShutter() {
    if (shutter != nullptr && hideHandle_ != 0 && !shutterAlive_.expired()) {
        shutter->onClosed.Remove(hideHandle_);
    }
    hideHandle_ = 0;
}

void NovelsMenu::Show(const StartActions& actions, const Server::FooterList& footerList) {
    ++generation_;
    shown_ = true;
    // Pushed once however often Show runs, so that the single pop in Hide restores the balance.
    if (resPanel != nullptr && !panelPushed_) {
        resPanel->SetStateAll(true);
        panelPushed_ = true;
    }
    // PostWait below lists the covers, so the groups have to exist by then.
    ReloadNovels();
    StopWaitingForShutter();
    if (shutter != nullptr) {
        shutterAlive_ = shutter->LivenessToken();
        hideHandle_ = shutter->onClosed.Add([this, alive = LivenessToken()] {
            if (!alive.expired()) {
                hideHandle_ = 0;
                Hide();
            }
        });
    }
    if (menuView != nullptr) {
        menuView->SetActive(true);
    }
    if (infoList != nullptr) {
        infoList->Show(footerList);
    }
    // Before the start actions, so that their windows stand in front of it.
    PostWait();

    // The start actions, in the order of their types; the first entry is empty, so the first
    // "next" only starts the queue. A window the screen lacks is left out.
    queue_.clear();
    queue_.push_back({});
    if (actions.contains(ActionType::DailyReward)) {
        QueueWindow(dailyRewardWindow);
    }
    if (actions.contains(ActionType::Promotion)) {
        QueueWindow(promotionWindow);
    }
    if (actions.contains(ActionType::Settings)) {
        QueueWindow(settingsWindow);
    }
    // A novel's window is not waited for: the entry calls Next itself and so takes itself off the
    // queue. A key the catalog lacks opens nothing, and the queue still moves on.
    if (auto novel = actions.find(ActionType::Novel); novel != actions.end()) {
        const std::string key = novel->second.value.value_or("");
        queue_.push_back({[this, key] {
                              OnNovelSelect(key);
                              Next();
                          },
                          nullptr});
    }
    Next();

    if (analytics != nullptr) {
        analytics->MenuStarted();
    }
    if (rateUsWindow) {
        rateUsWindow();
    }
    const std::optional<std::string> music = User::CommonInfo::menuAudioLink();
    if (!text::IsBlankOrNone(music) && sounds) {
        audioClip_ = sounds(*music);
        if (audioClip_) {
            // Music that arrives after the menu hid (or showed again) is dropped.
            audioClip_->Load([this, alive = LivenessToken(), shownAt = generation_](
                                 std::shared_ptr<const Engine::AudioClip> clip) {
                if (!alive.expired() && shownAt == generation_ && shown_ && clip) {
                    PlayBgAudio(std::move(clip));
                }
            });
        }
    }
}

// The handle is known only after show has run, while both closures are made now, so they share it
// through a pointer. The entry stays at the front while its window is open; the hide calls Next,
// which runs `after` to unsubscribe before the next window is shown.
void NovelsMenu::QueueWindow(const StartWindow& window) {
    if (!window) {
        return;
    }
    auto handle = std::make_shared<EventHandle>(0);
    folio::UI::WindowBase* target = window.window;
    queue_.push_back({[this, show = window.show, target, handle, shownAt = generation_, alive = LivenessToken()] {
                          show();
                          *handle = target->onHided.Add([this, shownAt, alive] {
                              if (!alive.expired() && shownAt == generation_) {
                                  Next();
                              }
                          });
                      },
                      [target, handle] { target->onHided.Remove(*handle); }});
}

// Finishes the front entry and shows the one behind it. With a daily reward and a novel the queue
// is empty entry, reward, novel: the first call drops the empty entry and shows the reward; hiding
// the reward drops it and opens the novel, whose own call leaves the queue empty.
void NovelsMenu::Next() {
    if (queue_.empty()) {
        return;
    }
    QueueEntry done = std::move(queue_.front());
    queue_.pop_front();
    if (done.after) {
        done.after();
    }
    if (!queue_.empty() && queue_.front().show) {
        // Copied: the show may run "next" itself, which takes this entry off the queue.
        auto show = queue_.front().show;
        show();
    }
}

// The generation and the queue go first, so that a start window hiding later cannot bring up the
// next one.
void NovelsMenu::Hide() {
    ++generation_;
    shown_ = false;
    queue_.clear();
    // The source lets go of the clip before the sound behind it is unloaded.
    if (bgSource != nullptr) {
        bgSource->Stop();
        bgSource->clip = nullptr;
    }
    if (audioClip_) {
        audioClip_->Unload();
        audioClip_.reset();
    }
    StopWaitingForShutter();
    // Withdrawn before DestroyGroups, because the posted controls point into the covers.
    if (waits != nullptr) {
        waits->Withdraw(this);
    }
    if (panelPushed_ && resPanel != nullptr) {
        resPanel->PopStateAll();
    }
    panelPushed_ = false;
    if (novelWindow != nullptr && novelWindow->isActive()) {
        novelWindow->Hide(true);
    }
    if (menuView != nullptr) {
        menuView->SetActive(false);
    }
    if (infoList != nullptr) {
        infoList->Hide();
    }
    DestroyGroups();
    if (last != nullptr) {
        last->Hide();
    }
}

void NovelsMenu::ReloadNovels() {
    DestroyGroups();
    if (last != nullptr) {
        last->Hide();
        if (novelList != nullptr && novelList->lastNovel()) {
            last->Show(*novelList->lastNovel(), [this](const std::string& key) { OnNovelSelect(key); });
        }
    }
    if (novelList != nullptr && groupsAnchor != nullptr && groupTemplate) {
        for (const auto& [name, keys] : novelList->novelGroups()) {
            NovelsGroup& group = groupTemplate(*groupsAnchor);
            group.sceneObject().rectTransform().SetLocalScale({1, 1, 1});
            // The heading is translated under a prefixed key: a group named "A" looks up "Group
            // A".
            group.Init(Lang::Local::Tr("Group " + name), *novelList, keys,
                       [this](const std::string& key) { OnNovelSelect(key); });
            group.sceneObject().SetActive(true);
            groups_.push_back(&group);
        }
    }
    // The footer stays below every group, whether the list sits in the footer slot or beside it.
    if (footer != nullptr) {
        // Each of these calls moves its object to the end, so among siblings their order decides
        // the result: footer, footer list, last row.
        footer->SetAsLastSibling();
    }
    if (infoList != nullptr && infoList->footerObject() != nullptr) {
        infoList->footerObject()->SetAsLastSibling();
    }
    if (footerEnd != nullptr) {
        footerEnd->SetAsLastSibling();
    }
}

void NovelsMenu::DestroyGroups() {
    for (NovelsGroup* group : groups_) {
        // Out of the layout at once; the object itself goes at the end of the frame.
        group->sceneObject().SetActive(false);
        group->sceneObject().Destroy();
    }
    groups_.clear();
}

void NovelsMenu::OnNovelSelect(const std::string& key) {
    if (novelList != nullptr && novelList->FindNovel(key) != nullptr && novelWindow != nullptr) {
        novelWindow->Show(key);
    }
}

void NovelsMenu::PlayBgAudio(std::shared_ptr<const Engine::AudioClip> clip) {
    if (bgSource == nullptr) {
        return;
    }
    bgSource->clip = std::move(clip);
    bgSource->loop = true;
    bgSource->Play();
}

void NovelsMenu::PostWait() {
    if (waits == nullptr) {
        return;
    }
    folio::UI::PlayerWait wait;
    wait.kind = folio::UI::PlayerWait::SCREEN;
    wait.screen = SCREEN_NAME;
    if (novelList != nullptr) {
        // Catalog order, not group order. A novel without a cover is skipped: for A, B, C with B
        // in no group, the controls are A and C, so C sits at index 1.
        for (const auto& key : novelList->novelOrder()) {
            if (const NovelCover* cover = CoverOf(key)) {
                wait.controls.push_back(&cover->sceneObject().rectTransform());
            }
        }
    }
    waits->Post(this, std::move(wait));
}

NovelCover* NovelsMenu::CoverOf(const std::string& key) const {
    for (NovelsGroup* group : groups_) {
        for (NovelCover* cover : group->covers()) {
            if (cover->key == key) {
                return cover;
            }
        }
    }
    return nullptr;
}

}  // namespace folio::Menu::UI

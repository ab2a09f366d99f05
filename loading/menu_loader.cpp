/*
 * Runs the menu load as a chain of callbacks in a fixed order: a step starts one request and
 * passes the next step as its continuation, and a failed answer ends the chain. StartLoad begins a
 * new generation, and step answers that carry an older one are ignored, so overlapping loads do
 * not mix. The steps share the progress bar and the queue of start actions, which the last step
 * empties into the menu before it opens the shutter.
 */
#include "loading/menu_loader.h"

#include <algorithm>
#include <cctype>

#include "engine/scene_manager.h"
#include "loading/novel_loader.h"
#include "server/promocode_request.h"
#include "services/analytics.h"
#include "ui/shutter.h"
#include "user/common_info.h"
#include "user/daily_rewards.h"
#include "user/local.h"
#include "user/promotions.h"
#include "user/user_storage.h"

namespace folio::Loading {

namespace {

// Missing, empty and whitespace-only text all count as blank, since all_of is true for an empty
// range. The parameter is unsigned because isspace is undefined for negative characters.
bool IsBlank(const std::optional<std::string>& text) {
    return !text || std::all_of(text->begin(), text->end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

// Both handlers capture a bare this without a liveness check, so they have to be removed before
// the object goes. A handle of 0 means nothing is subscribed.
MenuLoader::~MenuLoader() {
    if (closedHandle_ != 0 && services.shutter != nullptr) {
        services.shutter->onClosed.Remove(closedHandle_);
    }
    if (userChangedHandle_ != 0 && services.userStorage != nullptr) {
        services.userStorage->onUserChanged.Remove(userChangedHandle_);
    }
}

std::function<void(bool)> MenuLoader::Next(void (MenuLoader::*step)(bool)) {
    // The generation is copied when the step is started: an answer holding 1 is dropped once
    // StartLoad has raised generation_ to 2. Liveness is tested first because reading generation_
    // needs a living object.
    return [this, step, alive = LivenessToken(), generation = generation_](bool success) {
        if (!alive.expired() && generation == generation_) {
            (this->*step)(success);
        }
    };
}

void MenuLoader::LoadMenu(const std::string& bgUrl) {
    UI::Shutter& shutter = *services.shutter;
    shutter.Close("", bgUrl);
    if (bgUrl.empty()) {
        services.commonInfo->GetLoadingImage([this, alive = LivenessToken()](const std::optional<std::string>& url) {
            if (!alive.expired() && url) {
                services.shutter->SetImage(*url);
            }
        });
    }
    if (shutter.isClosed()) {
        OnShutterClosed();
        return;
    }
    // A second call while the shutter is still closing replaces the waiting handler, so the load
    // starts once, not twice.
    if (closedHandle_ != 0) {
        shutter.onClosed.Remove(closedHandle_);
    }
    closedHandle_ = shutter.onClosed.Add([this] {
        closedHandle_ = 0;
        OnShutterClosed();
    });
}

void MenuLoader::OnShutterClosed() {
    progress.progressIndex = 0;
    progress.progressCount = PROGRESS_POSITIONS;
    StartLoad();
}

// Continues a bar that already stands at progressAt. From 3 the count becomes 11, and the seven
// Advance calls of a full run bring the index to 10 when the footer list is requested.
void MenuLoader::LoadMenu(int32_t progressAt, bool directNovel) {
    showDirectNovel = directNovel;
    progress.progressIndex = progressAt;
    progress.progressCount = progressAt + PROGRESS_POSITIONS;
    StartLoad();
}

void MenuLoader::AddStartAction(INovelsMenu::ActionType type, std::optional<std::string> value) {
    startActions_.push_back({type, std::move(value)});
}

void MenuLoader::ReloadMenu() {
    // Unsubscribed first, so a user change raised during the load does not start yet another one;
    // OnFooterList subscribes again.
    if (userChangedHandle_ != 0) {
        services.userStorage->onUserChanged.Remove(userChangedHandle_);
        userChangedHandle_ = 0;
    }
    LoadMenu(std::string());
}

void MenuLoader::StartLoad() {
    ++generation_;
    Engine::SceneManager& scenes = *services.scenes;
    const std::vector<std::string> loaded = scenes.loadedScenes();
    if (loaded.size() > 1) {
        // Not awaited: the menu does not need the reader's objects gone.
        for (size_t i = loaded.size(); i-- > 0;) {
            if (loaded[i] != MENU_SCENE) {
                scenes.UnloadScene(loaded[i]);
            }
        }
    }
    progress.curProgress = services.userStorage->LoadUserInfo(Next(&MenuLoader::OnUserInfo));
    progress.Start(*this, *services.shutter);
}

void MenuLoader::OnUserInfo(bool success) {
    if (!success) {
        return;
    }
    Advance();
    progress.curProgress = services.novelList->LoadNovels(Next(&MenuLoader::OnNovels));
}

void MenuLoader::OnNovels(bool success) {
    if (!success) {
        return;
    }
    Advance();
    // The texts follow the user's language (chosen in the settings) over the device's.
    services.local->Rebase(services.userStorage->lang());
    // Rebase has to come before this call, and it needs the user record, which is why that was
    // loaded first.
    progress.curProgress = services.local->LoadLanguage(Next(&MenuLoader::OnLanguage));
}

void MenuLoader::OnLanguage(bool success) {
    if (!success) {
        return;
    }
    Advance();
    services.commonInfo->Load(Next(&MenuLoader::OnCommonInfo));
}

void MenuLoader::OnCommonInfo(bool success) {
    if (!success) {
        return;
    }
    Advance();
    const std::optional<std::string> directNovel = User::CommonInfo::directNovel();
    if (showDirectNovel && !IsBlank(directNovel)) {
        // Tried once per run, found or not.
        showDirectNovel = false;
        if (const Server::NovelInfo* novel = services.novelList->FindNovel(*directNovel)) {
            progress.Stop(*this);
            if (services.analytics != nullptr) {
                services.analytics->DirectNovelStart(*directNovel);
            }
            // The novel loader carries on from the slot reached: a load begun at 0 has advanced
            // four times by now, so it gets 4. The rest of this chain does not run.
            services.novelLoader->PrepareLoad(*novel, progress.progressIndex);
            return;
        }
    }
    // The promo answer has a second argument that no step uses, so an adapter passes on just the
    // success flag; the guards inside next still apply.
    const auto next = Next(&MenuLoader::OnPromoInfo);
    Server::PromocodeRequest::RequestPromoInfo(
        *services.requests,
        [next](bool ok, const Server::PromocodeRequest::PromoInfo&) { next(ok); });
}

void MenuLoader::OnPromoInfo(bool success) {
    if (!success) {
        return;
    }
    Advance();
    progress.curProgress = services.promotions->LoadInfo(Next(&MenuLoader::OnPromotions));
}

void MenuLoader::OnPromotions(bool success) {
    if (!success) {
        return;
    }
    Advance();
    if (services.promotions->ShowPromotion()) {
        AddStartAction(INovelsMenu::ActionType::Promotion);
    }
    services.dailyRewards->LoadRewards(Next(&MenuLoader::OnDailyRewards));
}

void MenuLoader::OnDailyRewards(bool success) {
    if (!success) {
        return;
    }
    Advance();
    if (services.dailyRewards->hasReward()) {
        AddStartAction(INovelsMenu::ActionType::DailyReward);
    }
    // Next wraps steps that take a lone bool. This answer also brings the footer, so the same two
    // guards are written out here.
    Server::CommonRequest::RequestFooterList(
        *services.requests,
        [this, alive = LivenessToken(), generation = generation_](bool ok, const Server::FooterList& footer) {
            if (!alive.expired() && generation == generation_) {
                OnFooterList(ok, footer);
            }
        });
}

void MenuLoader::OnFooterList(bool success, const Server::FooterList& footer) {
    if (!success) {
        return;
    }
    progress.curProgress = nullptr;
    // Of two actions of one type (no flow queues two), the first one asked for is kept.
    INovelsMenu::StartActions actions;
    for (const auto& action : startActions_) {
        actions.emplace(action.type, action);
    }
    // Emptied before Show, so an action added from within it waits for the next load instead of
    // being wiped.
    startActions_.clear();
    services.novelsMenu->Show(actions, footer);
    // LoadMenu can run without ReloadMenu and then leaves the old subscription in place; without
    // this removal one user change would call ReloadMenu twice.
    if (userChangedHandle_ != 0) {
        services.userStorage->onUserChanged.Remove(userChangedHandle_);
    }
    userChangedHandle_ = services.userStorage->onUserChanged.Add([this] { ReloadMenu(); });
    services.shutter->Open();
}

}  // namespace folio::Loading

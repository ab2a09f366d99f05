/*
 * Runs an advertising service out of the novel catalog: a load picks a novel and puts its picture
 * into a slot, and a show moves the slot's content to the card. Rewarded and interstitial
 * advertisements have a slot each. Results go into a queue that RunFrame works off, and RunFrame
 * also starts the rewarded retries. Init and the matching Create call must come before a load, and
 * a finished load before a show; otherwise the call ends in a failure event. Callbacks given to
 * the HTTP client and the card hold a weak reference to alive_, so they do nothing once the
 * network is destroyed.
 */
#include "services/house_ad_network.h"

#include <algorithm>

#include "core/log.h"
#include "engine/frame_loop.h"
#include "engine/image.h"
#include "platform/http/http_client.h"
#include "platform/sdl/services.h"

namespace folio::Common {

using Platform::AdError;

HouseAdNetwork::HouseAdNetwork(Engine::FrameLoop& loop, Platform::IHttpClient& http,
                               const Platform::IPictureDecoder& decoder, UI::IAdCard& card, Catalog catalog,
                               Settings settings, const Clock& clock)
    : loop_(loop),
      http_(http),
      decoder_(decoder),
      card_(card),
      catalog_(std::move(catalog)),
      settings_(std::move(settings)),
      clock_(clock),
      retryDelay_(settings_.firstRetry) {
    hook_ = loop_.AddHook(Engine::FramePhase::UpdateManager, [this](float) { RunFrame(); });
}

// alive_ goes first, so a callback set off by Abort returns before it touches a member.
HouseAdNetwork::~HouseAdNetwork() {
    alive_.reset();
    loop_.RemoveHook(hook_);
    for (const auto& request : requests_) {
        request->Abort();
    }
}

bool HouseAdNetwork::IsValidUnitId(std::string_view unitId) {
    return unitId.size() == UNIT_ID_LENGTH && std::all_of(unitId.begin(), unitId.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
           });
}

// Only warns: the loads check that a unit id is set, not that it is well formed.
void HouseAdNetwork::ValidateIntegration() {
    const std::pair<const char*, const Slot*> units[] = {{"rewarded", &rewarded_}, {"interstitial", &interstitial_}};
    for (const auto& [kind, slot] : units) {
        if (!slot->unitId) {
            Log::Warning(std::string("House ads: no ") + kind + " unit id");
        } else if (!IsValidUnitId(*slot->unitId)) {
            Log::Warning(std::string("House ads: the ") + kind + " unit id \"" + *slot->unitId +
                         "\" is not 16 lowercase letters and digits");
        }
    }
}

void HouseAdNetwork::Post(std::function<void()> event) { events_.push_back(std::move(event)); }

void HouseAdNetwork::RunFrame() {
    // Only what was raised before this frame: an event that posts another leaves it for the next.
    for (size_t due = events_.size(); due > 0 && !events_.empty(); --due) {
        std::function<void()> event = std::move(events_.front());
        events_.pop_front();
        // The event may destroy this object. The weak pointer is a local, so it can be asked
        // afterwards without touching a member; once it has expired, neither the loop nor the
        // retry code below may run.
        std::weak_ptr<bool> alive = alive_;
        event();
        if (alive.expired()) {
            return;
        }
    }
    if (retryAt_ && awaitingCatalog_ && clock_.Now() - catalogLookedAt_ >= settings_.catalogLook) {
        // The catalog usually arrives a moment after start-up: its first novel need not wait
        // for the retry.
        catalogLookedAt_ = clock_.Now();
        if (!Candidates().empty()) {
            // Makes the retry due now, so the check below starts the load in this frame instead of
            // after the rest of the delay.
            retryAt_ = catalogLookedAt_;
        }
    }
    if (retryAt_ && clock_.Now() >= *retryAt_) {
        retryAt_.reset();
        if (!rewarded_.loaded && !rewarded_.loading) {
            Load(rewarded_, true);
        }
    }
}

void HouseAdNetwork::Init(std::string_view appKey) {
    if (appKey.empty()) {
        Post([this] { onInitFailed.Invoke(AdError{NOT_SET_UP, "House ads: no application key"}); });
        return;
    }
    // Set at once, so a load called right after Init is accepted although onInitSuccess is still
    // in the queue.
    inited_ = true;
    Post([this] { onInitSuccess.Invoke(); });
}

void HouseAdNetwork::CreateRewarded(std::string_view unitId) { rewarded_.unitId = std::string(unitId); }
void HouseAdNetwork::CreateInterstitial(std::string_view unitId) { interstitial_.unitId = std::string(unitId); }

void HouseAdNetwork::LoadRewarded() {
    if (!inited_ || !rewarded_.unitId) {
        Post([this] { onRewardedLoadFailed.Invoke(AdError{NOT_SET_UP, "House ads: not set up"}); });
        return;
    }
    if (rewarded_.loaded) {
        Post([this] { onRewardedLoaded.Invoke(); });
        return;
    }
    // A load already under way answers this call too, with one event for both. Otherwise the
    // caller's load replaces a waiting retry, while the delay reached so far is kept.
    if (!rewarded_.loading) {
        retryAt_.reset();
        Load(rewarded_, true);
    }
}

void HouseAdNetwork::LoadInterstitial() {
    if (!inited_ || !interstitial_.unitId) {
        Post([this] { onInterstitialLoadFailed.Invoke(AdError{NOT_SET_UP, "House ads: not set up"}); });
        return;
    }
    if (interstitial_.loaded) {
        Post([this] { onInterstitialLoaded.Invoke(); });
        return;
    }
    if (!interstitial_.loading) {
        Load(interstitial_, false);
    }
}

// Either catalog function may be unset: without novels the list is empty, without opening nothing
// is left out.
std::vector<Server::NovelInfo> HouseAdNetwork::Candidates() const {
    std::vector<Server::NovelInfo> novels = catalog_.novels ? catalog_.novels() : std::vector<Server::NovelInfo>{};
    const std::optional<std::string> opening = catalog_.opening ? catalog_.opening() : std::nullopt;
    std::erase_if(novels, [&](const Server::NovelInfo& novel) { return opening && novel.key == opening; });
    return novels;
}

std::optional<Server::NovelInfo> HouseAdNetwork::PickNovel(Slot& slot) const {
    std::vector<Server::NovelInfo> novels = Candidates();
    if (novels.empty()) {
        return std::nullopt;
    }
    // Novels the player has not started come first; the turns go round within that group.
    std::vector<const Server::NovelInfo*> fresh;
    for (const auto& novel : novels) {
        if (!novel.isStarted) {
            fresh.push_back(&novel);
        }
    }
    // The turn moves on with each pick, even if the load then fails, so the next try can reach
    // another novel. With two fresh novels, turns 0, 1 and 2 give the first, the second and the
    // first again.
    const size_t turn = slot.turn++;
    if (!fresh.empty()) {
        return *fresh[turn % fresh.size()];
    }
    return novels[turn % novels.size()];
}

void HouseAdNetwork::Load(Slot& slot, bool rewarded) {
    std::optional<Server::NovelInfo> novel = PickNovel(slot);
    if (!novel) {
        LoadFailed(rewarded, AdError{NOTHING_TO_PROMOTE, "House ads: no other novel to promote"});
        return;
    }
    if (!novel->headerImage || novel->headerImage->empty()) {
        LoadFailed(rewarded, AdError{NO_PICTURE, "House ads: the novel has no header picture"});
        return;
    }
    // Set before the fetch, because a kept picture calls back before FetchPicture returns, and the
    // callback clears the flag.
    slot.loading = true;
    std::string title = novel->name.value_or(novel->key.value_or(""));
    FetchPicture(*novel->headerImage, [this, &slot, rewarded, title = std::move(title)](
                                          std::shared_ptr<const Engine::Sprite> picture, AdError error) {
        slot.loading = false;
        if (!picture) {
            LoadFailed(rewarded, std::move(error));
            return;
        }
        slot.loaded = UI::IAdCard::Content{title, std::move(picture)};
        if (rewarded) {
            retryDelay_ = settings_.firstRetry;
            Post([this] { onRewardedLoaded.Invoke(); });
        } else {
            Post([this] { onInterstitialLoaded.Invoke(); });
        }
    });
}

void HouseAdNetwork::LoadFailed(bool rewarded, AdError error) {
    // The mediation callers only learn the code; the log keeps why.
    Log::Info(error.message);
    // Interstitials get no retry; their caller has to load again.
    if (!rewarded) {
        Post([this, error = std::move(error)] { onInterstitialLoadFailed.Invoke(error); });
        return;
    }
    // The present delay is used first and then doubled for the next failure. With the default
    // settings the waits are 5, 10, 20, 40 and then 60 s, as 80 is cut to longestRetry. A
    // successful load goes back to the first delay.
    retryAt_ = clock_.Now() + retryDelay_;
    // Only a lack of novels lets RunFrame bring the retry forward; a picture or connection error
    // waits out the full delay.
    awaitingCatalog_ = error.code == NOTHING_TO_PROMOTE;
    catalogLookedAt_ = clock_.Now();
    retryDelay_ = std::min(retryDelay_ * 2, settings_.longestRetry);
    Post([this, error = std::move(error)] { onRewardedLoadFailed.Invoke(error); });
}

// Answers at once from pictures_, joins the callers already waiting for the URL, or sends the GET.
// Failures are not kept, so the next load that picks this URL requests it again.
void HouseAdNetwork::FetchPicture(const std::string& url, PictureCallback done) {
    if (auto kept = pictures_.find(url); kept != pictures_.end()) {
        done(kept->second, {});
        return;
    }
    // When both slots want the same picture, the second finds the entry present and only adds its
    // callback.
    auto [waiting, first] = fetching_.try_emplace(url);
    waiting->second.push_back(std::move(done));
    if (!first) {
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    requests_.push_back(http_.Get(url, [this, alive, url](Platform::IHttpRequest& request) {
        if (alive.expired()) {
            return;
        }
        std::erase_if(requests_, [&](const auto& held) { return held.get() == &request; });
        std::shared_ptr<const Engine::Sprite> picture;
        AdError error;
        if (request.result() == Platform::HttpResult::Success) {
            std::string why;
            picture = decoder_.DecodePicture(request.bytes(), url, &why);
            if (!picture) {
                error = {NO_PICTURE, "House ads: the picture cannot be read: " + why};
            }
        } else if (request.result() == Platform::HttpResult::ConnectionError) {
            error = {IAdService::NO_CONNECTION, "House ads: no connection"};
        } else {
            error = {NO_PICTURE, "House ads: the picture is missing (HTTP " + std::to_string(request.responseCode()) +
                                     ")"};
        }
        if (picture) {
            pictures_[url] = picture;
        }
        // The list is taken out and its entry erased before the callbacks run, so one that asks
        // for the same URL again does not join a finished request.
        std::vector<PictureCallback> callbacks = std::move(fetching_[url]);
        fetching_.erase(url);
        for (auto& callback : callbacks) {
            callback(picture, error);
        }
    }));
}

// Counts the shows in a sliding window and forgets older ones on the way. The Show methods do not
// ask here, so a caller that wants the cap kept has to ask first.
bool HouseAdNetwork::IsPlacementCapped(std::string_view placement) {
    const auto cap = settings_.caps.find(placement);
    if (cap == settings_.caps.end()) {
        return false;
    }
    if (cap->second.shows <= 0) {
        return true;
    }
    auto shown = shows_.find(placement);
    if (shown == shows_.end()) {
        return false;
    }
    // With a period of 60 s, at second 100 the limit is 40: a show at 40 is dropped, one at 41
    // still counts. Under a cap of one show, that one makes the result true.
    const Clock::TimePoint since = clock_.Now() - cap->second.period;
    std::erase_if(shown->second, [&](Clock::TimePoint at) { return at <= since; });
    return static_cast<int32_t>(shown->second.size()) >= cap->second.shows;
}

// Shows at placements without a cap are not stored, since IsPlacementCapped would never prune
// them.
void HouseAdNetwork::RecordShow(std::string_view placement) {
    if (settings_.caps.contains(placement)) {
        shows_[std::string(placement)].push_back(clock_.Now());
    }
}

void HouseAdNetwork::ShowRewarded(std::string_view placement) {
    auto fail = [this](int32_t code, std::string message) {
        Post([this, error = AdError{code, std::move(message)}] { onRewardedDisplayFailed.Invoke(error); });
    };
    if (!inited_) {
        fail(NOT_SET_UP, "House ads: not set up");
        return;
    }
    if (!rewarded_.loaded) {
        fail(NOT_LOADED, "House ads: no rewarded advertisement loaded");
        return;
    }
    if (card_.isShown()) {
        fail(CARD_UP, "House ads: an advertisement is already up");
        return;
    }
    // A show uses the content up; the emptied slot needs a new load before the next one.
    UI::IAdCard::Content content = std::move(*rewarded_.loaded);
    rewarded_.loaded.reset();
    RecordShow(placement);
    std::weak_ptr<bool> alive = alive_;
    card_.Show(
        std::move(content), settings_.rewardSeconds,
        [this, alive, where = std::string(placement)] {
            if (!alive.expired()) {
                Post([this, where] { onRewardedRewarded.Invoke(where); });
            }
        },
        [this, alive] {
            if (!alive.expired()) {
                Post([this] { onRewardedClosed.Invoke(); });
            }
        });
    Post([this] { onRewardedDisplayed.Invoke(); });
}

void HouseAdNetwork::ShowInterstitial(std::string_view placement) {
    // The interface has no display failure for interstitials: a show that cannot happen is
    // reported as a failed load, which ends the caller's wait the same way.
    auto fail = [this](int32_t code, std::string message) {
        Post([this, error = AdError{code, std::move(message)}] { onInterstitialLoadFailed.Invoke(error); });
    };
    if (!inited_) {
        fail(NOT_SET_UP, "House ads: not set up");
        return;
    }
    if (!interstitial_.loaded) {
        fail(NOT_LOADED, "House ads: no interstitial loaded");
        return;
    }
    if (card_.isShown()) {
        fail(CARD_UP, "House ads: an advertisement is already up");
        return;
    }
    UI::IAdCard::Content content = std::move(*interstitial_.loaded);
    interstitial_.loaded.reset();
    RecordShow(placement);
    std::weak_ptr<bool> alive = alive_;
    // Zero seconds and no reward callback: an interstitial pays nothing, and only its closing is
    // reported.
    card_.Show(std::move(content), 0, nullptr, [this, alive] {
        if (!alive.expired()) {
            Post([this] { onInterstitialClosed.Invoke(); });
        }
    });
}

}  // namespace folio::Common

#pragma once
// House ads: the desktop's advertising network. Its advertisements are the catalog's own
// novels (name and header picture), never the one being opened, and novels the player has not
// started come first. The picture is fetched by one GET per URL and kept. The advertisement is
// a card over the whole screen (UI::IAdCard); a rewarded one pays once its countdown ends.
//
// Error codes of its failure events: 520 no connection, 1 nothing to promote, 2 picture missing
// or undecodable, 3 not loaded, 4 a card already up, 5 not set up (an empty application key
// fails the set-up). A failed rewarded load is tried again after 5 s, doubling up to 60 s.
// Placements may be capped to a number of shows per period.
//
// Every event is raised from the frame loop, never inside the call that caused it.

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "platform/device/ad_service.h"
#include "server/novel_request.h"
#include "ui/ad_card.h"

namespace folio::Engine {
class FrameLoop;
struct Sprite;
}  // namespace folio::Engine

namespace folio::Platform {
class IHttpClient;
class IHttpRequest;
class IPictureDecoder;
}  // namespace folio::Platform

namespace folio::Common {

class HouseAdNetwork final : public Platform::IAdService {
public:
    static constexpr int32_t NOTHING_TO_PROMOTE = 1;
    static constexpr int32_t NO_PICTURE = 2;
    static constexpr int32_t NOT_LOADED = 3;
    static constexpr int32_t CARD_UP = 4;
    static constexpr int32_t NOT_SET_UP = 5;
    // Unit identifiers are this many lowercase letters and digits.
    static constexpr size_t UNIT_ID_LENGTH = 16;

    // At most `shows` advertisements in any `period` at the placement; 0 shows caps it fully.
    struct PlacementCap {
        int32_t shows = 0;
        std::chrono::seconds period{0};
    };
    // Deployment settings (the application gives the defaults).
    struct Settings {
        std::map<std::string, PlacementCap, std::less<>> caps;
        std::chrono::milliseconds firstRetry{5000};
        std::chrono::milliseconds longestRetry{60000};
        // How often a load that found no novel to promote looks at the catalog again.
        std::chrono::milliseconds catalogLook{250};
        float rewardSeconds = 5;
    };
    // Where the advertisements come from: the catalog as last loaded, and the key of the novel
    // being opened (none in the menu).
    struct Catalog {
        std::function<std::vector<Server::NovelInfo>()> novels;
        std::function<std::optional<std::string>()> opening;
    };

    HouseAdNetwork(Engine::FrameLoop& loop, Platform::IHttpClient& http, const Platform::IPictureDecoder& decoder,
                   UI::IAdCard& card, Catalog catalog, Settings settings, const Clock& clock = Clock::System());
    ~HouseAdNetwork() override;
    HouseAdNetwork(const HouseAdNetwork&) = delete;
    HouseAdNetwork& operator=(const HouseAdNetwork&) = delete;

    void ValidateIntegration() override;
    void Init(std::string_view appKey) override;
    void CreateRewarded(std::string_view unitId) override;
    void LoadRewarded() override;
    void ShowRewarded(std::string_view placement) override;
    void CreateInterstitial(std::string_view unitId) override;
    void LoadInterstitial() override;
    void ShowInterstitial(std::string_view placement) override;
    bool IsPlacementCapped(std::string_view placement) override;
    void SetDynamicUserId(std::string_view id) override { userId_ = std::string(id); }
    void SetMetaData(std::string_view key, std::string_view value) override {
        metaData_[std::string(key)] = std::string(value);
    }

    const std::string& userId() const { return userId_; }
    const std::map<std::string, std::string, std::less<>>& metaData() const { return metaData_; }
    // When the next try of a failed rewarded load is due, if one is.
    std::optional<Clock::TimePoint> rewardedRetryAt() const { return retryAt_; }
    // The pictures fetched so far, by URL.
    size_t picturesKept() const { return pictures_.size(); }

    static bool IsValidUnitId(std::string_view unitId);

private:
    struct Slot {
        std::optional<std::string> unitId;
        bool loading = false;
        std::optional<UI::IAdCard::Content> loaded;
        // Turns over the candidates so successive advertisements promote different novels.
        size_t turn = 0;
    };
    using PictureCallback = std::function<void(std::shared_ptr<const Engine::Sprite>, Platform::AdError)>;

    void Post(std::function<void()> event);
    void RunFrame();
    void Load(Slot& slot, bool rewarded);
    void LoadFailed(bool rewarded, Platform::AdError error);
    void FetchPicture(const std::string& url, PictureCallback done);
    std::optional<Server::NovelInfo> PickNovel(Slot& slot) const;
    std::vector<Server::NovelInfo> Candidates() const;
    void RecordShow(std::string_view placement);

    Engine::FrameLoop& loop_;
    Platform::IHttpClient& http_;
    const Platform::IPictureDecoder& decoder_;
    UI::IAdCard& card_;
    Catalog catalog_;
    Settings settings_;
    const Clock& clock_;
    uint64_t hook_ = 0;

    bool inited_ = false;
    Slot rewarded_;
    Slot interstitial_;
    std::chrono::milliseconds retryDelay_;
    std::optional<Clock::TimePoint> retryAt_;
    // The last rewarded load found nothing to promote: the catalog is looked at again now and
    // then, and a novel in it brings the retry forward.
    bool awaitingCatalog_ = false;
    Clock::TimePoint catalogLookedAt_{};
    std::deque<std::function<void()>> events_;
    std::map<std::string, std::shared_ptr<const Engine::Sprite>, std::less<>> pictures_;
    std::map<std::string, std::vector<PictureCallback>, std::less<>> fetching_;
    std::vector<std::shared_ptr<Platform::IHttpRequest>> requests_;
    std::map<std::string, std::vector<Clock::TimePoint>, std::less<>> shows_;
    std::string userId_;
    std::map<std::string, std::string, std::less<>> metaData_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace folio::Common

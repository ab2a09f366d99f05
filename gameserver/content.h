#pragma once
// The content folder as the server holds it after start: the catalog of novels with their
// chapters, their asset labels, the common settings, interface texts, footer list, daily rewards, promo codes and
// tasks, promotions and ad placements. Loaded and checked once; answers are read from it.
// The folder's layout is described in content/README.md.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "gameserver/asset_folder.h"

namespace folio::GameServer {

// A content file that is missing or malformed; the message names the file and the fault.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Resource key -> amount, in the author's order. Keys: "gems" (or "gem"), "keys" (or "key"),
// "infinite_keys" (seconds of unlimited keys).
using RewardItems = std::vector<std::pair<std::string, int32_t>>;

struct ChapterContent {
    int32_t number = 0;           // from 1
    std::string table;            // path of the chapter table, relative to the content folder
    std::string aliases;          // alias definitions text
    Json prices = Json::object(); // price key -> gems
    bool keyRequired = false;
    int32_t completeReward = 0;
    std::string info;             // chapter description
};

struct NovelContent {
    int32_t id = 0;
    std::string key;
    std::string name;
    std::string group;
    std::string cover;   // picture paths, relative to the content folder
    std::string header;
    std::string loading;
    std::optional<std::string> nextNovel;
    std::vector<ChapterContent> chapters;
};

struct Economy {
    int32_t startGems = 0;
    int32_t startKeys = 0;
    int32_t keyMax = 2;
    int32_t keyRestoreSeconds = 1700;
};

struct PromoCode {
    std::string code;  // compared without regard to ASCII letter case
    std::string type;
    RewardItems items;
    std::optional<int64_t> endTime;  // unix seconds
};

struct PromoTask {
    std::string name;
    std::string link;
    std::string code;  // the code the task leads to (one of the promo codes)
};

struct Promotion {
    int64_t start = 0;
    int64_t end = 0;
};

struct AdPlacement {
    std::string name;
    RewardItems items;
    int32_t maxAttempts = 0;
    int32_t cooldownSeconds = 0;  // between two views
    int32_t renewSeconds = 0;     // after the first view of a period, the attempts renew
};

struct Content {
    std::filesystem::path root;  // canonical
    Json commonInfo = Json::object();
    std::string loadingImage;
    Economy economy;
    std::string minVersion;  // empty: every version is accepted
    std::string updateLink;
    std::optional<int64_t> maintenanceUntil;
    bool everyoneIsTester = false;
    std::vector<int64_t> testerUids;
    std::vector<NovelContent> novels;
    std::map<std::string, Json> texts;  // language -> text key -> text
    Json footer = Json::array();
    std::vector<RewardItems> dailyRewards;
    std::vector<PromoCode> promoCodes;
    std::vector<std::string> exclusivePromoTypes;
    std::vector<PromoTask> promoTasks;
    std::vector<Promotion> promotions;
    std::vector<AdPlacement> adPlacements;
    std::vector<AssetLabel> assetLabels;  // common first, then the novels' in catalog order

    const NovelContent* FindNovel(std::string_view key) const;
    const PromoCode* FindPromoCode(std::string_view code) const;
    const AdPlacement* FindPlacement(std::string_view name) const;
    const AssetLabel* FindAssetLabel(std::string_view name) const;
};

// Reads and checks the whole folder; throws ContentError.
Content LoadContent(const std::filesystem::path& folder);

}  // namespace folio::GameServer

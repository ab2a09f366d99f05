/*
 * Loads a content folder into one Content value and checks it on the way. LoadContent fixes the
 * root, Reader turns relative names into files below it, and each Load function fills its part
 * through small helpers that check a JSON field and name its place when it is wrong. Faults found
 * by these checks are thrown as ContentError, so no half-loaded content is returned. settings.json
 * and catalog.json are required; texts, footer, rewards, promo codes, promotions and ads may be
 * absent. The Find methods at the end give pointers into the loaded Content.
 */
#include "gameserver/content.h"

#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "core/text.h"
#include "gameserver/content_path.h"
#include "gameserver/server_time.h"

namespace folio::GameServer {

namespace {

// The shared upper bound for reward amounts, chapter prices, chapter rewards and starting gems. It
// is well inside int32_t, so a value checked against it can be narrowed.
constexpr int32_t MAX_REWARD_AMOUNT = 1'000'000;

// Reads one file of the folder; `where` names it in messages.
class Reader {
public:
    explicit Reader(std::filesystem::path root) : root_(std::move(root)) {}

    // Throws for a path that ResolveContentPath rejects, and also for a folder or anything else
    // that is not a regular file. `where` is the place that names the path, not the path itself.
    std::filesystem::path Resolve(const std::string& relative, const std::string& where) const {
        auto path = ResolveContentPath(root_, relative);
        if (!path || !std::filesystem::is_regular_file(*path)) {
            throw ContentError(where + ": '" + relative +
                               "' is not a file inside the content folder");
        }
        return *path;
    }

    std::string Text(const std::string& relative, const std::string& where) const {
        std::ifstream in(Resolve(relative, where), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // Copying through rdbuf does not change the state of `in`, so this catches a file that
        // could not be opened; an empty file gives an empty text.
        if (!in.good() && !in.eof()) {
            throw ContentError(where + ": cannot read '" + relative + "'");
        }
        return text.str();
    }

    Json Document(const std::string& relative) const {
        const std::string text = Text(relative, relative);
        try {
            return Json::parse(text);
        } catch (const Json::exception& e) {
            throw ContentError(relative + ": not JSON (" + e.what() + ")");
        }
    }

    // Only absence is forgiven: a file that exists but cannot be read or parsed still throws, so a
    // typing error in an optional file does not silently switch its feature off.
    std::optional<Json> OptionalDocument(const std::string& relative) const {
        if (!std::filesystem::exists(root_ / relative)) {
            return std::nullopt;
        }
        return Document(relative);
    }

private:
    std::filesystem::path root_;
};

// The result refers into `object`, which must outlive it.
const Json& Member(const Json& object, const char* key, const std::string& where) {
    const Json* member = FindMember(object, key);
    if (!member) {
        throw ContentError(where + ": \"" + key + "\" is missing");
    }
    return *member;
}

// The fallback stands in only for a missing key. A value of another type is an error even with a
// fallback: "info": 5 is refused, not read as empty.
std::string String(const Json& object, const char* key, const std::string& where,
                   std::optional<std::string> fallback = std::nullopt) {
    const Json* member = FindMember(object, key);
    if (!member && fallback) {
        return *fallback;
    }
    if (!member || !member->is_string()) {
        throw ContentError(where + ": \"" + key + "\" must be a text");
    }
    return member->get<std::string>();
}

// The fallback is returned as it is, without the range check: LoadNovel passes 0 for an id whose
// lowest given value is 1.
int32_t Int(const Json& object, const char* key, const std::string& where, int32_t fallback,
            int32_t min = 0, int32_t max = std::numeric_limits<int32_t>::max()) {
    const Json* member = FindMember(object, key);
    if (!member) {
        return fallback;
    }
    // Compared as int64_t before narrowing, so 3000000000 is refused instead of wrapping to a
    // negative int32_t.
    if (!member->is_number_integer() || member->get<int64_t>() < min ||
        member->get<int64_t>() > max) {
        throw ContentError(where + ": \"" + key + "\" must be a whole number from " +
                           std::to_string(min) + " to " + std::to_string(max));
    }
    return member->get<int32_t>();
}

bool Bool(const Json& object, const char* key, const std::string& where) {
    const Json* member = FindMember(object, key);
    if (!member) {
        return false;
    }
    if (!member->is_boolean()) {
        throw ContentError(where + ": \"" + key + "\" must be true or false");
    }
    return member->get<bool>();
}

// Has no fallback, so callers with an optional time test for the key first.
int64_t Time(const Json& object, const char* key, const std::string& where) {
    const auto time = ParseUtc(String(object, key, where));
    if (!time) {
        throw ContentError(where + ": \"" + key + "\" must be a UTC time yyyy-MM-dd HH:mm:ss");
    }
    return *time;
}

// Needs at least one resource, though an amount of 0 is accepted. The names are kept as written,
// so "gem" and "gems" stay different keys for whoever grants them.
RewardItems Items(const Json& object, const std::string& where) {
    static const std::set<std::string> KNOWN{"gem", "gems", "key", "keys", "infinite_keys"};
    if (!object.is_object() || object.empty()) {
        throw ContentError(where + ": a reward must be an object of resource -> amount");
    }
    RewardItems items;
    for (const auto& [key, value] : object.items()) {
        if (!KNOWN.contains(key)) {
            throw ContentError(where + ": unknown reward '" + key + "'");
        }
        if (!value.is_number_integer() || value.get<int64_t>() < 0 ||
            value.get<int64_t>() > MAX_REWARD_AMOUNT) {
            throw ContentError(where + ": the amount of '" + key + "' must be 0 to " +
                               std::to_string(MAX_REWARD_AMOUNT));
        }
        items.emplace_back(key, value.get<int32_t>());
    }
    return items;
}

// An empty path means no picture. Otherwise the call is made only for its exception: the resolved
// path is dropped, and the content keeps the relative one, from which URLs are built.
void CheckPicture(const Reader& reader, const std::string& path, const std::string& where) {
    if (!path.empty()) {
        reader.Resolve(path, where);
    }
}

ChapterContent LoadChapter(const Reader& reader, const Json& node, int32_t number,
                           const std::string& where) {
    ChapterContent chapter;
    chapter.number = number;
    chapter.table = String(node, "table", where);
    // The table is only checked to exist and kept as a path, while aliases and prices below are
    // read into memory.
    reader.Resolve(chapter.table, where);
    if (const Json* aliases = FindMember(node, "aliases")) {
        if (!aliases->is_string()) {
            throw ContentError(where + ": \"aliases\" must name a text file");
        }
        chapter.aliases = reader.Text(aliases->get<std::string>(), where);
    }
    if (const Json* prices = FindMember(node, "prices")) {
        if (!prices->is_string()) {
            throw ContentError(where + ": \"prices\" must name a JSON file");
        }
        chapter.prices = reader.Document(prices->get<std::string>());
        for (const auto& [key, price] : chapter.prices.items()) {
            // A price may be 0 and its key must have 1 to 64 characters. One bad entry refuses the
            // whole content.
            if (!price.is_number_integer() || price.get<int64_t>() < 0 ||
                price.get<int64_t>() > MAX_REWARD_AMOUNT || key.empty() || key.size() > 64) {
                throw ContentError(where + ": the price '" + key + "' is not a valid amount");
            }
        }
    }
    chapter.keyRequired = Bool(node, "key_required", where);
    chapter.completeReward = Int(node, "complete_reward", where, 0, 0, MAX_REWARD_AMOUNT);
    chapter.info = String(node, "info", where, "");
    return chapter;
}

NovelContent LoadNovel(const Reader& reader, const std::string& folder) {
    const std::string file = folder + "/novel.json";
    const Json node = reader.Document(file);
    NovelContent novel;
    novel.id = Int(node, "id", file, 0, 1);
    novel.key = String(node, "key", file);
    if (novel.key.empty() || novel.key.size() > 64) {
        throw ContentError(file + ": \"key\" must be 1 to 64 characters");
    }
    novel.name = String(node, "name", file);
    novel.group = String(node, "group", file, "");
    novel.cover = String(node, "cover", file, "");
    novel.header = String(node, "header", file, "");
    novel.loading = String(node, "loading", file, "");
    // Runs after all three fields are set, since it goes through their addresses in `novel`.
    for (const std::string* picture : {&novel.cover, &novel.header, &novel.loading}) {
        CheckPicture(reader, *picture, file);
    }
    // Anything but a text, null for example, means there is no next novel. Whether the named novel
    // exists can be told only when all are loaded, so LoadCatalog checks that.
    if (const Json* next = FindMember(node, "next_novel"); next && next->is_string()) {
        novel.nextNovel = next->get<std::string>();
    }
    const Json& chapters = Member(node, "chapters", file);
    if (!chapters.is_array() || chapters.empty()) {
        throw ContentError(file + ": \"chapters\" must list at least one chapter");
    }
    // Numbers come from the position in the list, starting at 1. Putting a chapter in the middle
    // renumbers all that follow, and with them their asset paths: the old chapter 3 becomes 4.
    for (size_t i = 0; i < chapters.size(); ++i) {
        novel.chapters.push_back(LoadChapter(reader, chapters[i], static_cast<int32_t>(i + 1),
                                             file + " chapter " + std::to_string(i + 1)));
    }
    return novel;
}

void LoadSettings(const Reader& reader, Content& content) {
    const std::string file = "settings.json";
    const Json node = reader.Document(file);
    if (const Json* common = FindMember(node, "common_info")) {
        if (!common->is_object()) {
            throw ContentError(file + ": \"common_info\" must be an object");
        }
        content.commonInfo = *common;
    }
    content.loadingImage = String(node, "loading_image", file, "");
    CheckPicture(reader, content.loadingImage, file);
    // The fallbacks below apply only when this block exists. Without it the economy keeps the
    // values a new Content starts with.
    if (const Json* economy = FindMember(node, "economy")) {
        const std::string where = file + " economy";
        content.economy.startGems = Int(*economy, "start_gems", where, 0, 0, MAX_REWARD_AMOUNT);
        content.economy.startKeys = Int(*economy, "start_keys", where, 0, 0, 1000);
        content.economy.keyMax = Int(*economy, "key_max", where, 2, 0, 1000);
        // From one second to 30 days (2592000 seconds). The lower bound keeps the interval from
        // being zero.
        content.economy.keyRestoreSeconds =
            Int(*economy, "key_restore_seconds", where, 1700, 1, 30 * 86400);
    }
    content.minVersion = String(node, "min_version", file, "");
    content.updateLink = String(node, "update_link", file, "");
    // Tested first because Time throws on a missing key; without the key maintenanceUntil keeps
    // its initial value.
    if (FindMember(node, "maintenance_until")) {
        content.maintenanceUntil = Time(node, "maintenance_until", file);
    }
    if (const Json* testers = FindMember(node, "testers")) {
        // "everyone" is the only text accepted. A single user id still has to be written as a
        // list.
        if (testers->is_string() && testers->get<std::string>() == "everyone") {
            content.everyoneIsTester = true;
        } else if (testers->is_array()) {
            for (const Json& uid : *testers) {
                if (!uid.is_number_integer()) {
                    throw ContentError(file + ": \"testers\" must list user ids");
                }
                content.testerUids.push_back(uid.get<int64_t>());
            }
        } else {
            throw ContentError(file + ": \"testers\" must be \"everyone\" or a list of user ids");
        }
    }
}

void LoadCatalog(const Reader& reader, Content& content) {
    const Json catalog = reader.Document("catalog.json");
    const Json& folders = Member(catalog, "novels", "catalog.json");
    if (!folders.is_array() || folders.empty()) {
        throw ContentError("catalog.json: \"novels\" must list the novel folders");
    }
    // Keys and ids must each be unique: FindNovel returns the first match, so a second novel with
    // the same key could not be reached, and asset folders are named by key.
    std::set<std::string> keys;
    std::set<int32_t> ids;
    for (const Json& folder : folders) {
        if (!folder.is_string()) {
            throw ContentError("catalog.json: every novel is named by its folder");
        }
        NovelContent novel = LoadNovel(reader, folder.get<std::string>());
        if (!keys.insert(novel.key).second || !ids.insert(novel.id).second) {
            throw ContentError("catalog.json: two novels share the key or id of '" + novel.key +
                               "'");
        }
        content.novels.push_back(std::move(novel));
    }
    // A second pass, because a novel may name one that stands later in the catalog.
    for (const NovelContent& novel : content.novels) {
        if (novel.nextNovel && !keys.contains(*novel.nextNovel)) {
            throw ContentError(novel.key + ": the next novel '" + *novel.nextNovel +
                               "' is not in the catalog");
        }
    }
}

// The file name gives the language: "texts/en.json" fills texts["en"], which is also the table the
// "local" request falls back to. A missing folder leaves the texts empty.
void LoadTexts(const Reader& reader, Content& content, const std::filesystem::path& root) {
    const std::filesystem::path folder = root / "texts";
    if (!std::filesystem::is_directory(folder)) {
        return;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        const std::string lang = entry.path().stem().string();
        // Read by relative name through the reader and not by the path just listed, so the rules
        // for content paths hold here too.
        const Json texts = reader.Document("texts/" + entry.path().filename().string());
        if (!texts.is_object()) {
            throw ContentError("texts/" + lang + ".json: must be an object of key -> text");
        }
        // Every value is checked before the table is stored, as it is later sent to clients as a
        // whole.
        for (const auto& [key, text] : texts.items()) {
            if (!text.is_string()) {
                throw ContentError("texts/" + lang + ".json: \"" + key + "\" must be a text");
            }
        }
        content.texts[lang] = texts;
    }
}

void LoadFooter(const Reader& reader, Content& content) {
    const auto footer = reader.OptionalDocument("footer.json");
    if (!footer) {
        return;
    }
    if (!footer->is_array()) {
        throw ContentError("footer.json: must be an array of elements");
    }
    for (const Json& element : *footer) {
        // Called for its check alone: each element needs a "type" that is a text, and the result
        // is dropped.
        String(element, "type", "footer.json");
        if (const Json* image = FindMember(element, "image")) {
            // An image that is not a text becomes "?", since an empty path would be skipped by
            // CheckPicture; the lookup of "?" then refuses the footer.
            CheckPicture(reader, image->is_string() ? image->get<std::string>() : std::string("?"),
                         "footer.json");
        }
    }
    content.footer = *footer;
}

void LoadDailyRewards(const Reader& reader, Content& content) {
    const auto node = reader.OptionalDocument("daily_rewards.json");
    if (!node) {
        return;
    }
    const Json& rewards = Member(*node, "rewards", "daily_rewards.json");
    if (!rewards.is_array()) {
        throw ContentError("daily_rewards.json: \"rewards\" must be an array");
    }
    // The order of the array is the order of the days. Messages count from 1, so index 0 is
    // reported as day 1.
    for (size_t i = 0; i < rewards.size(); ++i) {
        content.dailyRewards.push_back(
            Items(rewards[i], "daily_rewards.json day " + std::to_string(i + 1)));
    }
}

void LoadPromo(const Reader& reader, Content& content) {
    const auto node = reader.OptionalDocument("promo.json");
    if (!node) {
        return;
    }
    const std::string file = "promo.json";
    // Filled by the codes and then used to check the tasks, so the codes have to be read first.
    std::set<std::string> codes;
    if (const Json* list = FindMember(*node, "codes")) {
        for (const Json& entry : *list) {
            PromoCode code;
            // Stored in upper case, as FindPromoCode raises what it is given in the same way.
            // Codes that differ only in case therefore count as the same: "Gift7" after "GIFT7" is
            // refused as given twice.
            code.code = text::ToUpper(String(entry, "code", file));
            if (code.code.empty() || code.code.size() > 64 || !codes.insert(code.code).second) {
                throw ContentError(file + ": the code '" + code.code +
                                   "' is empty, too long or given twice");
            }
            code.type = String(entry, "type", file, "gift");
            code.items = Items(Member(entry, "items", file), file + " " + code.code);
            // Without "end" the code keeps the default endTime.
            if (FindMember(entry, "end")) {
                code.endTime = Time(entry, "end", file);
            }
            content.promoCodes.push_back(std::move(code));
        }
    }
    if (const Json* types = FindMember(*node, "exclusive_types")) {
        for (const Json& type : *types) {
            content.exclusivePromoTypes.push_back(type.get<std::string>());
        }
    }
    if (const Json* tasks = FindMember(*node, "tasks")) {
        for (const Json& entry : *tasks) {
            PromoTask task{String(entry, "name", file), String(entry, "link", file),
                           text::ToUpper(String(entry, "code", file))};
            // The task's code was raised to upper case above, so it matches whatever case
            // promo.json uses for it.
            if (!codes.contains(task.code)) {
                throw ContentError(file + ": the task '" + task.name + "' names an unknown code");
            }
            content.promoTasks.push_back(std::move(task));
        }
    }
}

void LoadPromotions(const Reader& reader, Content& content) {
    const auto node = reader.OptionalDocument("promotions.json");
    if (!node) {
        return;
    }
    for (const Json& entry : Member(*node, "promotions", "promotions.json")) {
        Promotion promotion{Time(entry, "start", "promotions.json"),
                            Time(entry, "end", "promotions.json")};
        // An equal start and end is refused too, so each promotion lasts at least a second.
        if (promotion.end <= promotion.start) {
            throw ContentError("promotions.json: a promotion ends before it starts");
        }
        content.promotions.push_back(promotion);
    }
}

void LoadAds(const Reader& reader, Content& content) {
    const auto node = reader.OptionalDocument("ads.json");
    if (!node) {
        return;
    }
    const Json& placements = Member(*node, "placements", "ads.json");
    for (const auto& [name, entry] : placements.items()) {
        const std::string where = "ads.json " + name;
        // Only the items are required. Without "max_attempts" the limit is 0 and the ads handler
        // refuses every view; without "cooldown_seconds" there is no pause; the period defaults to
        // one day, 86400 seconds, and cannot be shorter than one second.
        content.adPlacements.push_back(
            AdPlacement{name, Items(Member(entry, "items", where), where),
                        Int(entry, "max_attempts", where, 0, 0, 1000),
                        Int(entry, "cooldown_seconds", where, 0, 0, 86400),
                        Int(entry, "renew_seconds", where, 86400, 1, 30 * 86400)});
    }
}

}  // namespace

// Compares keys exactly, case included. The pointer leads into `novels`, so it is good only while
// this Content lives and the list is unchanged.
const NovelContent* Content::FindNovel(std::string_view key) const {
    for (const NovelContent& novel : novels) {
        if (novel.key == key) {
            return &novel;
        }
    }
    return nullptr;
}

// Ignores case by raising the given code to upper case, the form LoadPromo stores.
const PromoCode* Content::FindPromoCode(std::string_view code) const {
    const std::string upper = text::ToUpper(code);
    for (const PromoCode& entry : promoCodes) {
        if (entry.code == upper) {
            return &entry;
        }
    }
    return nullptr;
}

const AdPlacement* Content::FindPlacement(std::string_view name) const {
    for (const AdPlacement& placement : adPlacements) {
        if (placement.name == name) {
            return &placement;
        }
    }
    return nullptr;
}

// A novel without an assets folder has no label, so nullptr is an ordinary answer here.
const AssetLabel* Content::FindAssetLabel(std::string_view name) const {
    for (const AssetLabel& label : assetLabels) {
        if (label.name == name) {
            return &label;
        }
    }
    return nullptr;
}

Content LoadContent(const std::filesystem::path& folder) {
    std::error_code error;
    Content content;
    // The error_code form reports a missing folder through `error` instead of throwing, so the
    // message below can name the path as it was given. The root kept is absolute, with links
    // resolved.
    content.root = std::filesystem::canonical(folder, error);
    if (error || !std::filesystem::is_directory(content.root)) {
        throw ContentError("The content folder '" + folder.string() + "' does not exist");
    }
    const Reader reader(content.root);
    LoadSettings(reader, content);
    LoadCatalog(reader, content);
    std::vector<std::string> novelKeys;
    for (const NovelContent& novel : content.novels) {
        novelKeys.push_back(novel.key);
    }
    // Has to follow LoadCatalog: a folder under assets/ is accepted only if it is common or the
    // key of a loaded novel.
    content.assetLabels = LoadAssetLabels(content.root, novelKeys);
    LoadTexts(reader, content, content.root);
    LoadFooter(reader, content);
    LoadDailyRewards(reader, content);
    LoadPromo(reader, content);
    LoadPromotions(reader, content);
    LoadAds(reader, content);
    return content;
}

}  // namespace folio::GameServer

// Catalog and chapter requests: "novels", "chapter" (which takes the chapter's key) and
// "buy_variant" (which takes the gems of a paid choice).

#include <limits>

#include "gameserver/chapter_assets.h"
#include "gameserver/progress.h"
#include "gameserver/request_error.h"
#include "gameserver/request_params.h"
#include "gameserver/wallet.h"

namespace folio::GameServer {

namespace {

// Bounds for integers that must fit 32 bits. BuyVariant applies them to the page, so negative
// pages pass as well.
constexpr int64_t INT32_LOW = std::numeric_limits<int32_t>::min();
constexpr int64_t INT32_HIGH = std::numeric_limits<int32_t>::max();

// Answers with a record for each novel in content order, plus the key of the one the user read
// last.
void Novels(RequestContext& context) {
    Json novels = Json::array();
    for (const NovelContent& novel : context.content().novels) {
        novels.push_back(NovelRecord(context, novel));
    }
    // Rows whose last_read is 0 do not count as read. When two novels share the same time, the one
    // with the higher rowid wins.
    Statement last = context.db().Prepare(
        "SELECT novel FROM novel_progress WHERE uid = ? AND last_read > 0 ORDER BY last_read "
        "DESC, rowid DESC LIMIT 1");
    last.Bind(1, context.User().uid);
    // Stays empty when nothing was read yet. It also stays empty when the novel read last is gone
    // from the content: the query returns one row, so the next most recent is not tried.
    std::string startNovel;
    // A novel removed from the content may still have progress; it is not offered.
    if (last.Step() && context.content().FindNovel(last.Text(0))) {
        startNovel = last.Text(0);
    }
    context.answer.Set(Json{{"novels", std::move(novels)}, {"start_novel", startNovel}});
}

// Opens the user's current chapter, which the stored progress decides and not the request. The
// code below each Refuse relies on that call not returning.
void Chapter(RequestContext& context) {
    const NovelContent& novel = RequireNovel(context);
    const int64_t uid = context.User().uid;
    NovelProgress progress = LoadNovelProgress(context, uid, novel.key);
    if (progress.isComplete) {
        Refuse("You have finished this novel. Reset it to read it again.");
    }
    const ChapterContent& chapter = CurrentChapter(novel, progress);
    ChapterProgress chapterProgress = LoadChapterProgress(context, uid, novel.key, chapter.number);
    // A key is due on the first opening only. For a chapter that needs one, the first request
    // finds opened false and takes it; a repeated request finds opened true and takes nothing.
    const bool keyTaken = chapter.keyRequired && !chapterProgress.opened;
    if (keyTaken) {
        TakeKey(context, uid);
    }
    // For a chapter that needs no key this leaves the flag as it was.
    chapterProgress.opened = chapterProgress.opened || chapter.keyRequired;
    StoreChapterProgress(context, uid, novel.key, chapter.number, chapterProgress);
    // Read before the flag is set below, since it decides whether the novel's record has changed
    // for the reader.
    const bool wasStarted = progress.isStarted;
    progress.isStarted = true;
    progress.lastRead = context.now;
    StoreNovelProgress(context, uid, novel.key, progress);
    if (keyTaken) {
        PushUserInfo(context);
    }
    // Opening a chapter again changes neither the key count nor the started flag, so neither
    // record is pushed then.
    if (keyTaken || !wasStarted) {
        PushNovelInfo(context, novel);
    }
    // These are the keys bought anywhere in the novel, not just in this chapter.
    Json boughtKeys = Json::array();
    for (const std::string& key : BoughtPriceKeys(context, uid, novel.key)) {
        boughtKeys.push_back(key);
    }
    // Stored variables that do not parse as an object become {} instead of failing the request.
    Json parameters = ParseBoundedObject(chapterProgress.vars).value_or(Json::object());
    // The reward is paid once per chapter: a chapter read again after a reset promises nothing.
    Statement paid =
        context.db().Prepare("SELECT 1 FROM completions WHERE uid = ? AND novel = ? AND chapter = ?");
    paid.Bind(1, uid).Bind(2, novel.key).Bind(3, int64_t{chapter.number});
    // A chapter worth 10 shows 10 until a completions row exists for this user, novel and chapter,
    // and 0 from then on.
    const int32_t completeReward = paid.Step() ? 0 : chapter.completeReward;
    context.answer.Set(Json{
        {"file", context.Url(chapter.table)},
        {"path", ChapterAssetPath(novel.key, chapter.number)},
        {"aliases", chapter.aliases},
        {"saved_vars", std::move(boughtKeys)},
        {"prices", chapter.prices},
        {"complete_reward", completeReward},
        {"page", chapterProgress.page},
        {"parameters", std::move(parameters)},
        {"read_time", chapterProgress.readTime},
        {"save_version", std::to_string(progress.saveVersion)},
    });
}

// Sells one paid choice of the current chapter. Sending the same request again is harmless: the
// purchase row is looked up before any gems are spent.
void BuyVariant(RequestContext& context) {
    const NovelContent& novel = RequireNovel(context);
    const std::string& priceKey = context.params.Text("variant", 64);
    const int64_t page = context.params.Int("page", INT32_LOW, INT32_HIGH);
    const std::string& type = context.params.Text("type", 32);
    // Only the first letter is tested, in either case; the whole text is stored as it was sent.
    if (type.empty() || (type[0] != 'V' && type[0] != 'v')) {
        Refuse("The parameter 'type' must be a variant type");
    }
    const int64_t uid = context.User().uid;
    const NovelProgress progress = LoadNovelProgress(context, uid, novel.key);
    if (!progress.isStarted) {
        Refuse("Open the chapter before choosing in it");
    }
    // The price comes from the content of the chapter the user is in. The request names a choice
    // but has no say in what it costs.
    const Json* price = FindMember(CurrentChapter(novel, progress).prices, priceKey);
    if (!price) {
        Refuse("This choice is not for sale in the current chapter");
    }
    // Neither page nor chapter is part of the lookup, so a price key used twice in a novel is paid
    // for once.
    Statement bought = context.db().Prepare(
        "SELECT 1 FROM bought_variants WHERE uid = ? AND novel = ? AND price_key = ?");
    bought.Bind(1, uid).Bind(2, novel.key).Bind(3, priceKey);
    // Bought already (or a resend whose answer was lost): it stays bought and costs nothing.
    if (!bought.Step()) {
        // The gems are spent and the purchase recorded from the same price value, so the row shows
        // what was paid.
        SpendGems(context, uid, price->get<int64_t>());
        Statement insert = context.db().Prepare(
            "INSERT INTO bought_variants (uid, novel, price_key, page, type, price, at) VALUES "
            "(?, ?, ?, ?, ?, ?, ?)");
        insert.Bind(1, uid)
            .Bind(2, novel.key)
            .Bind(3, priceKey)
            .Bind(4, page)
            .Bind(5, type)
            .Bind(6, price->get<int64_t>())
            .Bind(7, context.now);
        insert.Run();
    }
    // Sent for a repeated purchase too, so a reader who missed the first answer still learns the
    // current balance.
    PushUserInfo(context);
    context.answer.Set(Json{{"variant", priceKey}});
}

}  // namespace

// The handlers are local to this file, so the router reaches them only through these entries. The
// names are the ones requests use.
void AddNovelHandlers(Router& router) {
    router.Add("novels", true, Novels);
    router.Add("chapter", true, Chapter);
    router.Add("buy_variant", true, BuyVariant);
}

}  // namespace folio::GameServer

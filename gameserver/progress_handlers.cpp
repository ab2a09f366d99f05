// Progress requests: "save", "complete" and "reset". Saves and completions carry the save
// version the device holds; one made from an out-of-date copy is refused in the record
// ("success": false), which the reader answers by going back to the menu.

#include <limits>

#include "gameserver/crypto.h"
#include "gameserver/progress.h"
#include "gameserver/request_error.h"
#include "gameserver/wallet.h"

namespace folio::GameServer {

namespace {

// The saved story variables travel in the URL; past this the save is refused.
constexpr size_t MAX_SAVED_VARIABLES_BYTES = 4096;
// Ten years of 365 days, 315,360,000 seconds: the upper limit for both the reading time and the
// loading time a request reports.
constexpr int64_t MAX_SECONDS = 10LL * 365 * 86400;

// What saves and completions have in common. The version is the one the device held when it sent
// the request, not the one the server has stored.
struct ProgressWrite {
    const NovelContent* novel = nullptr;
    int64_t version = 0;
    int64_t readTime = 0;
    std::string data;  // compact JSON of the variables object
    std::string digest;
};

// Reads and checks the shared parameters and sums them up in a digest. The kind goes into the
// digest so that a save and a completion with equal contents are not taken for each other. The
// page may be absent because only a save requires it. The version stays out of the digest, as
// IsResend compares it separately.
ProgressWrite ReadWrite(RequestContext& context, std::string_view kind) {
    ProgressWrite write;
    write.novel = &RequireNovel(context);
    write.readTime = context.params.Int("time", 0, MAX_SECONDS);
    write.data = context.params
                     .Object("data", MAX_SAVED_VARIABLES_BYTES,
                             "The story is too large to save: its variables take more than " +
                                 std::to_string(MAX_SAVED_VARIABLES_BYTES) + " bytes")
                     .dump();
    write.version = context.params.Int("save_version", 0, std::numeric_limits<int64_t>::max());
    write.digest = Sha256Hex(std::string(kind) + "\n" + context.params.Text("novel", 64) + "\n" +
                             context.params.Text("time", 24) + "\n" +
                             context.params.OptionalText("page", 24).value_or("") + "\n" +
                             write.data);
    return write;
}

// Both parts must match: the same version with other contents is a different write, made from an
// old copy. Fresh or reset progress has -1 as its last version, which no request can equal because
// ReadWrite accepts versions from 0 up.
bool IsResend(const NovelProgress& progress, const ProgressWrite& write) {
    return write.version == progress.lastWriteFrom && write.digest == progress.lastWriteHash;
}

// Changes only the struct; the caller stores it. A first save made from version 1 leaves
// lastWriteFrom at 1 and saveVersion at 2. Sent again, it still says 1 and is recognised by
// IsResend, while a new save must say 2.
void Accept(NovelProgress& progress, const ProgressWrite& write, int64_t now) {
    progress.lastWriteFrom = write.version;
    progress.lastWriteHash = write.digest;
    ++progress.saveVersion;
    progress.lastRead = now;
}

// Stores the page and variables of the chapter the server holds as current; the request names no
// chapter, and the version check is what ties the two together.
void Save(RequestContext& context) {
    const int64_t page = context.params.Int("page", std::numeric_limits<int32_t>::min(),
                                            std::numeric_limits<int32_t>::max());
    const int64_t loadTime = context.params.Int("load_time", 0, MAX_SECONDS);
    const ProgressWrite write = ReadWrite(context, "save");
    const int64_t uid = context.User().uid;
    NovelProgress progress = LoadNovelProgress(context, uid, write.novel->key);
    if (!progress.isStarted || progress.isComplete) {
        Refuse("Open the chapter before saving it");
    }
    // Must come before the version check: a repeated request carries the version from before its
    // own acceptance and would be refused there.
    if (IsResend(progress, write)) {
        context.answer.Set(Json{{"success", true}, {"version", progress.saveVersion}});
        return;
    }
    if (write.version != progress.saveVersion) {
        context.answer.Set(Json{{"success", false}});
        return;
    }
    const int32_t chapter = CurrentChapter(*write.novel, progress).number;
    // Loaded before it is changed so that the opened flag, which a save does not carry, survives
    // the store of the whole row.
    ChapterProgress chapterProgress = LoadChapterProgress(context, uid, write.novel->key, chapter);
    chapterProgress.page = static_cast<int32_t>(page);
    chapterProgress.vars = write.data;
    chapterProgress.readTime = write.readTime;
    chapterProgress.loadTime = loadTime;
    StoreChapterProgress(context, uid, write.novel->key, chapter, chapterProgress);
    Accept(progress, write, context.now);
    StoreNovelProgress(context, uid, write.novel->key, progress);
    context.answer.Set(Json{{"success", true}, {"version", progress.saveVersion}});
}

// What "complete" offers next: the same novel at its next chapter, the novel the author
// names after a finished one, or nothing.
Json NextNovel(RequestContext& context, const NovelContent& novel, const NovelProgress& progress) {
    // Expects the progress as it stands after the completion, when the chapter has already moved
    // on.
    if (!progress.isComplete) {
        return NovelRecord(context, novel);
    }
    if (novel.nextNovel) {
        // The key must name a novel in the loaded content, since the result is dereferenced
        // directly.
        return NovelRecord(context, *context.content().FindNovel(*novel.nextNovel));
    }
    return nullptr;
}

// Closes the current chapter, pays its reward, then moves to the next chapter or marks the novel
// complete. The device gets the same answer again if it repeats the request, but nothing is stored
// or paid twice.
void Complete(RequestContext& context) {
    const ProgressWrite write = ReadWrite(context, "complete");
    const NovelContent& novel = *write.novel;
    const int64_t uid = context.User().uid;
    NovelProgress progress = LoadNovelProgress(context, uid, novel.key);
    if (!progress.isStarted) {
        Refuse("Open the chapter before finishing it");
    }
    // Checked before isComplete, because finishing the last chapter sets that flag and its
    // repeated request must still succeed.
    if (IsResend(progress, write)) {
        context.answer.Set(Json{{"success", true}, {"next_novel", NextNovel(context, novel, progress)}});
        return;
    }
    if (write.version != progress.saveVersion || progress.isComplete) {
        context.answer.Set(Json{{"success", false}, {"next_novel", nullptr}});
        return;
    }
    const ChapterContent& chapter = CurrentChapter(novel, progress);
    ChapterProgress finished = LoadChapterProgress(context, uid, novel.key, chapter.number);
    finished.vars = write.data;
    finished.readTime = write.readTime;
    StoreChapterProgress(context, uid, novel.key, chapter.number, finished);

    // The reward is paid once per chapter, however often it is read again after a reset.
    Statement reward = context.db().Prepare(
        "INSERT INTO completions (uid, novel, chapter, at) VALUES (?, ?, ?, ?) ON CONFLICT DO "
        "NOTHING");
    reward.Bind(1, uid).Bind(2, novel.key).Bind(3, int64_t{chapter.number}).Bind(4, context.now);
    reward.Run();
    // Changes is 0 when the completion row already existed, so it has to be read before another
    // statement runs.
    if (context.db().Changes() > 0 && chapter.completeReward > 0) {
        GrantItems(context, uid, {{"gems", chapter.completeReward}});
    }

    progress.carriedVars = write.data;
    // Chapter numbers serve as positions from 1. In a novel of 3 chapters, finishing 2 moves to 3;
    // finishing 3 leaves the chapter at 3 and marks the novel complete.
    if (chapter.number < static_cast<int32_t>(novel.chapters.size())) {
        progress.chapter = chapter.number + 1;
        // Loaded for its opened flag alone, so a key paid earlier stays paid. The variables are
        // set explicitly because the new carriedVars are not in the database yet.
        ChapterProgress next = LoadChapterProgress(context, uid, novel.key, progress.chapter);
        next.page = 0;
        next.vars = write.data;
        next.readTime = 0;
        next.loadTime = 0;
        StoreChapterProgress(context, uid, novel.key, progress.chapter, next);
    } else {
        progress.isComplete = true;
        progress.isReaded = true;
    }
    Accept(progress, write, context.now);
    // Has to precede the push and NextNovel, which build their records from the stored row.
    StoreNovelProgress(context, uid, novel.key, progress);
    PushUserInfo(context);
    PushNovelInfo(context, novel);
    context.answer.Set(Json{{"success", true}, {"next_novel", NextNovel(context, novel, progress)}});
}

// Both actions raise the save version, so a save from a device that still holds the old one is
// answered with "success": false. An unknown action is refused before anything is written.
void Reset(RequestContext& context) {
    const NovelContent& novel = RequireNovel(context);
    const std::string& action = context.params.Text("action", 16);
    const int64_t uid = context.User().uid;
    NovelProgress progress = LoadNovelProgress(context, uid, novel.key);
    if (action == "full") {
        // Keys paid for chapters and choices bought stay paid.
        Statement clear = context.db().Prepare(
            "UPDATE chapter_progress SET page = 0, vars = '{}', read_time = 0, load_time = 0 "
            "WHERE uid = ? AND novel = ?");
        clear.Bind(1, uid).Bind(2, novel.key);
        clear.Run();
        progress.chapter = 1;
        progress.isStarted = false;
        // isReaded is left as it was, so a novel once finished still counts as read after a full
        // reset.
        progress.isComplete = false;
        progress.carriedVars = "{}";
    } else if (action == "chapter") {
        const int32_t chapter = CurrentChapter(novel, progress).number;
        ChapterProgress current = LoadChapterProgress(context, uid, novel.key, chapter);
        current.page = 0;
        current.vars = progress.carriedVars;
        current.readTime = 0;
        current.loadTime = 0;
        StoreChapterProgress(context, uid, novel.key, chapter, current);
        progress.isComplete = false;
    } else {
        Refuse("The parameter 'action' must be \"full\" or \"chapter\"");
    }
    // Copies of the progress held elsewhere are out of date from now on.
    ++progress.saveVersion;
    // Forgets the last accepted write, so repeating it after the reset is not answered as a
    // success.
    progress.lastWriteFrom = -1;
    progress.lastWriteHash.clear();
    StoreNovelProgress(context, uid, novel.key, progress);
    PushNovelInfo(context, novel);
    context.answer.Set(Json::object());
}

}  // namespace

void AddProgressHandlers(Router& router) {
    router.Add("save", true, Save);
    router.Add("complete", true, Complete);
    router.Add("reset", true, Reset);
}

}  // namespace folio::GameServer

/*
 * Moves reading progress between the database and plain structs, and builds from it the novel
 * record sent to the reader. A missing row is no error: loading gives defaults, so a user has
 * progress in a novel before anything is written. Storing writes a whole row, so callers load,
 * change some fields and store again. A chapter without a row takes its variables from the novel's
 * progress. The record reads the database afresh, so changes must be stored before it is built.
 */
#include "gameserver/progress.h"

#include <algorithm>

#include "gameserver/request_error.h"

namespace folio::GameServer {

// Without a row the struct's defaults come back: chapter 1, save version 1, variables "{}" and a
// last write version of -1. Result columns count from 0 in the order of the SELECT, while bound
// parameters count from 1.
NovelProgress LoadNovelProgress(RequestContext& context, int64_t uid, const std::string& novel) {
    Statement query = context.db().Prepare(
        "SELECT chapter, is_started, is_complete, is_readed, save_version, carried_vars, "
        "last_read, last_write_from, last_write_hash FROM novel_progress WHERE uid = ? AND "
        "novel = ?");
    query.Bind(1, uid).Bind(2, novel);
    NovelProgress progress;
    if (query.Step()) {
        progress.chapter = static_cast<int32_t>(query.Int(0));
        progress.isStarted = query.Int(1) != 0;
        progress.isComplete = query.Int(2) != 0;
        progress.isReaded = query.Int(3) != 0;
        progress.saveVersion = query.Int(4);
        progress.carriedVars = query.Text(5);
        progress.lastRead = query.Int(6);
        progress.lastWriteFrom = query.Int(7);
        progress.lastWriteHash = query.Text(8);
    }
    return progress;
}

// Inserts the row or, on conflict, overwrites its other columns, so a field left at its default
// replaces the stored value. A new column needs a place in the column list, a placeholder, an
// entry in the update part and a bind.
void StoreNovelProgress(RequestContext& context, int64_t uid, const std::string& novel,
                        const NovelProgress& progress) {
    Statement upsert = context.db().Prepare(
        "INSERT INTO novel_progress (uid, novel, chapter, is_started, is_complete, is_readed, "
        "save_version, carried_vars, last_read, last_write_from, last_write_hash) VALUES (?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (uid, novel) DO UPDATE SET chapter = "
        "excluded.chapter, is_started = excluded.is_started, is_complete = excluded.is_complete, "
        "is_readed = excluded.is_readed, save_version = excluded.save_version, carried_vars = "
        "excluded.carried_vars, last_read = excluded.last_read, last_write_from = "
        "excluded.last_write_from, last_write_hash = excluded.last_write_hash");
    upsert.Bind(1, uid)
        .Bind(2, novel)
        .Bind(3, int64_t{progress.chapter})
        .Bind(4, int64_t{progress.isStarted})
        .Bind(5, int64_t{progress.isComplete})
        .Bind(6, int64_t{progress.isReaded})
        .Bind(7, progress.saveVersion)
        .Bind(8, progress.carriedVars)
        .Bind(9, progress.lastRead)
        .Bind(10, progress.lastWriteFrom)
        .Bind(11, progress.lastWriteHash);
    upsert.Run();
}

ChapterProgress LoadChapterProgress(RequestContext& context, int64_t uid,
                                    const std::string& novel, int32_t chapter) {
    Statement query = context.db().Prepare(
        "SELECT page, vars, read_time, load_time, opened FROM chapter_progress WHERE uid = ? AND "
        "novel = ? AND chapter = ?");
    query.Bind(1, uid).Bind(2, novel).Bind(3, int64_t{chapter});
    ChapterProgress progress;
    if (query.Step()) {
        progress.page = static_cast<int32_t>(query.Int(0));
        progress.vars = query.Text(1);
        progress.readTime = query.Int(2);
        progress.loadTime = query.Int(3);
        progress.opened = query.Int(4) != 0;
    } else {
        // With no row for the novel either, this gives the default "{}". Nothing is written here;
        // the chapter gets its row when a caller stores the result.
        progress.vars = LoadNovelProgress(context, uid, novel).carriedVars;
    }
    return progress;
}

void StoreChapterProgress(RequestContext& context, int64_t uid, const std::string& novel,
                          int32_t chapter, const ChapterProgress& progress) {
    Statement upsert = context.db().Prepare(
        "INSERT INTO chapter_progress (uid, novel, chapter, page, vars, read_time, load_time, "
        "opened) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (uid, novel, chapter) DO UPDATE SET "
        "page = excluded.page, vars = excluded.vars, read_time = excluded.read_time, load_time = "
        "excluded.load_time, opened = excluded.opened");
    upsert.Bind(1, uid)
        .Bind(2, novel)
        .Bind(3, int64_t{chapter})
        .Bind(4, int64_t{progress.page})
        .Bind(5, progress.vars)
        .Bind(6, progress.readTime)
        .Bind(7, progress.loadTime)
        .Bind(8, int64_t{progress.opened});
    upsert.Run();
}

// Relies on Refuse not returning, because the pointer is dereferenced right after it.
const NovelContent& RequireNovel(RequestContext& context) {
    const std::string& key = context.params.Text("novel", 64);
    const NovelContent* novel = context.content().FindNovel(key);
    if (!novel) {
        Refuse("There is no novel '" + key + "'");
    }
    return *novel;
}

// Chapters count from 1, the vector from 0. A stored number outside the novel is pulled to its
// nearest end: with 3 chapters, a stored 5 gives index 2 and a stored 0 gives index 0. The novel
// must have at least one chapter.
const ChapterContent& CurrentChapter(const NovelContent& novel, const NovelProgress& progress) {
    const size_t index = static_cast<size_t>(
        std::clamp<int32_t>(progress.chapter, 1, static_cast<int32_t>(novel.chapters.size())) - 1);
    return novel.chapters[index];
}

Json NovelRecord(RequestContext& context, const NovelContent& novel) {
    const int64_t uid = context.User().uid;
    const NovelProgress progress = LoadNovelProgress(context, uid, novel.key);
    const ChapterContent& chapter = CurrentChapter(novel, progress);
    // The chapter's row is read only if the chapter wants a key and the novel is not complete, so
    // a finished novel asks for no key and costs no second query.
    const bool keyRequired =
        chapter.keyRequired && !progress.isComplete &&
        !LoadChapterProgress(context, uid, novel.key, chapter.number).opened;
    return Json{{"novel_id", novel.id},
                {"key", novel.key},
                {"name", novel.name},
                {"cover_img", context.Url(novel.cover)},
                {"head_img", context.Url(novel.header)},
                {"load_img", context.Url(novel.loading)},
                {"group", novel.group},
                {"chapter", chapter.number},
                {"is_started", progress.isStarted},
                {"is_complete", progress.isComplete},
                {"is_readed", progress.isReaded},
                {"key_required", keyRequired},
                {"chapters", novel.chapters.size()},
                {"chapter_info", chapter.info}};
}

void PushNovelInfo(RequestContext& context, const NovelContent& novel) {
    context.answer.Push("novel_info", NovelRecord(context, novel));
}

std::vector<std::string> BoughtPriceKeys(RequestContext& context, int64_t uid,
                                         const std::string& novel) {
    // The rowid settles the order of purchases that carry the same time.
    Statement query = context.db().Prepare(
        "SELECT price_key FROM bought_variants WHERE uid = ? AND novel = ? ORDER BY at, rowid");
    query.Bind(1, uid).Bind(2, novel);
    std::vector<std::string> keys;
    while (query.Step()) {
        keys.push_back(query.Text(0));
    }
    return keys;
}

}  // namespace folio::GameServer

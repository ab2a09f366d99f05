// Test saves for testers: a named copy of a novel's progress (with the device's page record)
// that can be listed, restored and removed.

#include "gameserver/accounts.h"
#include "gameserver/progress.h"
#include "gameserver/request_error.h"

namespace folio::GameServer {

namespace {

// Goes into each save object sent to the client; it is not stored with the save.
constexpr int32_t SEASON = 1;
constexpr size_t MAX_PATHS_BYTES = 16384;

// Each handler here calls this before anything else, so a user who is not a tester is refused
// before saves or progress are touched.
void RequireTester(RequestContext& context) {
    if (!IsTester(context.state, context.User().uid)) {
        Refuse("Test saves are for testers only");
    }
}

// The name identifies a save within one user and novel, so an empty one is refused before any
// query runs.
const std::string& SaveName(RequestContext& context) {
    const std::string& name = context.params.Text("key", 128);
    if (name.empty()) {
        Refuse("A test save needs a name");
    }
    return name;
}

Json SaveObject(const std::string& name, int64_t chapter, int64_t page) {
    return Json{{"key", name}, {"season", SEASON}, {"chapter", chapter}, {"page", page}};
}

// Packs the novel's progress and its chapter rows into one JSON value. A chapter becomes a bare
// array whose positions follow the SELECT list: chapter, page, vars, read_time, load_time, opened.
// Load reads them back by index, so a change of order must be made in both places, and saves
// already stored keep the old order.
Json Snapshot(RequestContext& context, const NovelContent& novel, const NovelProgress& progress) {
    Json chapters = Json::array();
    Statement rows = context.db().Prepare(
        "SELECT chapter, page, vars, read_time, load_time, opened FROM chapter_progress WHERE "
        "uid = ? AND novel = ? ORDER BY chapter");
    rows.Bind(1, context.User().uid).Bind(2, novel.key);
    while (rows.Step()) {
        chapters.push_back(Json::array({rows.Int(0), rows.Int(1), rows.Text(2), rows.Int(3),
                                        rows.Int(4), rows.Int(5)}));
    }
    return Json{{"chapter", progress.chapter},     {"is_started", progress.isStarted},
                {"is_complete", progress.isComplete}, {"is_readed", progress.isReaded},
                {"carried_vars", progress.carriedVars}, {"chapters", std::move(chapters)}};
}

// Answers with the saves from oldest to newest; rowid gives saves created at the same time a fixed
// order.
void List(RequestContext& context) {
    RequireTester(context);
    const NovelContent& novel = RequireNovel(context);
    Statement query = context.db().Prepare(
        "SELECT name, chapter, page FROM tester_saves WHERE uid = ? AND novel = ? ORDER BY "
        "created, rowid");
    query.Bind(1, context.User().uid).Bind(2, novel.key);
    Json saves = Json::array();
    while (query.Step()) {
        saves.push_back(SaveObject(query.Text(0), query.Int(1), query.Int(2)));
    }
    context.answer.Set(std::move(saves));
}

// Stores a full snapshot next to a chapter and page that serve only the listing. Those two come
// from CurrentChapter and that chapter's own record, while the snapshot keeps progress.chapter as
// it stands.
void Create(RequestContext& context) {
    RequireTester(context);
    const NovelContent& novel = RequireNovel(context);
    const std::string& name = SaveName(context);
    const Json paths = context.params.Object("paths", MAX_PATHS_BYTES);
    const int64_t uid = context.User().uid;
    const NovelProgress progress = LoadNovelProgress(context, uid, novel.key);
    const int32_t chapter = CurrentChapter(novel, progress).number;
    const int32_t page = LoadChapterProgress(context, uid, novel.key, chapter).page;
    Statement insert = context.db().Prepare(
        "INSERT INTO tester_saves (uid, novel, name, chapter, page, snapshot, paths, created) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING");
    insert.Bind(1, uid)
        .Bind(2, novel.key)
        .Bind(3, name)
        .Bind(4, int64_t{chapter})
        .Bind(5, int64_t{page})
        .Bind(6, Snapshot(context, novel, progress).dump())
        .Bind(7, paths.dump())
        .Bind(8, context.now);
    insert.Run();
    // A name already taken for this user and novel makes the insert do nothing rather than fail,
    // so zero changed rows is the only sign of it. Read the count before running another write on
    // this connection.
    if (context.db().Changes() == 0) {
        Refuse("A test save named '" + name + "' already exists");
    }
    context.answer.Set(SaveObject(name, chapter, page));
}

// Replaces the user's progress in the novel with the snapshot: first the novel's record, then its
// chapter rows. The save itself stays and can be loaded again.
void Load(RequestContext& context) {
    RequireTester(context);
    const NovelContent& novel = RequireNovel(context);
    const std::string& name = SaveName(context);
    const int64_t uid = context.User().uid;
    Statement query = context.db().Prepare(
        "SELECT snapshot, paths FROM tester_saves WHERE uid = ? AND novel = ? AND name = ?");
    query.Bind(1, uid).Bind(2, novel.key).Bind(3, name);
    if (!query.Step()) {
        Refuse("There is no test save named '" + name + "'");
    }
    const Json snapshot = Json::parse(query.Text(0));
    const Json paths = Json::parse(query.Text(1));

    // Starts from the current progress, so whatever the snapshot does not hold keeps its present
    // value.
    NovelProgress progress = LoadNovelProgress(context, uid, novel.key);
    progress.chapter = snapshot["chapter"].get<int32_t>();
    progress.isStarted = snapshot["is_started"].get<bool>();
    progress.isComplete = snapshot["is_complete"].get<bool>();
    progress.isReaded = snapshot["is_readed"].get<bool>();
    progress.carriedVars = snapshot["carried_vars"].get<std::string>();
    // The version counts on from the live progress instead of returning to an older number: at 7
    // now, it becomes 8 however old the save is. The note of the last write belonged to the
    // replaced progress, so it is reset too.
    ++progress.saveVersion;
    progress.lastWriteFrom = -1;
    progress.lastWriteHash.clear();
    StoreNovelProgress(context, uid, novel.key, progress);
    // Chapters first reached after the save was made have no row in the snapshot, and the loop
    // below would leave them in place. Deleting all rows first makes the result match the save.
    Statement clear =
        context.db().Prepare("DELETE FROM chapter_progress WHERE uid = ? AND novel = ?");
    clear.Bind(1, uid).Bind(2, novel.key);
    clear.Run();
    for (const Json& row : snapshot["chapters"]) {
        StoreChapterProgress(context, uid, novel.key, row[0].get<int32_t>(),
                             ChapterProgress{row[1].get<int32_t>(), row[2].get<std::string>(),
                                             row[3].get<int64_t>(), row[4].get<int64_t>(),
                                             row[5].get<int64_t>() != 0});
    }
    PushNovelInfo(context, novel);
    // The answer is the page record the device sent when the save was created, returned as it was
    // stored.
    context.answer.Set(paths);
}

// Removing a name that does not exist is no error: the delete matches nothing and the answer is
// the same empty object.
void Remove(RequestContext& context) {
    RequireTester(context);
    const NovelContent& novel = RequireNovel(context);
    Statement remove = context.db().Prepare(
        "DELETE FROM tester_saves WHERE uid = ? AND novel = ? AND name = ?");
    remove.Bind(1, context.User().uid).Bind(2, novel.key).Bind(3, SaveName(context));
    remove.Run();
    context.answer.Set(Json::object());
}

}  // namespace

// The handlers all use context.User(), so they are registered with true, like the account requests
// that need a signed-in user.
void AddTesterHandlers(Router& router) {
    router.Add("tests_saves", true, List);
    router.Add("tests_create_save", true, Create);
    router.Add("tests_load_save", true, Load);
    router.Add("tests_remove_save", true, Remove);
}

}  // namespace folio::GameServer

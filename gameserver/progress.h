#pragma once
// Reading progress: per user and novel (current chapter, flags, save version, the variables
// carried into the next chapter) and per chapter (page, variables, times, whether its key was
// paid). The novel record the catalog and the pushes carry is built from it.

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "gameserver/content.h"
#include "gameserver/request_context.h"

namespace folio::GameServer {

struct NovelProgress {
    int32_t chapter = 1;
    bool isStarted = false;
    bool isComplete = false;
    bool isReaded = false;
    int64_t saveVersion = 1;
    std::string carriedVars = "{}";
    int64_t lastRead = 0;
    // The version the last accepted save or completion was made from, and a digest of it:
    // the same request sent again (its answer was lost) is answered again, not refused.
    int64_t lastWriteFrom = -1;
    std::string lastWriteHash;
};

struct ChapterProgress {
    int32_t page = 0;
    std::string vars = "{}";
    int64_t readTime = 0;
    int64_t loadTime = 0;
    bool opened = false;
};

NovelProgress LoadNovelProgress(RequestContext& context, int64_t uid, const std::string& novel);
void StoreNovelProgress(RequestContext& context, int64_t uid, const std::string& novel,
                        const NovelProgress& progress);
// A chapter never opened starts with the variables the novel carries.
ChapterProgress LoadChapterProgress(RequestContext& context, int64_t uid,
                                    const std::string& novel, int32_t chapter);
void StoreChapterProgress(RequestContext& context, int64_t uid, const std::string& novel,
                          int32_t chapter, const ChapterProgress& progress);

// The novel named by the "novel" parameter; refuses an unknown key.
const NovelContent& RequireNovel(RequestContext& context);
const ChapterContent& CurrentChapter(const NovelContent& novel, const NovelProgress& progress);

Json NovelRecord(RequestContext& context, const NovelContent& novel);
void PushNovelInfo(RequestContext& context, const NovelContent& novel);

// Price keys the user bought in this novel, in purchase order.
std::vector<std::string> BoughtPriceKeys(RequestContext& context, int64_t uid,
                                         const std::string& novel);

}  // namespace folio::GameServer

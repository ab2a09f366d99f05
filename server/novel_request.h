/*
 * Declares the records read from novel and chapter answers, the calls that ask for them, and the
 * converters that turn a JSON record into each struct. The list and chapter requests take
 * callbacks typed by RequestBase, which get a success flag and the converted value, while buying a
 * variant reports the flag alone. The converters are static and need no sender, so they also work
 * on a record found inside another answer: NovelSavesRequest uses ConvertNovelNode for the novel
 * offered after a completed one.
 */
#pragma once
// The catalog of novels and opening a chapter: "novels", "chapter", "buy_variant", and the
// "novel_info" record the server pushes whenever a novel changes.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/message_support.h"

namespace folio::Server {

struct NovelInfo {
    int32_t id = 0;
    std::optional<std::string> key;
    std::optional<std::string> name;
    std::optional<std::string> coverImage;
    std::optional<std::string> headerImage;
    std::optional<std::string> loadingImage;
    std::optional<std::string> group;
    int32_t chapter = 0;
    bool isStarted = false;
    // Complete only when the server says so and the player is at (or past) the last chapter.
    bool isNovelComplete = false;
    bool isReaded = false;
    bool keyRequired = false;
    int32_t chaptersCount = 0;
    std::optional<std::string> chapterInfo;

    // Spelled out because the constructor below would suppress it; NovelSavesRequest needs an
    // empty NovelInfo for an offer that names no novel.
    NovelInfo() = default;
    // The arguments follow the order of the fields. Neighbours of one type, such as the image
    // names or the flags, can be swapped without a compile error.
    NovelInfo(int32_t id, std::optional<std::string> key, std::optional<std::string> name,
              std::optional<std::string> coverImage, std::optional<std::string> headerImage,
              std::optional<std::string> loadingImage, std::optional<std::string> group,
              int32_t chapter, bool isStarted, bool isComplete, bool isReaded, bool keyRequired,
              int32_t chaptersCount, std::optional<std::string> chapterInfo);
};

struct NovelsInfo {
    std::optional<std::string> startNovel;
    std::vector<NovelInfo> novels;
};

struct ChapterInfo {
    std::optional<std::string> file;
    std::optional<std::string> path;
    std::optional<std::string> aliasBuilders;
    std::vector<std::string> savedVariants;
    // The transparent comparator lets a price be looked up by string_view or literal without
    // building a std::string.
    std::map<std::string, int32_t, std::less<>> prices;
    int32_t completeReward = 0;
    int32_t page = 0;
    // None when the record's "parameters" is not an object.
    std::optional<Json> parameters;
    int32_t readTime = 0;
    // As wide as the version NovelSavesRequest::RequestSave takes, so it can be passed on without
    // narrowing.
    int64_t saveVersion = 0;
};

class NovelRequest {
public:
    using NovelsCallback = RequestBase<NovelsInfo>::OnResponseCallback;
    using ChapterCallback = RequestBase<ChapterInfo>::OnResponseCallback;

    static std::shared_ptr<IProgressHandle> RequestNovelsList(IRequestSender& sender,
                                                              NovelsCallback callback);
    static std::shared_ptr<IProgressHandle> RequestNovelChapter(IRequestSender& sender,
                                                                const std::string& key,
                                                                ChapterCallback callback);
    static void RequestBuyVariant(IRequestSender& sender, const std::string& key,
                                  const std::string& variant, int32_t page,
                                  const std::string& varType,
                                  RequestBase<>::OnResponseCallback callback);
    static std::unique_ptr<ListenerConverter<NovelInfo>> ListenNovelInfo(
        IResponseCallbacksContainer& container, ListenerConverter<NovelInfo>::OnResult listener);

    static NovelInfo ConvertNovelNode(const Json& node);
    static NovelsInfo ConvertNovelsNode(const Json& node);
    static ChapterInfo ConvertChapterNode(const Json& node);
};

}  // namespace folio::Server

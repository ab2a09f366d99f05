/*
 * Converts novel and chapter records into plain values and sends the requests that fetch them. The
 * novel list and the pushed "novel_info" record share ConvertNovelNode, so a novel reads the same
 * from either source. Requests build their parameters with RequireUser, so without a signed-in
 * user they throw to the caller before anything is sent, and the callback is not run.
 */
#include "server/novel_request.h"

namespace folio::Server {

// The arguments are positional, with runs of the same type side by side, so two swapped strings or
// flags would still compile. isNovelComplete is not the server's flag alone: it also needs the
// chapter to have reached the count. With the flag set, chapter 4 of 5 is not complete and chapter
// 5 of 5 is.
NovelInfo::NovelInfo(int32_t id_, std::optional<std::string> key_, std::optional<std::string> name_,
                     std::optional<std::string> coverImage_,
                     std::optional<std::string> headerImage_,
                     std::optional<std::string> loadingImage_, std::optional<std::string> group_,
                     int32_t chapter_, bool isStarted_, bool isComplete_, bool isReaded_,
                     bool keyRequired_, int32_t chaptersCount_,
                     std::optional<std::string> chapterInfo_)
    : id(id_),
      key(std::move(key_)),
      name(std::move(name_)),
      coverImage(std::move(coverImage_)),
      headerImage(std::move(headerImage_)),
      loadingImage(std::move(loadingImage_)),
      group(std::move(group_)),
      chapter(chapter_),
      isStarted(isStarted_),
      isNovelComplete(isComplete_ && chapter_ >= chaptersCount_),
      isReaded(isReaded_),
      keyRequired(keyRequired_),
      chaptersCount(chaptersCount_),
      chapterInfo(std::move(chapterInfo_)) {}

// Has no check for a missing record; a caller that may hold a null node has to make it first, as
// ListenNovelInfo does.
NovelInfo NovelRequest::ConvertNovelNode(const Json& node) {
    return NovelInfo(
        ReadInt32(node, "novel_id"), ReadString(node, "key"), ReadString(node, "name"),
        ReadString(node, "cover_img"), ReadString(node, "head_img"), ReadString(node, "load_img"),
        ReadString(node, "group"), ReadInt32(node, "chapter"), ReadBool(node, "is_started"),
        ReadBool(node, "is_complete"), ReadBool(node, "is_readed"), ReadBool(node, "key_required"),
        ReadInt32(node, "chapters"), ReadString(node, "chapter_info"));
}

NovelsInfo NovelRequest::ConvertNovelsNode(const Json& node) {
    // Rejects only a null record; a record whose "novels" member is not an array gives an empty
    // list.
    RequireRecord(node, "novels");
    NovelsInfo info;
    for (const Json& novel : ArrayMember(node, "novels")) {
        info.novels.push_back(ConvertNovelNode(novel));
    }
    info.startNovel = ReadString(node, "start_novel");
    return info;
}

ChapterInfo NovelRequest::ConvertChapterNode(const Json& node) {
    RequireRecord(node, "chapter");
    ChapterInfo info;
    info.file = ReadString(node, "file");
    info.path = ReadString(node, "path");
    info.aliasBuilders = ReadString(node, "aliases");
    info.page = ReadInt32(node, "page");
    info.readTime = ReadInt32(node, "read_time");
    // Parameters that are not an object are ignored, and info.parameters keeps its default value.
    if (const Json* parameters = FindMember(node, "parameters");
        parameters != nullptr && parameters->is_object()) {
        info.parameters = *parameters;
    }
    // The one strict member of the chapter: if it is missing or malformed the whole conversion
    // fails, whereas a missing page or read time becomes 0. It is read with 64 bits, so large
    // versions are not clamped, and both 12 and "12" are accepted.
    info.saveVersion = ReadRequiredInt64(node, "save_version");
    for (const Json& key : ArrayMember(node, "saved_vars")) {
        info.savedVariants.push_back(NodeText(key));
    }
    if (const Json* prices = FindMember(node, "prices"); prices != nullptr && prices->is_object()) {
        for (const auto& [key, value] : prices->items()) {
            // Prices are clamped to 32 bits, and a price that is not a number is stored as 0
            // rather than left out.
            info.prices[key] = NodeInt32(value);
        }
    }
    info.completeReward = ReadInt32(node, "complete_reward");
    return info;
}

std::shared_ptr<IProgressHandle> NovelRequest::RequestNovelsList(IRequestSender& sender,
                                                                 NovelsCallback callback) {
    return SendConverting<NovelsInfo>(sender, "novels", Json{{"user", RequireUser(sender)}},
                                      &ConvertNovelsNode, std::move(callback));
}

std::shared_ptr<IProgressHandle> NovelRequest::RequestNovelChapter(IRequestSender& sender,
                                                                   const std::string& key,
                                                                   ChapterCallback callback) {
    // The novel's key travels as "novel"; the returned handle belongs to this one request.
    return SendConverting<ChapterInfo>(sender, "chapter",
                                       Json{{"user", RequireUser(sender)}, {"novel", key}},
                                       &ConvertChapterNode, std::move(callback));
}

void NovelRequest::RequestBuyVariant(IRequestSender& sender, const std::string& key,
                                     const std::string& variant, int32_t page,
                                     const std::string& varType,
                                     RequestBase<>::OnResponseCallback callback) {
    // The answer is not converted, so the callback learns only that the purchase succeeded.
    SendPlain(sender, "buy_variant",
              Json{{"user", RequireUser(sender)},
                   {"novel", key},
                   {"variant", variant},
                   {"page", page},
                   {"type", varType}},
              std::move(callback));
}

std::unique_ptr<ListenerConverter<NovelInfo>> NovelRequest::ListenNovelInfo(
    IResponseCallbacksContainer& container, ListenerConverter<NovelInfo>::OnResult listener) {
    // Keep the returned object for as long as updates are wanted, and release it before the
    // container goes, since it holds a plain pointer to the container and uses it to unsubscribe.
    return Listen<NovelInfo>(
        container, "novel_info",
        [](const Json& node) { return ConvertNovelNode(RequireRecord(node, "novel_info")); },
        std::move(listener));
}

}  // namespace folio::Server

/*
 * Sends reading progress to the server and turns the answers into plain values. Each request names
 * the signed-in user and the novel; save and complete also carry the story variables as text and
 * the save version the device holds. An accepted save yields a new version, which has to replace
 * the held one before the next save, or the server sees an out-of-date copy.
 */
#include "server/novel_saves_request.h"

#include <string>

namespace folio::Server {
namespace {

// The variables document as one string value, so the whole of it is escaped on the wire.
std::string DataText(const Json& data) {
    // Indent -1 gives the compact form, and non-ASCII text stays as it is. With the replace
    // handler, invalid UTF-8 becomes the replacement character; the default handler would throw
    // and the progress would not be sent.
    return data.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

// A refusal is a value here, not an error, so a callback must check the optional as well as its
// success flag.
std::optional<int64_t> NovelSavesRequest::ConvertSaveNode(const Json& node) {
    RequireRecord(node, "save");
    if (!ReadBool(node, "success")) {
        return std::nullopt;
    }
    return ReadRequiredInt64(node, "version");
}

NovelSavesRequest::CompletedInfo NovelSavesRequest::ConvertCompleteNode(const Json& node) {
    RequireRecord(node, "complete");
    CompletedInfo info;
    if (!ReadBool(node, "success")) {
        return info;
    }
    info.success = true;
    const Json* next = FindMember(node, "next_novel");
    // A record without the key counts as offering a default novel: servers always send the
    // key, with null when there is no next novel.
    if (next == nullptr || !next->is_null()) {
        info.hasNext = true;
        // Null leaves hasNext false and an object is converted. A missing key gives hasNext true
        // with id 0 and no key or name, so hasNext alone does not prove that nextNovel names a
        // novel.
        info.nextNovel = next == nullptr ? NovelInfo() : NovelRequest::ConvertNovelNode(*next);
    }
    return info;
}

void NovelSavesRequest::RequestSave(IRequestSender& sender, const std::string& key, int32_t page,
                                    int32_t readTime, int32_t loadTime, const Json& data,
                                    int64_t version, SaveCallback callback) {
    SendConverting<std::optional<int64_t>>(sender, "save",
                                           Json{{"user", RequireUser(sender)},
                                                {"novel", key},
                                                {"page", page},
                                                {"time", readTime},
                                                {"load_time", loadTime},
                                                {"data", DataText(data)},
                                                {"save_version", std::to_string(version)}},
                                           &ConvertSaveNode, std::move(callback));
}

void NovelSavesRequest::RequestComplete(IRequestSender& sender, const std::string& key,
                                        int32_t readTime, const Json& data, int64_t version,
                                        CompleteCallback callback) {
    // Unlike a save, this carries neither the page nor the load time.
    SendConverting<CompletedInfo>(sender, "complete",
                                  Json{{"user", RequireUser(sender)},
                                       {"novel", key},
                                       {"time", readTime},
                                       {"data", DataText(data)},
                                       {"save_version", std::to_string(version)}},
                                  &ConvertCompleteNode, std::move(callback));
}

void NovelSavesRequest::RequestReset(IRequestSender& sender, const std::string& key, bool full,
                                     RequestBase<>::OnResponseCallback callback) {
    // The answer has no record to convert, so the callback learns only whether the reset
    // succeeded.
    SendPlain(
        sender, "reset",
        Json{{"user", RequireUser(sender)}, {"novel", key}, {"action", full ? "full" : "chapter"}},
        std::move(callback));
}

}  // namespace folio::Server

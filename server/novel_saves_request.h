#pragma once
// Progress on the server: "save" (guarded by the save version the device holds),
// "complete" (which may offer the next novel) and "reset".

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "server/message_support.h"
#include "server/novel_request.h"

namespace folio::Server {

class NovelSavesRequest {
public:
    struct CompletedInfo {
        bool success = false;
        bool hasNext = false;
        NovelInfo nextNovel;
    };

    // The new save version; none when the server refused the save (an out-of-date copy).
    using SaveCallback = RequestBase<std::optional<int64_t>>::OnResponseCallback;
    using CompleteCallback = RequestBase<CompletedInfo>::OnResponseCallback;

    // `data` is the story-variables object; it travels as its compact JSON text.
    static void RequestSave(IRequestSender& sender, const std::string& key, int32_t page,
                            int32_t readTime, int32_t loadTime, const Json& data, int64_t version,
                            SaveCallback callback);
    static void RequestComplete(IRequestSender& sender, const std::string& key, int32_t readTime,
                                const Json& data, int64_t version, CompleteCallback callback);
    static void RequestReset(IRequestSender& sender, const std::string& key, bool full,
                             RequestBase<>::OnResponseCallback callback);

    static std::optional<int64_t> ConvertSaveNode(const Json& node);
    static CompletedInfo ConvertCompleteNode(const Json& node);
};

}  // namespace folio::Server
